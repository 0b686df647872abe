/*
 * Reads a registry export file into a PortableHive in three steps: readFile loads the bytes of a
 * regular file no larger than maxFileSize, decodedLines turns them into UTF-16 lines by the file's
 * encoding, and a Parser walks the lines, creating or removing a key at each [key] line and
 * setting or removing a value in it at each value line. Any unreadable line throws Malformed with
 * its line number counted from 1, which parse turns into an error line and message. load joins the
 * steps and, on any failure, writes one diagnostic line to the given stream and returns an empty
 * hive, so a partly read file never leaves a partly filled registry.
 */
#include "platform/native/RegistryExport.h"

#include "platform/native/AnsiText.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <ostream>
#include <sys/stat.h>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
const int openFlags = O_RDONLY | O_BINARY;
#else
// O_NOCTTY keeps a terminal device from becoming the controlling terminal, and O_CLOEXEC keeps the
// descriptor out of any program started while it is open.
const int openFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
#endif

// version5 marks a file whose hex text values are UTF-16; version4 one whose text is single-byte
// ANSI, converted by readValue.
const char16_t version5[] = u"Windows Registry Editor Version 5.00";
const char16_t version4[] = u"REGEDIT4";

// A line that the parser cannot read: its number, counted from 1, and what is wrong with it.
struct Malformed
{
    int line;
    std::string what;
};

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

std::u16string trimmed(const std::u16string &text)
{
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

std::u16string upper(std::u16string text)
{
    for (char16_t &c : text) {
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - 0x20);
    }
    return text;
}

int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

std::string utf16Bytes(const std::u16string &text)
{
    std::string bytes;
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// Splits the file into lines of UTF-16 text, by the encoding its edition uses.
std::vector<std::u16string> decodedLines(const std::string &contents)
{
    std::u16string text;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(contents[i]); };
    // Bytes FF FE open a file of little-endian UTF-16 units; an odd last byte is dropped.
    if (contents.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
        for (std::size_t i = 2; i + 1 < contents.size(); i += 2)
            text.push_back(static_cast<char16_t>(byte(i) | byte(i + 1) << 8));
    } else {
        // Three particular leading bytes, when present, are skipped before the header is looked
        // for.
        std::size_t i = contents.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        // A file that starts with REGEDIT4 is single-byte text, each byte one code point; anything
        // else must be strict UTF-8.
        if (contents.compare(i, 8, "REGEDIT4") == 0) {
            text = AnsiText::toText(contents.substr(i));
        } else {
            int line = 1;
            while (i < contents.size()) {
                const unsigned char lead = byte(i);
                // The count of continuation bytes follows from the lead byte: 0xC3 needs 1, 0xE2
                // needs 2, 0xF0 needs 3; a continuation byte used as a lead is refused below,
                // being under 0xC2.
                const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
                // The lead's payload bits: for 0xC3, 0xC3 & 0x1F gives 3, and with continuation
                // byte 0xA9 the code becomes 3 << 6 | 0x29 = 0xE9.
                char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
                bool valid =
                    (lead < 0x80 || lead >= 0xC2) && lead <= 0xF4 && i + extra < contents.size();
                for (int k = 1; valid && k <= extra; ++k) {
                    valid = (byte(i + k) & 0xC0) == 0x80;
                    code = code << 6 | (byte(i + k) & 0x3F);
                }
                // Strictly: no longer form than a character needs (an overlong form could
                // pass for '/' or NUL), no surrogates, nothing beyond U+10FFFF.
                static const char32_t shortest[] = {0, 0x80, 0x800, 0x10000};
                // E0 80 AF, for example, decodes to 0x2F, below the 0x800 that a three-byte form
                // must reach, and is refused.
                if (!valid || code < shortest[extra] || (code >= 0xD800 && code <= 0xDFFF) ||
                    code > 0x10FFFF)
                    throw Malformed{line, "not UTF-8 text"};
                if (code >= 0x10000) {
                    // Beyond the 16-bit range a character becomes a surrogate pair: U+1F600 minus
                    // 0x10000 is 0xF600, giving 0xD83D then 0xDE00.
                    text.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
                    text.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
                } else {
                    text.push_back(static_cast<char16_t>(code));
                }
                line += code == U'\n';
                i += extra + 1;
            }
        }
    }

    // Starts with one line, so even an empty file gives m_lines.front() for the header check.
    std::vector<std::u16string> lines(1);
    for (const char16_t c : text) {
        if (c == u'\n')
            lines.emplace_back();
        else
            lines.back().push_back(c);
    }
    for (std::u16string &line : lines) {
        // Removes the CR of a CR LF ending; a lone CR elsewhere stays in the text.
        if (!line.empty() && line.back() == u'\r')
            line.pop_back();
    }
    return lines;
}

