// The registry cases against Windows' own registry routines, as Wine provides them. Stores
// every value of the table through RegSetValueExA with its exact size, then checks each case
// and prints one line per case. Exits with 1 when a case fails.

#include "platform/native/Advapi32Registry.h"
#include "tests/about/RegistryCases.h"

#include <windows.h>

#include <cstdio>

namespace {

bool storeValues()
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, RegistryCases::key, 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        std::printf("cannot create HKLM\\%s\n", RegistryCases::key);
        return false;
    }
    bool stored = true;
    for (const RegistryCases::Case &c : RegistryCases::all()) {
        if (!c.stored)
            continue;
        // A byte that is not a NUL follows the data: RegSetValueExA adds the NUL to text
        // whose size leaves it out when the byte after the data is one.
        const std::string data = c.data + '\xAA';
        const LONG status =
            RegSetValueExA(key, c.valueName, 0, c.type, reinterpret_cast<const BYTE *>(data.data()),
                           static_cast<DWORD>(c.data.size()));
        if (status != ERROR_SUCCESS) {
            std::printf("cannot store \"%s\": status %ld\n", c.name, status);
            stored = false;
        }
    }
    RegCloseKey(key);
    return stored;
}

} // namespace

int main()
{
    if (!storeValues())
        return 1;
    Advapi32Registry registry;
    int failed = 0;
    for (const RegistryCases::Case &c : RegistryCases::all()) {
        const std::vector<std::string> problems = RegistryCases::mismatches(registry, c);
        std::printf("%s %s\n", problems.empty() ? "PASS" : "FAIL", c.name);
        for (const std::string &problem : problems)
            std::printf("     %s\n", problem.c_str());
        failed += !problems.empty();
    }
    std::printf("%d of %zu registry cases failed under Wine\n", failed,
                RegistryCases::all().size());
    return failed == 0 ? 0 : 1;
}
