#pragma once

#include "platform/native/RegistryRoutines.h"

#include <map>
#include <string>
#include <utility>

// A read-only registry held in memory, for systems without one. It answers the registry
// routines as advapi32 does, down to the details measured against a real implementation:
// key and value names ignore case; text comes back in the ANSI code page with its NUL
// counted in the size, and a text stored without one gets a NUL after it, uncounted, when
// the buffer has room; data larger than the buffer gives MoreData with the size needed and
// the buffer untouched; empty path components are skipped but a leading backslash is a bad
// path. Being read-only, it refuses every key opened with a right to change it.
//
// Only the builder functions below fill it; an export file is the usual source
// (RegistryExport). Each key created is kept once, by its whole path; the keys above it
// exist by being above it, so that the memory a hive takes grows with the text of its paths
// alone, however deep they are.
class PortableHive : public RegistryRoutines
{
public:
    // A value of a key: its registry type and its data as the registry keeps it.
    struct Value
    {
        std::uint32_t type;
        std::string data;
    };
    // A key of the hive, as createKey hands it out to be filled.
    struct KeyNode
    {
        std::map<std::u16string, Value> values; // by name, with the case folded
    };

    // Creates a key, and so every key above it, and gives it. Paths are below a predefined
    // root, with parts separated by backslashes.
    KeyNode &createKey(Registry::Key root, const std::u16string &path);
    // Removes a key and every key below it.
    void removeKey(Registry::Key root, const std::u16string &path);

    // Stores a value in a key. Data is kept as a registry keeps it: text types as UTF-16
    // (little-endian) bytes, other types as they are.
    static void setValue(KeyNode &key, const std::u16string &name, std::uint32_t type,
                         std::string data);
    static void removeValue(KeyNode &key, const std::u16string &name);

    bool isEmpty() const { return m_keys.empty(); }

    std::int32_t openKey(Registry::Key key, const char *subKey, std::uint32_t options,
                         std::uint32_t access, Registry::Key *result) override;
    std::int32_t queryValue(Registry::Key key, const char *valueName, std::uint32_t *reserved,
                            std::uint32_t *type, unsigned char *data, std::uint32_t *size) override;
    std::int32_t closeKey(Registry::Key key) override;

    static bool isRoot(Registry::Key key);

private:
    // A key is its root and its path with the case folded and empty parts dropped.
    using KeyName = std::pair<Registry::Key, std::u16string>;

    static std::u16string normalised(const std::u16string &path);
    static std::u16string folded(const std::u16string &text);
    bool resolve(Registry::Key key, KeyName *name) const;
    bool exists(const KeyName &name) const;

    std::map<KeyName, KeyNode> m_keys;
    std::map<Registry::Key, KeyName> m_open;
    Registry::Key m_nextHandle = 0x100;
};