// Reads one file's lines into the hive; throws Malformed at the first line it cannot read.
class Parser
{
public:
    Parser(std::vector<std::u16string> lines, PortableHive &hive)
        : m_lines(std::move(lines))
        , m_hive(hive)
    {}

    void run()
    {
        const std::u16string header = trimmed(m_lines.front());
        if (header != version5 && header != version4)
            fail("not a registry export file: the first line must be \"Windows Registry Editor "
                 "Version 5.00\" or \"REGEDIT4\"");
        m_unicode = header == version5;
        // m_index is a member because readBytes moves it over continued lines, so this loop
        // resumes after the last of them.
        for (m_index = 1; m_index < m_lines.size(); ++m_index) {
            m_text = trimmed(m_lines[m_index]);
            m_pos = 0;
            if (m_text.empty() || m_text.front() == u';')
                continue;
            if (m_text.front() == u'[')
                readSection();
            else if (m_text.front() == u'"' || m_text.front() == u'@')
                readValue();
            else
                fail("neither a [key] nor a value");
        }
    }

private:
    [[noreturn]] void fail(const std::string &what) const
    {
        throw Malformed{static_cast<int>(m_index) + 1, what};
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    char16_t peek() const { return atEnd() ? u'\0' : m_text[m_pos]; }
    void skipBlanks()
    {
        while (!atEnd() && isBlank(m_text[m_pos]))
            ++m_pos;
    }
    bool take(const std::u16string &word)
    {
        // The word must be given in capitals; the text is upper-cased, so 'dword:' and 'DWORD:'
        // both match. m_pos never passes the end, so substr stays in range.
        if (upper(m_text.substr(m_pos, word.size())) != word)
            return false;
        m_pos += word.size();
        return true;
    }

    void readSection()
    {
        if (m_text.back() != u']')
            fail("a key name must end in ']'");
        std::u16string name = m_text.substr(1, m_text.size() - 2);
        const bool removal = !name.empty() && name.front() == u'-';
        if (removal)
            name.erase(0, 1);

        // With no backslash, substr(0, npos) takes the whole name as root and the path is empty,
        // meaning the root itself.
        const std::size_t split = name.find(u'\\');
        const std::u16string rootName = upper(name.substr(0, split));
        const std::u16string path = split == std::u16string::npos ? u"" : name.substr(split + 1);
        static const std::pair<const char16_t *, Registry::Key> roots[] = {
            {u"HKEY_CLASSES_ROOT", Registry::ClassesRoot},
            {u"HKEY_CURRENT_USER", Registry::CurrentUser},
            {u"HKEY_LOCAL_MACHINE", Registry::LocalMachine},
            {u"HKEY_USERS", Registry::Users},
            {u"HKEY_CURRENT_CONFIG", Registry::CurrentConfig},
        };
        const auto root = std::find_if(std::begin(roots), std::end(roots),
                                       [&](const auto &r) { return rootName == r.first; });
        if (root == std::end(roots))
            fail("unknown root key \"" + AnsiText::fromText(rootName) + "\"");

        // Counted as the hive counts paths, so doubled backslashes add no depth.
        if (depth(path) > RegistryExport::maxKeyDepth)
            fail("a key deeper than " + std::to_string(RegistryExport::maxKeyDepth) + " levels");

        if (removal) {
            m_hive.removeKey(root->second, path);
            // Values below a removed key go nowhere, as in a registry editor.
            m_section = Section::Removed;
            m_key = nullptr;
        } else {
            m_section = Section::Key;
            m_key = &m_hive.createKey(root->second, path);
        }
    }

    // The number of keys on the path, as the hive counts them: empty parts do not count.
    static std::size_t depth(const std::u16string &path)
    {
        // Counts the last character of each non-empty part: 'A\\B\' has A and B, so 2.
        std::size_t keys = 0;
        for (std::size_t i = 0; i < path.size(); ++i)
            keys += path[i] != u'\\' && (i + 1 == path.size() || path[i + 1] == u'\\');
        return keys;
    }

    std::u16string readQuoted()
    {
        ++m_pos; // the opening quote
        std::u16string text;
        for (;;) {
            if (atEnd())
                fail("text without its closing quote");
            const char16_t c = m_text[m_pos++];
            if (c == u'"')
                return text;
            if (c != u'\\') {
                text.push_back(c);
                continue;
            }
            if (atEnd())
                fail("text without its closing quote");
            // Only these five escapes are known; any other backslash pair fails the line.
            static const std::pair<char16_t, char16_t> escapes[] = {
                {u'\\', u'\\'}, {u'"', u'"'}, {u'n', u'\n'}, {u'r', u'\r'}, {u'0', u'\0'}};
            const char16_t escaped = m_text[m_pos++];
            const auto escape = std::find_if(std::begin(escapes), std::end(escapes),
                                             [&](const auto &e) { return e.first == escaped; });
            if (escape == std::end(escapes))
                fail("unknown escape in text");
            text.push_back(escape->second);
        }
    }

    void expectLineEnd()
    {
        skipBlanks();
        if (!atEnd())
            fail("unexpected text after the value");
    }

    void readValue()
    {
        if (m_section == Section::None)
            fail("a value before any [key]");
        std::u16string name;
        // '@' names the default value, kept under the empty name.
        if (peek() == u'@')
            ++m_pos;
        else
            name = readQuoted();
        skipBlanks();
        if (peek() != u'=')
            fail("a value name must be followed by '='");
        ++m_pos;
        skipBlanks();

        std::uint32_t type = Registry::TypeText;
        std::string data;
        if (peek() == u'"') {
            // Quoted text is stored with its NUL as UTF-16: "ab" becomes 61 00 62 00 00 00.
            data = utf16Bytes(readQuoted() + u'\0');
            expectLineEnd();
        } else if (peek() == u'-') {
            ++m_pos;
            expectLineEnd();
            // In a removed section the line is checked but changes nothing.
            if (m_section == Section::Key)
                PortableHive::removeValue(*m_key, name);
            return;
        } else if (take(u"DWORD:")) {
            type = Registry::TypeNumber;
            data = readNumber();
        } else if (take(u"HEX")) {
            type = readHexType();
            data = readBytes();
            // An ANSI file writes text in the ANSI code page; the hive keeps UTF-16.
            if (!m_unicode && Registry::isTextType(type))
                data = utf16Bytes(AnsiText::toText(data));
        } else {
            fail("unknown kind of value data");
        }
        // A value in a removed section is parsed in full and then dropped.
        if (m_section == Section::Key)
            PortableHive::setValue(*m_key, name, type, std::move(data));
    }

    // One to eight hexadecimal digits: a 32-bit number.
    bool readHexNumber(std::uint32_t *number)
    {
        *number = 0;
        int digits = 0;
        // Digits past the eighth are still consumed, shifting the high ones out, and the count
        // then refuses the number.
        for (; !atEnd() && hexDigit(peek()) >= 0; ++m_pos, ++digits)
            *number = *number << 4 | static_cast<std::uint32_t>(hexDigit(peek()));
        return digits > 0 && digits <= 8;
    }

    std::string readNumber()
    {
        std::uint32_t number = 0;
        if (!readHexNumber(&number))
            fail("dword: needs one to eight hexadecimal digits");
        expectLineEnd();
        std::string bytes;
        // Little-endian: dword:00000102 gives bytes 02 01 00 00.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>(number >> (8 * i) & 0xFF));
        return bytes;
    }

    std::uint32_t readHexType()
    {
        std::uint32_t type = Registry::TypeBinary;
        if (peek() == u'(') {
            ++m_pos;
            if (!readHexNumber(&type) || peek() != u')')
                fail("hex( needs a hexadecimal type and ')'");
            ++m_pos;
        }
        if (peek() != u':')
            fail("hex data must follow ':'");
        ++m_pos;
        return type;
    }

    // Comma-separated bytes of one or two hexadecimal digits; a backslash at the end of a
    // line continues the list on the next one.
    std::string readBytes()
    {
        std::string bytes;
        for (;;) {
            skipBlanks();
            if (atEnd())
                return bytes;
            // A backslash must be the last thing on its line; the next line is trimmed and read
            // on, and m_index moves so run skips it.
            if (peek() == u'\\') {
                ++m_pos;
                expectLineEnd();
                if (m_index + 1 >= m_lines.size())
                    fail("the file ends inside continued hex data");
                ++m_index;
                m_text = trimmed(m_lines[m_index]);
                m_pos = 0;
                continue;
            }
            int value = 0;
            int digits = 0;
            // At most two digits per byte: 'ab' gives 0xAB, 'a' gives 0x0A, and 'abc' stops after
            // 'ab', so the 'c' fails as a missing comma.
            for (; digits < 2 && !atEnd() && hexDigit(peek()) >= 0; ++m_pos, ++digits)
                value = value << 4 | hexDigit(peek());
            if (digits == 0)
                fail("hex data must be bytes of two hexadecimal digits");
            bytes.push_back(static_cast<char>(value));
            skipBlanks();
            // A trailing comma is accepted: the next pass finds the line's end and returns.
            if (peek() == u',')
                ++m_pos;
            else if (!atEnd() && peek() != u'\\')
                fail("hex bytes must be separated by commas");
        }
    }

    // None until the first [key], Key while a created key is filled, Removed after a [-key] line.
    enum class Section { None, Key, Removed };

    std::vector<std::u16string> m_lines;
    PortableHive &m_hive;
    bool m_unicode = true;
    std::size_t m_index = 0;
    std::u16string m_text;
    std::size_t m_pos = 0;
    Section m_section = Section::None;
    // The key of the section being read, while it is not a removal.
    PortableHive::KeyNode *m_key = nullptr;
};

// Closes a file descriptor when it goes.
class OpenFile
{
public:
    explicit OpenFile(int descriptor)
        : m_descriptor(descriptor)
    {}
    ~OpenFile()
    {
        if (m_descriptor >= 0)
            close(m_descriptor);
    }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    int descriptor() const { return m_descriptor; }

private:
    int m_descriptor;
};

} // namespace

