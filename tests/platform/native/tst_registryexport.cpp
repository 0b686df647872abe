/*
 * Checks RegistryExport::parse and load, which turn registry export text into a PortableHive, by
 * reading each value back through the hive's ANSI query, and checks that malformed or unreadable
 * files are reported with their line and leave an empty hive. A replacement for the global
 * operator new and delete counts the bytes held and their peak, so memoryGrowsWithTheFileOnly can
 * bound what a hive keeps and what parsing needs against the file's size. query opens one key
 * under LocalMachine, reads one value and closes the key again; utf16le builds file contents in
 * the form that registry editors write.
 */
#include "platform/native/RegistryExport.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <sys/stat.h>

// Lets std::string be used as a QTest data column and with QFETCH.
Q_DECLARE_METATYPE(std::string)

// What this program holds on the heap, counted by its own operator new: now, and the most
// since the last reset.
namespace heap {
// Bytes currently allocated through the replaced operator new; peak is the highest value held has
// reached since resetPeak.
std::size_t held = 0;
std::size_t peak = 0;
void resetPeak()
{
    // Sets the peak to what is held now, so the next peak shows only growth from this point on.
    peak = held;
}
} // namespace heap

// Mallocs one max_align_t more than asked, stores the requested size in that first slot and
// returns the address just after it; where max_align_t is 16 bytes, new of 10 bytes mallocs 26 and
// adds 10 to held.
void *operator new(std::size_t size)
{
    // The size goes in front of the block, which keeps malloc's alignment.
    auto *block = static_cast<std::max_align_t *>(std::malloc(sizeof(std::max_align_t) + size));
    // Failure must throw bad_alloc rather than return null, as operator new is required to.
    if (!block)
        throw std::bad_alloc();
    *reinterpret_cast<std::size_t *>(block) = size;
    heap::held += size;
    heap::peak = std::max(heap::peak, heap::held);
    // Adding one steps a whole max_align_t, past the size header, keeping the alignment malloc
    // gave.
    return block + 1;
}

void operator delete(void *pointer) noexcept
{
    // Deleting null must do nothing, and there is no header to read in front of it.
    if (!pointer)
        return;
    // Steps back to the header that operator new wrote, subtracts the size kept there and frees
    // the block that malloc returned.
    auto *block = static_cast<std::max_align_t *>(pointer) - 1;
    heap::held -= *reinterpret_cast<std::size_t *>(block);
    std::free(block);
}

void operator delete(void *pointer, std::size_t) noexcept
{
    // The sized form forwards, so the size stored in the header is the one subtracted and held
    // stays balanced.
    operator delete(pointer);
}

// Export files into the portable hive: what each form of value becomes, and how a malformed
// file is reported.
class tst_RegistryExport : public QObject
{
    Q_OBJECT

private slots:
    void values_data();
    void values();
    void removals();
    void malformed_data();
    void malformed();
    void loadReportsOneLineAndGivesAnEmptyHive_data();
    void loadReportsOneLineAndGivesAnEmptyHive();
    void loadReadsUtf16File();
    void loadReadsUpToTheSizeLimit();
    void keysUpToTheDepthLimit();
    void memoryGrowsWithTheFileOnly_data();
    void memoryGrowsWithTheFileOnly();
    void shippedHiveNamesTheSystemTool();
};

namespace {

const std::string header5 = "Windows Registry Editor Version 5.00\r\n\r\n";
const std::string key = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture]\r\n";

// The type and the bytes that the hive hands out for a value, through its ANSI routines.
struct Query
{
    // Stays -1 until openKey answers.
    std::int32_t status = -1;
    std::uint32_t type = 0;
    std::string data;
};

// Returns openKey's status when the open fails, otherwise queryValue's; data is filled only on
// Success, with exactly the returned size, so a stored NUL shows in it. A value over 256 bytes
// would give MoreData and empty data.
Query query(PortableHive &hive, const char *keyPath, const char *valueName)
{
    Query result;
    Registry::Key opened = 0;
    result.status = hive.openKey(Registry::LocalMachine, keyPath, 0, Registry::KeyRead, &opened);
    if (result.status != Registry::Success)
        return result;
    unsigned char buffer[256] = {};
    std::uint32_t size = sizeof buffer;
    result.status = hive.queryValue(opened, valueName, nullptr, &result.type, buffer, &size);
    if (result.status == Registry::Success)
        result.data.assign(reinterpret_cast<const char *>(buffer), size);
    hive.closeKey(opened);
    return result;
}

