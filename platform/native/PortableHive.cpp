/*
 * Holds a read-only registry in memory: m_keys maps each created key, as its root and normalised
 * path, to its values, and m_open maps each handed-out handle to the key name it stands for.
 * Because paths are normalised, every key below a path sorts in one run right after that path plus
 * a backslash, so exists and removeKey reach implied ancestors and whole subtrees with one
 * lower_bound. openKey resolves a root or an open handle, appends the subkey and hands out a
 * handle that queryValue reads through and closeKey drops.
 */
#include "platform/native/PortableHive.h"

#include "platform/native/AnsiText.h"

#include <algorithm>
#include <cstring>

namespace {

const char16_t separator = u'\\';

// Pairs bytes little-endian, low byte first: bytes 41 00 give u'A'.
std::u16string fromUtf16Bytes(const std::string &bytes)
{
    std::u16string text;
    // An odd last byte is half a character; it is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return text;
}

std::u16string fromAnsi(const char *bytes)
{
    return bytes ? AnsiText::toText(bytes) : std::u16string();
}

} // namespace

bool PortableHive::isRoot(Registry::Key key)
{
    return key == Registry::ClassesRoot || key == Registry::CurrentUser ||
           key == Registry::LocalMachine || key == Registry::Users ||
           key == Registry::CurrentConfig;
}

// Upper-cases ASCII letters and the Latin-1 small letters, which lie 0x20 above their capitals;
// 0xF7 is skipped as it has no case, and 0xFF maps to U+0178, outside Latin-1.
std::u16string PortableHive::folded(const std::u16string &text)
{
    std::u16string result = text;
    for (char16_t &c : result) {
        if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
            c = static_cast<char16_t>(c - 0x20);
        else if (c == 0xFF)
            c = 0x178;
    }
    return result;
}

// Drops empty parts, then folds: 'Software\\Run\' gives 'SOFTWARE\RUN'. The loop runs while start
// <= size so the part after the last backslash is taken; an empty path gives an empty result.
std::u16string PortableHive::normalised(const std::u16string &path)
{
    std::u16string result;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find(separator, start), path.size());
        if (end > start) {
            if (!result.empty())
                result.push_back(separator);
            result.append(path, start, end - start);
        }
        start = end + 1;
    }
    return folded(result);
}

PortableHive::KeyNode &PortableHive::createKey(Registry::Key root, const std::u16string &path)
{
    // operator[] creates an empty node or returns the existing one with its values kept, so a key
    // named twice is filled once.
    return m_keys[KeyName(root, normalised(path))];
}

void PortableHive::removeKey(Registry::Key root, const std::u16string &path)
{
    const KeyName key(root, normalised(path));
    // The key above it stays, also where it exists only by being above this one.
    const std::size_t parent = key.second.rfind(separator);
    // The parent may exist only through this key and would vanish with it; a key that does not
    // exist creates no parent.
    if (parent != std::u16string::npos && exists(key))
        m_keys[KeyName(root, key.second.substr(0, parent))];
    m_keys.erase(key);
    // The keys below it lie side by side in the map's order.
    const KeyName below(root, key.second + separator);
    // For 'A' the run starts at 'A\' and covers 'A\B' and 'A\B\C', but not 'AB', which sorts
    // before it.
    auto first = m_keys.lower_bound(below);
    auto last = first;
    while (last != m_keys.end() && last->first.first == root &&
           last->first.second.compare(0, below.second.size(), below.second) == 0)
        ++last;
    m_keys.erase(first, last);
}

void PortableHive::setValue(KeyNode &key, const std::u16string &name, std::uint32_t type,
                            std::string data)
{
    key.values[folded(name)] = Value{type, std::move(data)};
}

void PortableHive::removeValue(KeyNode &key, const std::u16string &name)
{
    key.values.erase(folded(name));
}

bool PortableHive::exists(const KeyName &name) const
{
    if (m_keys.count(name) != 0)
        return true;
    // A key above one that was created: the first key after it in the map's order lies below
    // it, if any does.
    const KeyName below(name.first, name.second + separator);
    const auto next = m_keys.lower_bound(below);
    return next != m_keys.end() && next->first.first == name.first &&
           next->first.second.compare(0, below.second.size(), below.second) == 0;
}

bool PortableHive::resolve(Registry::Key key, KeyName *name) const
{
    if (isRoot(key)) {
        *name = KeyName(key, std::u16string());
        return true;
    }
    const auto open = m_open.find(key);
    if (open == m_open.end())
        return false;
    *name = open->second;
    return true;
}

std::int32_t PortableHive::openKey(Registry::Key key, const char *subKey, std::uint32_t options,
                                   std::uint32_t access, Registry::Key *result)
{
    (void)options;
    if (!result)
        return Registry::InvalidParameter;
    KeyName name;
    if (!resolve(key, &name))
        return Registry::InvalidHandle;
    const std::u16string path = fromAnsi(subKey);
    // Only a leading backslash is refused; inner and trailing empty parts are dropped by
    // normalised.
    if (!path.empty() && path.front() == separator)
        return Registry::BadPathname;

    const std::u16string below = normalised(path);
    if (!below.empty())
        name.second = name.second.empty() ? below : name.second + separator + below;
    // An empty path names a root, which opens even in an empty hive.
    if (!name.second.empty() && !exists(name))
        return Registry::FileNotFound;
    // Checked after existence, so a missing key reports FileNotFound before a write request
    // reports AccessDenied.
    if (access & Registry::KeyWriteRights)
        return Registry::AccessDenied;

    *result = m_nextHandle;
    // Handles step by 4 from 0x100: 0x100, 0x104, and so on.
    m_nextHandle += 4;
    m_open.emplace(*result, name);
    return Registry::Success;
}

std::int32_t PortableHive::queryValue(Registry::Key key, const char *valueName,
                                      std::uint32_t *reserved, std::uint32_t *type,
                                      unsigned char *data, std::uint32_t *size)
{
    if (reserved || (data && !size))
        return Registry::InvalidParameter;
    KeyName name;
    if (!resolve(key, &name))
        return Registry::InvalidHandle;
    // A key that only lies above others holds no values.
    const auto opened = m_keys.find(name);
    if (opened == m_keys.end())
        return Registry::FileNotFound;
    const auto value = opened->second.values.find(folded(fromAnsi(valueName)));
    if (value == opened->second.values.end())
        return Registry::FileNotFound;

    const Value &stored = value->second;
    // Text is converted on every query, so sizes count single bytes: stored 'ab' with its NUL, 6
    // bytes, comes back as 3.
    const std::string bytes = Registry::isTextType(stored.type)
                                  ? AnsiText::fromText(fromUtf16Bytes(stored.data))
                                  : stored.data;
    if (type)
        *type = stored.type;
    if (data) {
        if (bytes.size() > *size) {
            *size = static_cast<std::uint32_t>(bytes.size());
            return Registry::MoreData;
        }
        std::memcpy(data, bytes.data(), bytes.size());
        // Text that was stored without its NUL still ends in one where there is room.
        if (Registry::isTextType(stored.type) && !bytes.empty() && bytes.back() != '\0' &&
            bytes.size() < *size) {
            // Not added to *size, which stays the converted length.
            data[bytes.size()] = 0;
        }
    }
    if (size)
        *size = static_cast<std::uint32_t>(bytes.size());
    return Registry::Success;
}

std::int32_t PortableHive::closeKey(Registry::Key key)
{
    if (isRoot(key))
        return Registry::Success;
    return m_open.erase(key) ? Registry::Success : Registry::InvalidHandle;
}