RegistryExport::FileRead RegistryExport::readFile(const std::string &fileName,
                                                  std::string *contents)
{
    // Opening does not wait: a named pipe opens at once instead of waiting for a writer, and
    // what was opened is then looked at before anything is read from it.
    const OpenFile file(open(fileName.c_str(), openFlags));
    // A descriptor that fails to open or to be examined is reported the same way: Unreadable.
    struct stat status = {};
    if (file.descriptor() < 0 || fstat(file.descriptor(), &status) != 0)
        return FileRead::Unreadable;
    // Anything but a regular file, such as a pipe or a device, is refused before any read.
    if (!S_ISREG(status.st_mode))
        return FileRead::NotRegular;
    // The size reported now is checked first, so an oversized file is refused without reading it.
    if (status.st_size > static_cast<decltype(status.st_size)>(maxFileSize))
        return FileRead::TooLarge;
    // The file may grow while it is read: one byte past the limit is enough to tell.
    contents->resize(maxFileSize + 1);
    std::size_t size = 0;
    while (size < contents->size()) {
        const auto got = read(file.descriptor(), &(*contents)[size],
                              static_cast<unsigned>(contents->size() - size));
        // An interrupted read is tried again rather than taken as a failure.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return FileRead::Unreadable;
        if (got == 0)
            break;
        size += static_cast<std::size_t>(got);
    }
    // Reaching the extra byte means the file grew past the limit after fstat.
    if (size > maxFileSize)
        return FileRead::TooLarge;
    contents->resize(size);
    return FileRead::Whole;
}