// Writes the byte order mark FF FE, then each UTF-16 code unit low byte first: ü (U+00FC) becomes
// FC 00.
std::string utf16le(const std::u16string &text)
{
    std::string bytes("\xFF\xFE", 2);
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

} // namespace

void tst_RegistryExport::values_data()
{
    QTest::addColumn<std::string>("file");
    QTest::addColumn<std::string>("valueName");
    QTest::addColumn<uint>("type");
    QTest::addColumn<std::string>("data");

    // A REGEDIT4 file with LF endings, whose text is in the ANSI code page rather than UTF-8.
    const std::string v4 = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture]\n";
    // Quoted text is stored with a NUL: 17 characters and the NUL make 18 bytes.
    QTest::newRow("text") << header5 + key + "\"Path\"=\"/usr/bin/hardinfo\"\r\n"
                          << std::string("Path") << uint(Registry::TypeText)
                          << std::string("/usr/bin/hardinfo\0", 18);
    QTest::newRow("escapes") << header5 + key + "\"a\\\"b\"=\"C:\\\\Tools\\\\\\\"x\\\"\"\r\n"
                             << std::string("a\"b") << uint(Registry::TypeText)
                             << std::string("C:\\Tools\\\"x\"\0", 13);
    // @ names the default value, which is read back with an empty name.
    QTest::newRow("default value")
        << header5 + key + "@=\"def\"\r\n"
        << std::string() << uint(Registry::TypeText) << std::string("def\0", 4);
    QTest::newRow("blanks around =")
        << header5 + key + "\"n\" =  dword:7\r\n"
        << std::string("n") << uint(Registry::TypeNumber) << std::string("\x07\0\0\0", 4);
    // Hex digits in either case; the number is kept low byte first, so 0a0B0c0D becomes 0D 0C 0B
    // 0A.
    QTest::newRow("dword") << header5 + key + "\"n\"=dword:0a0B0c0D\r\n"
                           << std::string("n") << uint(Registry::TypeNumber)
                           << std::string("\x0D\x0C\x0B\x0A");
    // A backslash at the end of a line continues the hex list on the next, whose leading blanks
    // are skipped.
    QTest::newRow("binary over three lines")
        << header5 + key + "\"b\"=hex:01,02,\\\r\n  03,04,\\\r\n  ff\r\n"
        << std::string("b") << uint(Registry::TypeBinary) << std::string("\x01\x02\x03\x04\xFF");
    // An empty hex list is a zero-byte binary value, still read back with Success.
    QTest::newRow("empty binary") << header5 + key + "\"b\"=hex:\r\n"
                                  << std::string("b") << uint(Registry::TypeBinary)
                                  << std::string();
    // hex(2) holds UTF-16LE; the ANSI query turns each of its six code units, NUL included, into
    // one byte, ü into FC.
    QTest::newRow("expandable text as UTF-16")
        << header5 + key + "\"e\"=hex(2):25,00,58,00,25,00,5c,00,fc,00,00,00\r\n"
        << std::string("e") << uint(Registry::TypeExpandableText) << std::string("%X%\\\xFC\0", 6);
    // hex(7): "a", NUL, "b", NUL, NUL in ten UTF-16 bytes become five ANSI bytes.
    QTest::newRow("multiple texts as UTF-16")
        << header5 + key + "\"m\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
        << std::string("m") << uint(Registry::TypeMultiText) << std::string("a\0b\0\0", 5);
    // hex(1) text without a NUL is handed back without one, two bytes for "AB".
    QTest::newRow("text without its NUL as UTF-16")
        << header5 + key + "\"t\"=hex(1):41,00,42,00\r\n"
        << std::string("t") << uint(Registry::TypeText) << std::string("AB");
    // The euro sign, three bytes of UTF-8, has no byte in the code page and comes back as '?'.
    QTest::newRow("character outside the code page")
        << header5 + key + "\"t\"=\"5 \xE2\x82\xAC\"\r\n"
        << std::string("t") << uint(Registry::TypeText) << std::string("5 ?\0", 4);
    // The UTF-8 byte order mark before the header is skipped, and ü (C3 BC) comes back as FC.
    QTest::newRow("UTF-8 with its byte order mark")
        << "\xEF\xBB\xBF" + header5 + key + "\"t\"=\"J\xC3\xBCrgen\"\r\n"
        << std::string("t") << uint(Registry::TypeText) << std::string("J\xFCrgen\0", 7);
    // In a REGEDIT4 file the byte FC is taken as the code page's ü, while in a version 5 file it
    // is rejected as bad UTF-8.
    QTest::newRow("REGEDIT4 text in the ANSI code page")
        << v4 + "\"t\"=\"J\xFCrgen\"\n"
        << std::string("t") << uint(Registry::TypeText) << std::string("J\xFCrgen\0", 7);
    // In REGEDIT4, hex(2) is one byte per character, not UTF-16.
    QTest::newRow("REGEDIT4 hex text in the ANSI code page")
        << v4 + "\"e\"=hex(2):25,58,25,00\n"
        << std::string("e") << uint(Registry::TypeExpandableText) << std::string("%X%\0", 4);
    // hex(b) gives the type by number, here TypeQword, with its eight bytes kept as written.
    QTest::newRow("other types by number")
        << header5 + key + "\"q\"=hex(b):01,00,00,00,00,00,00,00\r\n"
        << std::string("q") << uint(Registry::TypeQword) << std::string("\x01\0\0\0\0\0\0\0", 8);
    // substr drops the key line's "\r\n" so that every line ends in a bare LF; a line whose first
    // text after blanks is ';' is a comment.
    QTest::newRow("comments, blank lines, LF endings")
        << "Windows Registry Editor Version 5.00\n; a comment\n\n" + key.substr(0, key.size() - 2) +
               "\n  ; another\n\n\"t\"=\"x\"\n"
        << std::string("t") << uint(Registry::TypeText) << std::string("x\0", 2);
    // Value names match without regard to case, so "T" replaces "t" and the later value wins.
    QTest::newRow("the last of two values with one name")
        << header5 + key + "\"t\"=\"first\"\r\n\"T\"=\"second\"\r\n"
        << std::string("t") << uint(Registry::TypeText) << std::string("second\0", 7);
}

