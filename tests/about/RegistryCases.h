#pragma once

#include "platform/native/RegistryRoutines.h"

#include <cstdint>
#include <string>
#include <vector>

// The registry cases: values stored under one key of HKEY_LOCAL_MACHINE, and what a raw query
// and the registry value reader must make of them. The same table runs natively against the
// portable hive and, cross-compiled, under Wine against its registry routines.
namespace RegistryCases {

// Where the values are stored, below HKEY_LOCAL_MACHINE.
extern const char key[];
// What KeyVal holds before each reading.
extern const char16_t keyValBefore[];

enum class Outcome { Read, NotRead, Throws };

struct Case
{
    const char *name;
    // Stored under key (when stored) and looked up under lookUpKey.
    const char *valueName;
    bool stored;
    std::uint32_t type;
    // The bytes as RegSetValueExA takes them: ANSI text, with or without its NUL.
    std::string data;
    std::string lookUpKey;

    // A query with a buffer of 1024 bytes of 0xAA: the status, the size afterwards (when the
    // status is Success or MoreData), and the bytes written at the buffer's start; the rest
    // of the buffer must still hold 0xAA.
    std::int32_t status;
    std::uint32_t size;
    std::string written;

    // The reader's outcome and the KeyVal it leaves.
    Outcome outcome;
    std::u16string keyVal;
};

const std::vector<Case> &all();

// What differs between the case and the registry, one line each; empty when the case holds.
std::vector<std::string> mismatches(RegistryRoutines &registry, const Case &c);

} // namespace RegistryCases