bool RegistryExport::parse(const std::string &contents, PortableHive &hive, int *errorLine,
                           std::string *error)
{
    try {
        // decodedLines also throws Malformed, for bytes that are not UTF-8, and is caught here
        // too.
        Parser(decodedLines(contents), hive).run();
        return true;
    } catch (const Malformed &malformed) {
        if (errorLine)
            *errorLine = malformed.line;
        if (error)
            *error = malformed.what;
        return false;
    }
}

PortableHive RegistryExport::load(const std::string &fileName, std::ostream &errors)
{
    std::string contents;
    const char *unread = nullptr;
    switch (readFile(fileName, &contents)) {
    case FileRead::Whole:
        break;
    case FileRead::Unreadable:
        unread = "cannot read the registry file";
        break;
    case FileRead::NotRegular:
        unread = "not a regular file";
        break;
    case FileRead::TooLarge:
        unread = "larger than the 1 MiB a registry file may hold";
        break;
    }
    if (unread) {
        // Each failure to read ends in an empty hive, with one line naming the file and the cause.
        errors << "pavlon: " << fileName << ": " << unread << "; the registry is empty"
               << std::endl;
        return PortableHive();
    }
    PortableHive hive;
    int line = 0;
    std::string error;
    if (!parse(contents, hive, &line, &error)) {
        errors << "pavlon: " << fileName << ":" << line << ": " << error
               << "; the registry is empty" << std::endl;
        // The hive, possibly holding keys from lines before the error, is dropped for an empty
        // one.
        return PortableHive();
    }
    return hive;
}