void tst_RegistryExport::values()
{
    QFETCH(std::string, file);
    QFETCH(std::string, valueName);
    QFETCH(uint, type);
    QFETCH(std::string, data);

    PortableHive hive;
    int line = 0;
    std::string error;
    // On failure parse returns false and fills the line and the message, which QVERIFY2 shows.
    QVERIFY2(RegistryExport::parse(file, hive, &line, &error), error.c_str());
    const Query read = query(hive, "SOFTWARE\\Fixture", valueName.c_str());
    QCOMPARE(read.status, Registry::Success);
    QCOMPARE(read.type, type);
    QCOMPARE(read.data, data);
}

void tst_RegistryExport::removals()
{
    PortableHive hive;
    // "=-" removes a value; "[-key]" removes that key with every key below it, and the value line
    // after it is dropped instead of making the key again.
    const std::string file = header5 + key + "\"kept\"=\"1\"\r\n\"gone\"=\"2\"\r\n" +
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture\\Sub\\Deeper]\r\n" +
                             "\"x\"=\"3\"\r\n" + key + "\"gone\"=-\r\n" +
                             "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture\\Sub]\r\n" +
                             "\"ignored\"=\"below a removed key\"\r\n" +
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Above\\Only\\Child]\r\n" +
                             "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Above\\Only\\Child]\r\n";
    // Both out-parameters are null here, for a file that parses.
    QVERIFY(RegistryExport::parse(file, hive, nullptr, nullptr));

    QCOMPARE(query(hive, "SOFTWARE\\Fixture", "kept").status, Registry::Success);
    QCOMPARE(query(hive, "SOFTWARE\\Fixture", "gone").status, Registry::FileNotFound);
    // Deeper goes with Sub, the key above it that was removed.
    QCOMPARE(query(hive, "SOFTWARE\\Fixture\\Sub\\Deeper", "x").status, Registry::FileNotFound);
    QCOMPARE(query(hive, "SOFTWARE\\Fixture\\Sub", "ignored").status, Registry::FileNotFound);
    // A key that was made only as the one above another stays when that one goes.
    Registry::Key opened = 0;
    QCOMPARE(hive.openKey(Registry::LocalMachine, "SOFTWARE\\Above\\Only", 0, Registry::KeyRead,
                          &opened),
             Registry::Success);
    QCOMPARE(hive.openKey(Registry::LocalMachine, "SOFTWARE\\Above\\Only\\Child", 0,
                          Registry::KeyRead, &opened),
             Registry::FileNotFound);
}

