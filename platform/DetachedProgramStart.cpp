#include "DetachedProgramStart.h"

#include "ErrorPolicy.h"

#include <filesystem>

#ifdef _WIN32

#include <windows.h>

long DetachedProgramStart::start(const std::u16string &path, int windowStyle)
{
    // The application name is taken as it is, blanks included; the command line only
    // repeats it as the program's own name, so the program gets no arguments.
    std::wstring program(path.begin(), path.end());
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(windowStyle);
    PROCESS_INFORMATION process = {};
    if (path.empty() || !CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr,
                                        FALSE, 0, nullptr, nullptr, &startup, &process)) {
        throw PlatformError("cannot start " + std::filesystem::path(path).string());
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
#include <thread>

extern char **environ;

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

} // namespace

long DetachedProgramStart::start(const std::u16string &path, int windowStyle)
{
    // A program on X11 or Wayland places and focuses its own first window.
    (void)windowStyle;
    std::string program = std::filesystem::path(path).string();
    if (program.empty())
        throw PlatformError("cannot start a program without a path");

    // posix_spawn, not posix_spawnp: no search along PATH and no shell, and a file that
    // cannot be executed is reported here rather than in the child.
    char *arguments[] = {program.data(), nullptr};
    pid_t child = 0;
    const int error =
        posix_spawn(&child, program.c_str(), nullptr, SpawnAttributes().get(), arguments, environ);
    if (error != 0)
        throw PlatformError("cannot start " + program + ": " + std::strerror(error));

    // Collects the program's exit status whenever it ends, so that it leaves no zombie,
    // without making anyone wait for it.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return static_cast<long>(child);
}

#endif
