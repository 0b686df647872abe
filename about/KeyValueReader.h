#pragma once

#include <cstdint>
#include <string>

class RegistryRoutines;

// Reads one named value under one registry key and hands it back as text. It only reads:
// the key is opened with read rights alone, so any account that may read the key gets its
// value, and the key is closed again on every way out.
class KeyValueReader
{
public:
    explicit KeyValueReader(RegistryRoutines &registry);

    // Reads value SubKeyRef of key KeyName below the root KeyRoot (HKEY_LOCAL_MACHINE is
    // 0x80000002) into KeyVal: text as it is, a number (type 4) as unsigned decimal text; a
    // value of any other type leaves KeyVal as it was. Returns false, with KeyVal empty, when
    // the key or the value cannot be read, the value's data needing more than 1024 bytes
    // included. A value with no data at all throws std::invalid_argument and leaves KeyVal
    // as it was.
    //
    // The names cross into the registry in the ANSI code page and back into the caller's
    // variables, so a character that the code page cannot hold comes back as '?'.
    bool GetKeyValue(std::int32_t KeyRoot, std::u16string &KeyName, std::u16string &SubKeyRef,
                     std::u16string &KeyVal);

    static constexpr std::uint32_t bufferSize = 1024;

private:
    RegistryRoutines &m_registry;
};
