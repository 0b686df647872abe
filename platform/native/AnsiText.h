#pragma once

#include <string>

// Text crosses into the registry in a single-byte ANSI code page and back. Pavlon's is
// ISO-8859-1 (Latin-1): its 256 bytes are the first 256 code points, so every byte makes the
// round trip unchanged, which the registry value reader relies on when it reads numbers
// through the text of its data buffer.
namespace AnsiText {

// A character that the code page cannot hold becomes '?', the system's default character.
std::string fromText(const std::u16string &text);
std::u16string toText(const std::string &bytes);

} // namespace AnsiText
