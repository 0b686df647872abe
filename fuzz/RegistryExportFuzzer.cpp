// The registry export-file parser over any bytes. Whatever the file holds, the parser either
// fills the hive or names a line of the file and what is wrong there; and the hive it fills
// answers queries as the registry routines promise.

#include "fuzz/FuzzSupport.h"

#include "platform/native/RegistryExport.h"

#include <cstring>

namespace {

// Lines as a text editor counts them: one more than the line feeds, whatever the encoding
// (a line feed is 0A in UTF-8 and ANSI files and 0A 00 in UTF-16 ones).
int lineCount(const std::string &contents)
{
    int lines = 1;
    for (const char c : contents)
        lines += c == '\n';
    return lines;
}

// Reads the value that the seed files set, with a buffer of the given capacity, and checks
// the answer against the routines' promises: the size stored or needed, and a buffer left
// as it was when the data does not fit.
void queryFixture(PortableHive &hive, const char *valueName, std::uint32_t capacity)
{
    Registry::Key key = 0;
    if (hive.openKey(Registry::LocalMachine, "SOFTWARE\\Fuzz", 0, Registry::KeyRead, &key) !=
        Registry::Success) {
        return;
    }
    const unsigned char canary = 0xA5;
    std::string buffer(capacity + 1, static_cast<char>(canary));
    auto *data = reinterpret_cast<unsigned char *>(buffer.data());
    std::uint32_t size = capacity;
    std::uint32_t type = 0;
    const std::int32_t status = hive.queryValue(key, valueName, nullptr, &type, data, &size);
    if (status == Registry::MoreData) {
        FUZZ_CHECK(size > capacity);
        FUZZ_CHECK(buffer.find_first_not_of(static_cast<char>(canary)) == std::string::npos);
    } else if (status == Registry::Success) {
        FUZZ_CHECK(size <= capacity);
        // Past the data at most the one NUL that ends text stored without it.
        const std::size_t written = size + (Registry::isTextType(type) && size < capacity);
        FUZZ_CHECK(buffer.find_first_not_of(static_cast<char>(canary), written) ==
                   std::string::npos);
    } else {
        FUZZ_CHECK(status == Registry::FileNotFound);
    }
    FUZZ_CHECK(hive.closeKey(key) == Registry::Success);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string contents(reinterpret_cast<const char *>(data), size);
    PortableHive hive;
    int errorLine = 0;
    std::string error;
    if (!RegistryExport::parse(contents, hive, &errorLine, &error)) {
        FUZZ_CHECK(errorLine >= 1 && errorLine <= lineCount(contents));
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(errorLine == 0 && error.empty());
    for (const std::uint32_t capacity : {0u, 2u, 4u, 64u}) {
        queryFixture(hive, "", capacity);
        queryFixture(hive, "v", capacity);
    }
    return 0;
}
