#include "about/KeyValueReader.h"

#include "platform/native/AnsiText.h"
#include "platform/native/RegistryRoutines.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// Closes an opened key however the reader leaves, an exception included.
class OpenKey
{
public:
    OpenKey(RegistryRoutines &registry, Registry::Key key)
        : m_registry(registry)
        , m_key(key)
    {}
    ~OpenKey() { m_registry.closeKey(m_key); }
    OpenKey(const OpenKey &) = delete;
    OpenKey &operator=(const OpenKey &) = delete;

    Registry::Key key() const { return m_key; }

private:
    RegistryRoutines &m_registry;
    Registry::Key m_key;
};

// Text as the ANSI code page carries it across, and back into the caller's variable.
class AnsiArgument
{
public:
    explicit AnsiArgument(std::u16string &text)
        : m_text(text)
        , m_bytes(AnsiText::fromText(text))
    {}
    ~AnsiArgument() { m_text = AnsiText::toText(m_bytes); }
    AnsiArgument(const AnsiArgument &) = delete;
    AnsiArgument &operator=(const AnsiArgument &) = delete;

    const char *bytes() const { return m_bytes.c_str(); }

private:
    std::u16string &m_text;
    std::string m_bytes;
};

// The hexadecimal digits, most significant first, as unsigned decimal text. Any number of
// digits converts; no digits at all is zero.
std::u16string decimalText(const std::u16string &hexDigits)
{
    std::vector<int> decimal{0}; // least significant digit first
    for (const char16_t c : hexDigits) {
        int carry = c <= u'9' ? c - u'0' : c - u'A' + 10;
        for (int &digit : decimal) {
            const int value = digit * 16 + carry;
            digit = value % 10;
            carry = value / 10;
        }
        for (; carry > 0; carry /= 10)
            decimal.push_back(carry % 10);
    }
    std::u16string text;
    for (auto digit = decimal.rbegin(); digit != decimal.rend(); ++digit)
        text.push_back(static_cast<char16_t>(u'0' + *digit));
    return text;
}

} // namespace

KeyValueReader::KeyValueReader(RegistryRoutines &registry)
    : m_registry(registry)
{}

bool KeyValueReader::GetKeyValue(std::int32_t KeyRoot, std::u16string &KeyName,
                                 std::u16string &SubKeyRef, std::u16string &KeyVal)
{
    Registry::Key handle = 0;
    std::int32_t status = 0;
    {
        AnsiArgument keyName(KeyName);
        status = m_registry.openKey(Registry::rootKey(static_cast<std::uint32_t>(KeyRoot)),
                                    keyName.bytes(), 0, Registry::KeyRead, &handle);
    }
    if (status != Registry::Success) {
        KeyVal.clear();
        return false;
    }
    const OpenKey key(m_registry, handle);

    std::uint32_t type = 0;
    std::string buffer(bufferSize, '\0');
    std::uint32_t size = bufferSize;
    {
        AnsiArgument valueName(SubKeyRef);
        status = m_registry.queryValue(key.key(), valueName.bytes(), nullptr, &type,
                                       reinterpret_cast<unsigned char *>(buffer.data()), &size);
    }
    // No second attempt with a larger buffer: data over 1024 bytes counts as not read.
    if (status != Registry::Success) {
        KeyVal.clear();
        return false;
    }

    // The bytes come back through the code page as text of 1024 characters. The one at
    // position size (counting from 1) decides whether the last byte is a NUL to drop; a
    // value with no data has no such position.
    const std::u16string data = AnsiText::toText(buffer);
    if (size == 0 || size > data.size())
        throw std::invalid_argument("registry value has no character at position " +
                                    std::to_string(size));
    const std::u16string trimmed = data.substr(0, data[size - 1] == 0 ? size - 1 : size);

    if (type == Registry::TypeText) {
        KeyVal = trimmed;
    } else if (type == Registry::TypeNumber) {
        // Stored least significant byte first: walked backwards, two digits a byte.
        static const char16_t hex[] = u"0123456789ABCDEF";
        std::u16string digits;
        std::for_each(trimmed.rbegin(), trimmed.rend(), [&](char16_t byte) {
            digits.push_back(hex[byte >> 4 & 0xF]);
            digits.push_back(hex[byte & 0xF]);
        });
        KeyVal = decimalText(digits);
    }
    return true;
}
