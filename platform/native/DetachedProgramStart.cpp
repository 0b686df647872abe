#include "platform/native/DetachedProgramStart.h"

#include "platform/native/ErrorPolicy.h"
#include "platform/native/StartEnvironment.h"

#include <filesystem>

long DetachedProgramStart::start(const std::u16string &path, int windowStyle)
{
    return startWithArguments(path, {}, windowStyle);
}

#ifdef _WIN32

#include <windows.h>

namespace {

// One word of a command line as the C runtime splits it again: quoted, with the backslashes
// before a quote, and those at the end, doubled.
std::wstring quoted(const std::u16string &word)
{
    std::wstring result = L"\"";
    std::size_t backslashes = 0;
    for (const char16_t c : word) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        result.append(c == u'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        result.push_back(static_cast<wchar_t>(c));
    }
    result.append(2 * backslashes, L'\\');
    return result + L"\"";
}

} // namespace

long DetachedProgramStart::startWithArguments(const std::u16string &path,
                                              const std::vector<std::u16string> &arguments,
                                              int windowStyle)
{
    // The application name is taken as it is, blanks included; the command line repeats it
    // as the program's own name before the arguments.
    const std::filesystem::path file(path);
    if (!file.is_absolute())
        throw PlatformError("cannot start a program without its full path: " + file.string());
    std::wstring program(path.begin(), path.end());
    std::wstring commandLine = L"\"" + program + L"\"";
    for (const std::u16string &argument : arguments)
        commandLine += L" " + quoted(argument);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(windowStyle);
    PROCESS_INFORMATION process = {};
    // No handle is inherited.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_UNICODE_ENVIRONMENT,
                        const_cast<wchar_t *>(StartEnvironment::block()), nullptr, &startup,
                        &process)) {
        throw PlatformError("cannot start " + file.string());
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<long>(process.dwProcessId);
}

#else

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>

namespace {

// Starting attributes: the program gets default signal handling and an empty signal mask
// whatever Pavlon has set up, and a process group of its own, so that a Ctrl+C meant for
// Pavlon's terminal does not reach it.
class SpawnAttributes
{
public:
    SpawnAttributes()
    {
        posix_spawnattr_init(&m_attributes);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&m_attributes, &signals);
        sigfillset(&signals);
        posix_spawnattr_setsigdefault(&m_attributes, &signals);
        posix_spawnattr_setpgroup(&m_attributes, 0);
        posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                    POSIX_SPAWN_SETPGROUP);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&m_attributes); }
    SpawnAttributes(const SpawnAttributes &) = delete;
    SpawnAttributes &operator=(const SpawnAttributes &) = delete;

    const posix_spawnattr_t *get() const { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
};

// What the program gets of Pavlon's open descriptors: standard input, output and error only.
// Any other one that is not close-on-exec (the engine's sockets among them) is closed.
class SpawnFileActions
{
public:
    SpawnFileActions()
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawn_file_actions_addclosefrom_np(&m_actions, 3);
    }
    ~SpawnFileActions() { posix_spawn_file_actions_destroy(&m_actions); }
    SpawnFileActions(const SpawnFileActions &) = delete;
    SpawnFileActions &operator=(const SpawnFileActions &) = delete;

    const posix_spawn_file_actions_t *get() const { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

// Collects the program's exit status whenever it ends, so that it leaves no zombie, without
// making anyone wait for it.
void reapWhenItEnds(pid_t child)
{
    try {
        std::thread([child] {
            int status = 0;
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error &) {
        // No thread to spare: the program has started all the same, and it is collected
        // when Pavlon ends.
    }
}

} // namespace

long DetachedProgramStart::startWithArguments(const std::u16string &path,
                                              const std::vector<std::u16string> &arguments,
                                              int windowStyle)
{
    // A program on X11 or Wayland places and focuses its own first window.
    (void)windowStyle;
    // A path that is not absolute would be looked for from whatever folder Pavlon runs in.
    const std::filesystem::path file(path);
    if (!file.is_absolute())
        throw PlatformError("cannot start a program without its full path: " + file.string());

    std::vector<std::string> words{file.string()};
    for (const std::u16string &argument : arguments)
        words.push_back(std::filesystem::path(argument).string());
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    // posix_spawn, not posix_spawnp: no search along PATH and no shell, and a file that
    // cannot be executed is reported here rather than in the child.
    pid_t child = 0;
    const int error =
        posix_spawn(&child, words.front().c_str(), SpawnFileActions().get(),
                    SpawnAttributes().get(), argv.data(), StartEnvironment::variables());
    if (error != 0)
        throw PlatformError("cannot start " + words.front() + ": " + std::strerror(error));
    reapWhenItEnds(child);
    return static_cast<long>(child);
}

#endif