void tst_RegistryExport::malformed_data()
{
    QTest::addColumn<std::string>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("what");

    QTest::newRow("no header") << key + "\"t\"=\"x\"\r\n" << 1 << "not a registry export file";
    QTest::newRow("empty file") << std::string() << 1 << "not a registry export file";
    QTest::newRow("value before any key") << header5 + "\"t\"=\"x\"\r\n" << 3 << "before any";
    QTest::newRow("unknown root") << header5 + "[HKEY_NOWHERE\\X]\r\n" << 3 << "unknown root";
    QTest::newRow("key without its bracket") << header5 + "[HKEY_LOCAL_MACHINE\\X\r\n"
                                             << 3 << "must end in ']'";
    QTest::newRow("text without its quote") << header5 + key + "\"t\"=\"x\r\n"
                                            << 4 << "closing quote";
    QTest::newRow("name without =") << header5 + key + "\"t\" \"x\"\r\n" << 4 << "'='";
    QTest::newRow("unknown escape") << header5 + key + "\"t\"=\"a\\qb\"\r\n" << 4 << "escape";
    QTest::newRow("text after the value") << header5 + key + "\"t\"=\"a\" b\r\n"
                                          << 4 << "after the value";
    // A dword takes one to eight hex digits; nine or none are refused.
    QTest::newRow("dword of nine digits") << header5 + key + "\"n\"=dword:123456789\r\n"
                                          << 4 << "dword";
    QTest::newRow("dword without digits") << header5 + key + "\"n\"=dword:\r\n" << 4 << "dword";
    QTest::newRow("hex byte that is not hex") << header5 + key + "\"b\"=hex:01,zz\r\n"
                                              << 4 << "hexadecimal";
    QTest::newRow("hex bytes without commas") << header5 + key + "\"b\"=hex:01 02\r\n"
                                              << 4 << "commas";
    QTest::newRow("bad hex type") << header5 + key + "\"b\"=hex(q):01\r\n" << 4 << "hex(";
    QTest::newRow("bad line in continued hex")
        << header5 + key + "\"b\"=hex:01,\\\r\n  02,\\\r\n  0x\r\n"
        << 6 << "commas";
    QTest::newRow("file ends in continued hex")
        << header5 + key + "\"b\"=hex:01,\\" << 4 << "ends inside";
    QTest::newRow("unknown kind of data") << header5 + key + "\"b\"=str:01\r\n" << 4 << "unknown";
    // A line that is neither a key, a value, a comment nor blank.
    QTest::newRow("stray line") << header5 + key + "PATH=/usr/bin\r\n" << 4 << "neither";
    QTest::newRow("not UTF-8") << header5 + key + "\"t\"=\"\xFC\"\r\n" << 4 << "UTF-8";
    // Strict UTF-8: none of these is decoded, least of all to '/' or NUL.
    QTest::newRow("overlong slash") << header5 + key + "\"t\"=\"\xE0\x80\xAF\"\r\n" << 4 << "UTF-8";
    QTest::newRow("overlong NUL") << header5 + key + "\"t\"=\"\xF0\x80\x80\x80\"\r\n"
                                  << 4 << "UTF-8";
    QTest::newRow("two-byte overlong NUL") << header5 + key + "\"t\"=\"\xC0\x80\"\r\n"
                                           << 4 << "UTF-8";
    QTest::newRow("surrogate") << header5 + key + "\"t\"=\"\xED\xA0\x80\"\r\n" << 4 << "UTF-8";
    QTest::newRow("beyond U+10FFFF") << header5 + key + "\"t\"=\"\xF4\x90\x80\x80\"\r\n"
                                     << 4 << "UTF-8";
}

void tst_RegistryExport::malformed()
{
    QFETCH(std::string, file);
    QFETCH(int, line);
    QFETCH(QString, what);

    PortableHive hive;
    int errorLine = 0;
    std::string error;
    // what only has to appear somewhere in the message.
    QVERIFY(!RegistryExport::parse(file, hive, &errorLine, &error));
    QCOMPARE(errorLine, line);
    QVERIFY2(QString::fromStdString(error).contains(what), error.c_str());
}

