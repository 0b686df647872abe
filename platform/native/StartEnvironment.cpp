#include "platform/native/StartEnvironment.h"

#ifdef _WIN32

#include <string>
#include <windows.h>

namespace {

// The block as the system hands it out, copied once.
const std::wstring &copy()
{
    static const std::wstring block = [] {
        std::wstring copied;
        if (wchar_t *environment = GetEnvironmentStringsW()) {
            const wchar_t *end = environment;
            while (*end)
                end += wcslen(end) + 1;
            copied.assign(environment, static_cast<std::size_t>(end - environment));
            FreeEnvironmentStringsW(environment);
        }
        // An empty block is two NULs.
        copied.append(copied.empty() ? 2 : 1, L'\0');
        return copied;
    }();
    return block;
}

} // namespace

const wchar_t *StartEnvironment::block()
{
    return copy().c_str();
}

#else

#include <string>
#include <vector>

extern char **environ;

namespace {

// What the first call to copy() copies: the environment, unless told otherwise.
char *const *source = nullptr;

// The copied variables, and the pointers to them that posix_spawn takes.
struct Copy
{
    Copy()
    {
        for (char *const *variable = source ? source : environ; variable && *variable; ++variable)
            strings.emplace_back(*variable);
        for (std::string &variable : strings)
            pointers.push_back(variable.data());
        pointers.push_back(nullptr);
    }

    std::vector<std::string> strings;
    std::vector<char *> pointers;
};

const Copy &copy()
{
    static const Copy copied;
    return copied;
}

} // namespace

char *const *StartEnvironment::variables()
{
    return copy().pointers.data();
}

void StartEnvironment::capture(char *const *variables)
{
    source = variables;
    copy();
    source = nullptr;
}

#endif

void StartEnvironment::capture()
{
    copy();
}
