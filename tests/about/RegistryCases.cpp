/*
 * Builds the shared table of registry cases once and checks one case against any RegistryRoutines
 * in two passes. The first pass opens the key and queries the value raw into a buffer prefilled
 * with 0xAA, then compares status, type, size and every byte. The second pass reads the value
 * through KeyValueReader and compares its outcome and the KeyVal it leaves. all() builds the table
 * on first use, and mismatches gathers one line per difference, raw problems first.
 */
#include "tests/about/RegistryCases.h"

#include "about/KeyValueReader.h"

#include <cstdio>
#include <stdexcept>

namespace RegistryCases {

const char key[] = "SOFTWARE\\Pavlon Tests\\Registry Cases";
const char16_t keyValBefore[] = u"before";

namespace {

// Never stored, so opening it gives a failing status.
const char missingKey[] = "SOFTWARE\\Pavlon Tests\\No Such Key";

std::string withNul(const std::string &text)
{
    return text + '\0';
}

std::string xs(std::size_t count)
{
    return std::string(count, 'x');
}

std::u16string xs16(std::size_t count)
{
    return std::u16string(count, u'x');
}

std::uint32_t sizeOf(const std::string &data)
{
    return static_cast<std::uint32_t>(data.size());
}

// Builds a case stored under key that the query must answer with Success and a size equal to the
// stored length. written may differ from data where the query writes more than was stored.
Case stored(const char *name, std::uint32_t type, const std::string &data,
            const std::string &written, Outcome outcome, const std::u16string &keyVal)
{
    // The positional order follows Case's fields: the case's name doubles as its value name.
    return Case{name,         name,    true,    type,  data, key, Registry::Success,
                sizeOf(data), written, outcome, keyVal};
}

// A value whose data the query hands back byte for byte.
Case asStored(const char *name, std::uint32_t type, const std::string &data, Outcome outcome,
              const std::u16string &keyVal)
{
    return stored(name, type, data, data, outcome, keyVal);
}

std::vector<Case> makeCases()
{
    const std::string toolPath = "C:\\Program Files\\Tool\\tool.exe";
    // The number data holding zero bytes is built with an explicit length of 4, because a
    // std::string made from a C string stops at the first zero. The bytes are little-endian, so 45
    // 23 01 00 is 0x00012345, which is 74565. Expandable, multiple-text and binary values count as
    // read but keep KeyVal as "before".
    std::vector<Case> cases = {
        asStored("text with its NUL", Registry::TypeText, withNul(toolPath), Outcome::Read,
                 u"C:\\Program Files\\Tool\\tool.exe"),
        // The NUL comes back after the text, where there is room, but is not counted.
        stored("text without its NUL", Registry::TypeText, "ABC", withNul("ABC"), Outcome::Read,
               u"ABC"),
        asStored("1023 bytes", Registry::TypeText, withNul(xs(1022)), Outcome::Read, xs16(1022)),
        asStored("1024 bytes", Registry::TypeText, withNul(xs(1023)), Outcome::Read, xs16(1023)),
        asStored("1024 bytes without a NUL", Registry::TypeText, xs(1024), Outcome::Read,
                 xs16(1024)),
        asStored("empty text", Registry::TypeText, withNul(""), Outcome::Read, u""),
        asStored("number 45 23 01 00", Registry::TypeNumber, std::string("\x45\x23\x01\x00", 4),
                 Outcome::Read, u"74565"),
        asStored("number 0D 0C 0B 0A", Registry::TypeNumber, "\x0D\x0C\x0B\x0A", Outcome::Read,
                 u"168496141"),
        asStored("number 05 00 00 00", Registry::TypeNumber, std::string("\x05\x00\x00\x00", 4),
                 Outcome::Read, u"5"),
        asStored("number 05 00 01 00", Registry::TypeNumber, std::string("\x05\x00\x01\x00", 4),
                 Outcome::Read, u"65541"),
        asStored("number FF FF FF FF", Registry::TypeNumber, "\xFF\xFF\xFF\xFF", Outcome::Read,
                 u"4294967295"),
        asStored("Latin-1 text", Registry::TypeText, withNul("J\xFCrgen"), Outcome::Read,
                 u"J\u00FCrgen"),
        asStored("expandable text", Registry::TypeExpandableText,
                 withNul("%SystemRoot%\\System32\\msinfo32.exe"), Outcome::Read, keyValBefore),
        asStored("multiple texts", Registry::TypeMultiText, std::string("one\0two\0\0", 9),
                 Outcome::Read, keyValBefore),
        asStored("binary", Registry::TypeBinary, "\x01\x02\x03", Outcome::Read, keyValBefore),
        asStored("zero-length binary", Registry::TypeBinary, "", Outcome::Throws, keyValBefore),
        asStored("zero-length text", Registry::TypeText, "", Outcome::Throws, keyValBefore),
    };

    Case defaultValue = asStored("default value", Registry::TypeText, withNul("default"),
                                 Outcome::Read, u"default");
    // An empty value name stands for the key's unnamed default value.
    defaultValue.valueName = "";
    cases.push_back(defaultValue);

    // The data is 1024 x's plus a NUL, 1025 bytes, one more than the buffer. The query must report
    // MoreData with size 1025 and write nothing. The reader must report not read and leave KeyVal
    // empty.
    Case tooLong =
        stored("1025 bytes", Registry::TypeText, withNul(xs(1024)), "", Outcome::NotRead, u"");
    tooLong.status = Registry::MoreData;
    cases.push_back(tooLong);

    Case missingValue = stored("missing value", Registry::TypeText, "", "", Outcome::NotRead, u"");
    // Not stored, so the query reports FileNotFound, and the size is not compared for that status.
    missingValue.stored = false;
    missingValue.status = Registry::FileNotFound;
    cases.push_back(missingValue);

    Case missing = missingValue;
    missing.name = "missing key";
    missing.valueName = "text with its NUL";
    // The value name exists under key but is looked up under a key that does not exist. The
    // failing open gives the status that is compared.
    missing.lookUpKey = missingKey;
    cases.push_back(missing);

    Case otherCase = cases.front();
    otherCase.name = "names in another case";
    otherCase.valueName = "TEXT WITH ITS nul";
    // Not stored again: the lookup must find the value stored by the first case, because registry
    // key and value names match regardless of letter case.
    otherCase.stored = false;
    otherCase.lookUpKey = "software\\PAVLON TESTS\\registry cases";
    cases.push_back(otherCase);
    return cases;
}

// Shows bytes outside printable ASCII, and the backslash, as \xNN. Text longer than 80 characters
// becomes its first 40, "..." and its last 20, so a 1024-byte buffer fits on one report line.
std::string printable(const std::string &bytes)
{
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            text.push_back(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    return text.size() > 80 ? text.substr(0, 40) + "..." + text.substr(text.size() - 20) : text;
}

// Any UTF-16 unit above 0xFF becomes '?', then the bytes are escaped as above and quoted.
std::string printable(const std::u16string &text)
{
    std::string bytes;
    for (const char16_t c : text)
        bytes.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
    return "\"" + printable(bytes) + "\"";
}

const char *outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Read:
        return "read";
    case Outcome::NotRead:
        return "not read";
    case Outcome::Throws:
        return "an error";
    }
    // Reached only for a value outside the enumeration.
    return "?";
}

void queryRaw(RegistryRoutines &registry, const Case &c, std::vector<std::string> &problems)
{
    const std::uint32_t capacity = KeyValueReader::bufferSize;
    // The open's status goes into the same comparison as the query's, so a failing open is checked
    // against c.status.
    Registry::Key opened = 0;
    std::int32_t status = registry.openKey(Registry::LocalMachine, c.lookUpKey.c_str(), 0,
                                           Registry::KeyRead, &opened);
    // The 0xAA fill shows every byte the query writes, including a NUL written past the stored
    // data.
    std::string buffer(capacity, '\xAA');
    // In, the buffer's capacity; out, the value's size, which is compared only for Success and
    // MoreData.
    std::uint32_t size = capacity;
    std::uint32_t type = 0;
    if (status == Registry::Success) {
        status = registry.queryValue(opened, c.valueName, nullptr, &type,
                                     reinterpret_cast<unsigned char *>(buffer.data()), &size);
        registry.closeKey(opened);
    }

    if (status != c.status) {
        problems.push_back("query status " + std::to_string(status) + ", expected " +
                           std::to_string(c.status));
        // The remaining checks mean nothing once the status differs.
        return;
    }
    if (status == Registry::Success && type != c.type)
        problems.push_back("type " + std::to_string(type) + ", expected " + std::to_string(c.type));
    if ((status == Registry::Success || status == Registry::MoreData) && size != c.size)
        problems.push_back("size " + std::to_string(size) + ", expected " + std::to_string(c.size));
    std::string expected = c.written;
    // The expected buffer is the written bytes followed by 0xAA up to the capacity.
    expected.resize(capacity, '\xAA');
    if (buffer != expected)
        problems.push_back("buffer " + printable(buffer) + ", expected " + printable(expected));
}

void readWithReader(RegistryRoutines &registry, const Case &c, std::vector<std::string> &problems)
{
    KeyValueReader reader(registry);
    // Names are widened one char to one UTF-16 unit.
    std::u16string keyName(c.lookUpKey.begin(), c.lookUpKey.end());
    const std::string valueNameBytes = c.valueName;
    std::u16string valueName(valueNameBytes.begin(), valueNameBytes.end());
    // KeyVal starts as keyValBefore, so a case can tell a value the reader left untouched.
    std::u16string keyVal = keyValBefore;
    Outcome outcome = Outcome::NotRead;
    try {
        outcome =
            reader.GetKeyValue(static_cast<std::int32_t>(0x80000002), keyName, valueName, keyVal)
                ? Outcome::Read
                : Outcome::NotRead;
    } catch (const std::invalid_argument &) {
        outcome = Outcome::Throws;
    }
    if (outcome != c.outcome) {
        problems.push_back(std::string("reader: ") + outcomeName(outcome) + ", expected " +
                           outcomeName(c.outcome));
    }
    if (keyVal != c.keyVal)
        problems.push_back("KeyVal " + printable(keyVal) + ", expected " + printable(c.keyVal));
}

} // namespace

const std::vector<Case> &all()
{
    // The function-local static builds the table once, on the first call, and its initialisation
    // is thread-safe since C++11.
    static const std::vector<Case> cases = makeCases();
    return cases;
}

std::vector<std::string> mismatches(RegistryRoutines &registry, const Case &c)
{
    std::vector<std::string> problems;
    // Both passes run even when the raw one finds problems.
    queryRaw(registry, c, problems);
    readWithReader(registry, c, problems);
    return problems;
}

} // namespace RegistryCases