void tst_RegistryExport::loadReportsOneLineAndGivesAnEmptyHive_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<std::string>("contents");
    QTest::addColumn<QString>("place");

    // Good values before the fault must not survive it.
    QTest::newRow("malformed") << "file" << header5 + key + "\"t\"=\"x\"\r\n\"u\"=dword:\r\n"
                               << ":5: ";
    // Nothing is created for this row, so the file does not exist.
    QTest::newRow("missing") << "none" << std::string() << ": cannot read";
    // Opening a pipe to read waits for a writer: the window would hang.
    QTest::newRow("named pipe") << "pipe" << std::string() << ": not a regular file";
    QTest::newRow("folder") << "folder" << std::string() << ": not a regular file";
    std::string large = header5 + key + "\"t\"=\"x\"\r\n";
    // Padding with ';' turns the rest of the file into a comment, making a valid file exactly one
    // byte over the limit.
    large += std::string(RegistryExport::maxFileSize + 1 - large.size(), ';');
    QTest::newRow("one byte over the size") << "file" << large << ": larger than";
}

void tst_RegistryExport::loadReportsOneLineAndGivesAnEmptyHive()
{
    QFETCH(QString, kind);
    QFETCH(std::string, contents);
    QFETCH(QString, place);

    QTemporaryDir dir;
    const std::string fileName = dir.filePath(QStringLiteral("registry.reg")).toStdString();
    // The temporary ofstream is closed at the end of the statement, before load reads the file.
    if (kind == QLatin1String("file"))
        std::ofstream(fileName, std::ios::binary) << contents;
    else if (kind == QLatin1String("pipe"))
        QCOMPARE(mkfifo(fileName.c_str(), 0600), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(QString::fromStdString(fileName)));

    std::ostringstream errors;
    PortableHive hive = RegistryExport::load(fileName, errors);
    QVERIFY(hive.isEmpty());
    const QString message = QString::fromStdString(errors.str());
    QCOMPARE(message.count(QLatin1Char('\n')), 1);
    QVERIFY2(message.endsWith(QLatin1Char('\n')), qPrintable(message));
    QVERIFY2(message.contains(QString::fromStdString(fileName) + place), qPrintable(message));
}

void tst_RegistryExport::loadReadsUtf16File()
{
    // What registry editors write: UTF-16LE with a byte order mark and CRLF line ends.
    QTemporaryDir dir;
    const std::string fileName = dir.filePath(QStringLiteral("utf16.reg")).toStdString();
    // The euro sign, U+20AC, is written as AC 20 and comes back from the query as '?'.
    std::ofstream(fileName, std::ios::binary)
        << utf16le(u"Windows Registry Editor Version 5.00\r\n\r\n"
                   u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture]\r\n\"t\"=\"J\u00FCrgen \u20AC\"\r\n");

    std::ostringstream errors;
    PortableHive hive = RegistryExport::load(fileName, errors);
    QCOMPARE(errors.str(), std::string());
    // J, ü, r, g, e, n, a blank, '?' and the NUL make 9 bytes.
    QCOMPARE(query(hive, "SOFTWARE\\Fixture", "t").data, std::string("J\xFCrgen ?\0", 9));
}

void tst_RegistryExport::loadReadsUpToTheSizeLimit()
{
    QTemporaryDir dir;
    const std::string fileName = dir.filePath(QStringLiteral("large.reg")).toStdString();
    // The last ';' starts a comment line that the blanks fill out, so the file is exactly
    // maxFileSize bytes.
    std::string contents = header5 + key + "\"t\"=\"x\"\r\n;";
    contents += std::string(RegistryExport::maxFileSize - contents.size(), ' ');
    std::ofstream(fileName, std::ios::binary) << contents;

    std::ostringstream errors;
    PortableHive hive = RegistryExport::load(fileName, errors);
    QCOMPARE(errors.str(), std::string());
    QCOMPARE(query(hive, "SOFTWARE\\Fixture", "t").data, std::string("x\0", 2));
}

