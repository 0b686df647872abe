#pragma once

#include <cstdint>

// The three registry routines that Pavlon reads the registry through, shaped after advapi32's
// RegOpenKeyExA, RegQueryValueExA and RegCloseKey: names and data cross as bytes in the ANSI
// code page, and every call answers with a status code. On Windows they are advapi32's own;
// elsewhere a portable, read-only hive answers with the same codes, types and sizes.
namespace Registry {

// A key handle: a predefined root or a key that openKey opened. Pointer-sized, as on
// 64-bit Windows, where the predefined roots are their 32-bit codes sign-extended.
using Key = std::intptr_t;

constexpr Key rootKey(std::uint32_t code)
{
    return static_cast<Key>(static_cast<std::int32_t>(code));
}

constexpr Key ClassesRoot = rootKey(0x80000000);
constexpr Key CurrentUser = rootKey(0x80000001);
constexpr Key LocalMachine = rootKey(0x80000002);
constexpr Key Users = rootKey(0x80000003);
constexpr Key CurrentConfig = rootKey(0x80000005);

// Status codes.
constexpr std::int32_t Success = 0;
constexpr std::int32_t FileNotFound = 2;
constexpr std::int32_t AccessDenied = 5;
constexpr std::int32_t InvalidHandle = 6;
constexpr std::int32_t InvalidParameter = 87;
constexpr std::int32_t BadPathname = 161;
constexpr std::int32_t MoreData = 234;

// Value types.
constexpr std::uint32_t TypeNone = 0;
constexpr std::uint32_t TypeText = 1;
constexpr std::uint32_t TypeExpandableText = 2;
constexpr std::uint32_t TypeBinary = 3;
constexpr std::uint32_t TypeNumber = 4;
constexpr std::uint32_t TypeMultiText = 7;
constexpr std::uint32_t TypeQword = 11;

// Access rights: reading only (KEY_READ), and the rights that would let a caller change a key.
constexpr std::uint32_t KeyRead = 0x20019;
constexpr std::uint32_t KeyWriteRights =
    0x2 | 0x4 | 0x20 | 0x10000 | 0x40000 | 0x80000 | 0x10000000 | 0x40000000;

// Text types are kept as UTF-16 and handed out in the ANSI code page.
constexpr bool isTextType(std::uint32_t type)
{
    return type == TypeText || type == TypeExpandableText || type == TypeMultiText;
}

} // namespace Registry

// The three routines as one interface, which the system's registry and the portable hive have.
class RegistryRoutines
{
public:
    virtual ~RegistryRoutines() = default;

    // Opens subKey below key (the key itself when subKey is empty) into *result.
    virtual std::int32_t openKey(Registry::Key key, const char *subKey, std::uint32_t options,
                                 std::uint32_t access, Registry::Key *result) = 0;

    // Reads a value (the default value when valueName is empty) into data, whose capacity
    // *size gives on the way in; on the way out *size holds the bytes stored, or the bytes
    // needed together with MoreData, in which case data is left as it was.
    virtual std::int32_t queryValue(Registry::Key key, const char *valueName,
                                    std::uint32_t *reserved, std::uint32_t *type,
                                    unsigned char *data, std::uint32_t *size) = 0;

    virtual std::int32_t closeKey(Registry::Key key) = 0;
};
