// The registry value reader over a registry that answers at random: any key status, a value
// that is missing or of any type, with any number of bytes from none to several thousand.
// The reader must read only, close what it opened, hand back exactly what its contract says
// for each answer, and never read or write past its buffer.

#include "fuzz/FuzzSupport.h"

#include "about/KeyValueReader.h"
#include "platform/native/AnsiText.h"
#include "platform/native/RegistryRoutines.h"

#include <cstring>
#include <stdexcept>

namespace {

// One key with at most one value, as the fuzz input describes them. It checks every call
// against the routines' contract and answers as advapi32 would.
class FakeRegistry : public RegistryRoutines
{
public:
    std::int32_t openStatus = Registry::Success;
    bool valueExists = true;
    std::uint32_t valueType = Registry::TypeText;
    std::string valueData;

    // What the reader asked for.
    Registry::Key root = 0;
    std::string subKey;
    std::string valueName;
    int opened = 0;
    int closed = 0;
    int queries = 0;

    std::int32_t openKey(Registry::Key key, const char *name, std::uint32_t options,
                         std::uint32_t access, Registry::Key *result) override
    {
        FUZZ_CHECK(name && result);
        FUZZ_CHECK(options == 0);
        FUZZ_CHECK(access == Registry::KeyRead); // reading, and nothing more
        FUZZ_CHECK(opened == 0);
        root = key;
        subKey = name;
        if (openStatus != Registry::Success)
            return openStatus;
        ++opened;
        *result = handle;
        return Registry::Success;
    }

    std::int32_t queryValue(Registry::Key key, const char *name, std::uint32_t *reserved,
                            std::uint32_t *type, unsigned char *data, std::uint32_t *size) override
    {
        FUZZ_CHECK(key == handle && opened == 1 && closed == 0);
        FUZZ_CHECK(name && !reserved && data && size);
        ++queries;
        valueName = name;
        if (!valueExists)
            return Registry::FileNotFound;
        if (type)
            *type = valueType;
        if (valueData.size() > *size) {
            *size = static_cast<std::uint32_t>(valueData.size());
            return Registry::MoreData;
        }
        // The whole capacity is the reader's to give: the sanitizer catches a short buffer.
        std::memset(data, 0xEE, *size);
        std::memcpy(data, valueData.data(), valueData.size());
        *size = static_cast<std::uint32_t>(valueData.size());
        return Registry::Success;
    }

    std::int32_t closeKey(Registry::Key key) override
    {
        FUZZ_CHECK(key == handle && opened == 1);
        ++closed;
        return Registry::Success;
    }

private:
    static constexpr Registry::Key handle = 0x4321;
};

std::u16string readName(FuzzInput &input)
{
    std::u16string name(input.byte() % 64, u'\0');
    for (char16_t &unit : name)
        unit = input.u16();
    return name;
}

// The text a name becomes after a trip through the ANSI code page.
std::u16string throughCodePage(const std::u16string &text)
{
    return AnsiText::toText(AnsiText::fromText(text));
}

// The bytes as an unsigned number, least significant byte first, in decimal: by long
// division in base 256, a different way from the reader's.
std::u16string decimal(const std::string &littleEndian)
{
    std::string number(littleEndian.rbegin(), littleEndian.rend());
    std::u16string digits;
    do {
        unsigned remainder = 0;
        std::string quotient;
        for (const char byte : number) {
            const unsigned value = remainder * 256 + static_cast<unsigned char>(byte);
            if (!quotient.empty() || value / 10 != 0)
                quotient.push_back(static_cast<char>(value / 10));
            remainder = value % 10;
        }
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + remainder));
        number = quotient;
    } while (!number.empty());
    return digits;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    FakeRegistry registry;

    static const std::int32_t roots[] = {static_cast<std::int32_t>(0x80000002),
                                         static_cast<std::int32_t>(0x80000001)};
    const std::uint8_t rootChoice = input.byte();
    const std::int32_t keyRoot =
        rootChoice < 0xF0 ? roots[rootChoice % 2] : static_cast<std::int32_t>(input.u32());

    static const std::int32_t openStatuses[] = {Registry::Success, Registry::FileNotFound,
                                                Registry::AccessDenied, Registry::BadPathname};
    const std::uint8_t openChoice = input.byte();
    registry.openStatus = openChoice < 0xC0 ? Registry::Success : openStatuses[openChoice % 4];

    registry.valueExists = input.byte() < 0xE0;
    static const std::uint32_t types[] = {Registry::TypeText,   Registry::TypeNumber,
                                          Registry::TypeBinary, Registry::TypeExpandableText,
                                          Registry::TypeNone,   Registry::TypeMultiText,
                                          Registry::TypeQword};
    const std::uint8_t typeChoice = input.byte();
    registry.valueType = typeChoice < 0xF0 ? types[typeChoice % 7] : input.u32();

    // Sizes up to four times the reader's buffer; what the input lacks is filled.
    const std::size_t dataSize = input.u16() % (4 * KeyValueReader::bufferSize);
    const char fill = static_cast<char>(input.byte());
    std::u16string keyName = readName(input);
    std::u16string valueName = readName(input);
    registry.valueData = input.bytes(dataSize);
    registry.valueData.resize(dataSize, fill);

    const std::u16string keyNameBack = throughCodePage(keyName);
    const std::u16string valueNameBack = throughCodePage(valueName);
    const std::u16string valueNameBefore = valueName;
    const std::u16string before = u"(as it was)";
    std::u16string keyVal = before;

    KeyValueReader reader(registry);
    bool read = false;
    bool threw = false;
    try {
        read = reader.GetKeyValue(keyRoot, keyName, valueName, keyVal);
    } catch (const std::invalid_argument &) {
        threw = true;
    }

    // The key's name crosses the code page both ways whatever became of the value; the
    // value's name only once the key is open, as it goes to the registry only then.
    FUZZ_CHECK(keyName == keyNameBack);
    const bool keyOpened = registry.openStatus == Registry::Success;
    FUZZ_CHECK(valueName == (keyOpened ? valueNameBack : valueNameBefore));
    FUZZ_CHECK(registry.root == Registry::rootKey(static_cast<std::uint32_t>(keyRoot)));
    const std::string keyBytes = AnsiText::fromText(keyNameBack);
    FUZZ_CHECK(registry.subKey == keyBytes.substr(0, keyBytes.find('\0')));
    FUZZ_CHECK(registry.closed == registry.opened);

    if (!keyOpened) {
        FUZZ_CHECK(!threw && !read && keyVal.empty() && registry.queries == 0);
        return 0;
    }
    FUZZ_CHECK(registry.queries == 1);
    const std::string valueBytes = AnsiText::fromText(valueNameBack);
    FUZZ_CHECK(registry.valueName == valueBytes.substr(0, valueBytes.find('\0')));

    const std::string &bytes = registry.valueData;
    if (!registry.valueExists || bytes.size() > KeyValueReader::bufferSize) {
        FUZZ_CHECK(!threw && !read && keyVal.empty());
    } else if (bytes.empty()) {
        FUZZ_CHECK(threw && keyVal == before);
    } else {
        FUZZ_CHECK(!threw && read);
        if (registry.valueType == Registry::TypeText) {
            const std::size_t kept = bytes.size() - (bytes.back() == '\0');
            FUZZ_CHECK(keyVal == AnsiText::toText(bytes.substr(0, kept)));
        } else if (registry.valueType == Registry::TypeNumber) {
            FUZZ_CHECK(keyVal == decimal(bytes));
        } else {
            FUZZ_CHECK(keyVal == before);
        }
    }
    return 0;
}