void tst_RegistryExport::keysUpToTheDepthLimit()
{
    // Empty parts do not count, as the hive skips them.
    std::string path = "SOFTWARE\\\\Deep";
    // SOFTWARE and Deep make two levels and the loop adds maxKeyDepth - 2 more; with a limit of 4
    // the path would be SOFTWARE\\\\Deep\\k\\k.
    for (std::size_t depth = 2; depth < RegistryExport::maxKeyDepth; ++depth)
        path += "\\k";
    const std::string deepest = header5 + "[HKEY_LOCAL_MACHINE\\" + path + "]\r\n\"t\"=\"x\"\r\n";
    PortableHive hive;
    // The root name does not count: the path alone is at the limit and is still accepted.
    QVERIFY(RegistryExport::parse(deepest, hive, nullptr, nullptr));
    QCOMPARE(query(hive, path.c_str(), "t").status, Registry::Success);

    const std::string deeper = header5 + "[HKEY_LOCAL_MACHINE\\" + path + "\\k]\r\n";
    int line = 0;
    std::string error;
    QVERIFY(!RegistryExport::parse(deeper, hive, &line, &error));
    QCOMPARE(line, 3);
    QCOMPARE(error, "a key deeper than " + std::to_string(RegistryExport::maxKeyDepth) + " levels");
}

void tst_RegistryExport::memoryGrowsWithTheFileOnly_data()
{
    QTest::addColumn<std::string>("contents");

    // Files of 256 KiB, each made of one kind of line over and over.
    const auto fileOf = [](const std::function<std::string(int)> &line) {
        // The key gives the lines of the "many values" row somewhere to go.
        std::string contents = header5 + "[HKEY_USERS\\Values]\r\n";
        // The loop stops once the file has reached 256 KiB, so the last line can take it a little
        // beyond.
        for (int n = 0; contents.size() < 256 * 1024;)
            contents += line(n++);
        return contents;
    };
    // The first part plus maxKeyDepth - 1 copies of name puts each line exactly at the depth
    // limit; the first part is the line's number, so each line makes new keys instead of repeating
    // old ones.
    const auto deepKey = [](const std::string &first, const std::string &name) {
        std::string line = "[HKEY_LOCAL_MACHINE\\" + first;
        for (std::size_t depth = 1; depth < RegistryExport::maxKeyDepth; ++depth)
            line += "\\" + name;
        return line + "]\r\n";
    };
    // Each line 512 keys deep; a hive that keeps every key above a key keeps each line's
    // text 256 times over.
    QTest::newRow("deep keys with long names")
        << fileOf([&](int n) { return deepKey(std::to_string(n), std::string(127, 'k')); });
    QTest::newRow("deep keys with short names")
        << fileOf([&](int n) { return deepKey(std::to_string(n), "k"); });
    QTest::newRow("many keys") << fileOf(
        [](int n) { return "[HKEY_USERS\\" + std::to_string(n) + "]\n"; });
    QTest::newRow("many values") << fileOf(
        [](int n) { return "\"" + std::to_string(n) + "\"=\"\"\n"; });
}

void tst_RegistryExport::memoryGrowsWithTheFileOnly()
{
    QFETCH(std::string, contents);

    // The file's own string was allocated before this point, so only the hive and the work of
    // parsing are counted.
    heap::resetPeak();
    const std::size_t before = heap::held;
    PortableHive hive;
    QVERIFY(RegistryExport::parse(contents, hive, nullptr, nullptr));
    // kept is what the hive still holds after parsing; most is the highest point reached while
    // parsing.
    const std::size_t kept = heap::held - before;
    const std::size_t most = heap::peak - before;
    qInfo("a file of %zu KiB: the hive keeps %zu KiB, reading it took at most %zu KiB",
          contents.size() / 1024, kept / 1024, most / 1024);
    // For a 256 KiB file: the hive must keep under 4 MiB, and parsing may peak under 8 MiB.
    QVERIFY2(kept < 16 * contents.size(), "the hive takes more than a few times the file");
    QVERIFY2(most < 32 * contents.size(), "reading takes more than a few times the file");
}

void tst_RegistryExport::shippedHiveNamesTheSystemTool()
{
    // The build tree is laid out as an installed program: bin/pavlon, etc/pavlon/registry.reg.
    std::ostringstream errors;
    // The build's hive must load with no report and name /usr/bin/hardinfo, with its NUL, as the
    // MSINFO PATH value.
    PortableHive hive = RegistryExport::load(PAVLON_BUILD_HIVE, errors);
    QCOMPARE(errors.str(), std::string());
    const Query read = query(hive, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH");
    QCOMPARE(read.status, Registry::Success);
    QCOMPARE(read.data, std::string("/usr/bin/hardinfo\0", 18));
}

// QTEST_APPLESS_MAIN creates no application object.
QTEST_APPLESS_MAIN(tst_RegistryExport)
#include "tst_registryexport.moc"
