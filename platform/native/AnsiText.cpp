/*
 * Converts between UTF-16 text and bytes whose values equal their code points: units above 0xFF
 * become '?', and a surrogate pair gives one '?', not two.
 */
#include "platform/native/AnsiText.h"

namespace AnsiText {

std::string fromText(const std::u16string &text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        bytes.push_back(unit <= 0xFF ? static_cast<char>(unit) : '?');
        // A character beyond the 16-bit range is one character, though two units.
        const bool pairStart = unit >= 0xD800 && unit <= 0xDBFF;
        if (pairStart && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            ++i;
    }
    return bytes;
}

std::u16string toText(const std::string &bytes)
{
    std::u16string text;
    text.reserve(bytes.size());
    // Each byte is widened through unsigned char, so byte 0xE9 gives U+00E9, not a negative unit.
    for (const char byte : bytes)
        text.push_back(static_cast<unsigned char>(byte));
    return text;
}

} // namespace AnsiText
