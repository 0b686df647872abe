/*
 * Windows-only RegistryRoutines that call the registry functions of advapi32 directly and return
 * their Win32 status codes unchanged to the caller.
 */
#pragma once

#ifdef _WIN32

#include "platform/native/RegistryRoutines.h"

// The registry routines of Windows itself, from advapi32.
class Advapi32Registry : public RegistryRoutines
{
public:
    std::int32_t openKey(Registry::Key key, const char *subKey, std::uint32_t options,
                         std::uint32_t access, Registry::Key *result) override;
    std::int32_t queryValue(Registry::Key key, const char *valueName, std::uint32_t *reserved,
                            std::uint32_t *type, unsigned char *data, std::uint32_t *size) override;
    std::int32_t closeKey(Registry::Key key) override;
};

#endif
