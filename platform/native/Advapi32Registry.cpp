/*
 * Windows only: each RegistryRoutines call is passed to the ANSI advapi32 function, with the
 * Registry::Key value cast to an HKEY and back. Each method returns the Win32 status unchanged, so
 * ERROR_SUCCESS means success.
 */
#include "platform/native/Advapi32Registry.h"

#ifdef _WIN32

#include <windows.h>

namespace {

HKEY handle(Registry::Key key)
{
    return reinterpret_cast<HKEY>(key);
}

} // namespace

std::int32_t Advapi32Registry::openKey(Registry::Key key, const char *subKey, std::uint32_t options,
                                       std::uint32_t access, Registry::Key *result)
{
    HKEY opened = nullptr;
    const LONG status = ::RegOpenKeyExA(handle(key), subKey, options, access, &opened);
    // The opened key is written out only on success and only when the caller gave a place for it.
    if (status == ERROR_SUCCESS && result)
        *result = reinterpret_cast<Registry::Key>(opened);
    return status;
}

std::int32_t Advapi32Registry::queryValue(Registry::Key key, const char *valueName,
                                          std::uint32_t *reserved, std::uint32_t *type,
                                          unsigned char *data, std::uint32_t *size)
{
    DWORD valueType = 0;
    // A DWORD copy carries the size in and out, and on return it holds the bytes written, or the
    // size needed when the buffer was too small.
    DWORD dataSize = size ? *size : 0;
    const LONG status =
        ::RegQueryValueExA(handle(key), valueName, reinterpret_cast<LPDWORD>(reserved),
                           type ? &valueType : nullptr, data, size ? &dataSize : nullptr);
    if (type)
        *type = valueType;
    if (size)
        *size = dataSize;
    return status;
}

std::int32_t Advapi32Registry::closeKey(Registry::Key key)
{
    return ::RegCloseKey(handle(key));
}

#endif
