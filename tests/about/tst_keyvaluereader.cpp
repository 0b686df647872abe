/*
 * Tests KeyValueReader against a PortableHive that is rebuilt from a registry export text before
 * every test. One test wraps the hive in RecordingRegistry to check the single key the reader
 * opens, the access it asks for, and that it closes every key, whatever the outcome. Another
 * checks how key and value names outside the code page come back to the caller's strings. The
 * third checks values read as numbers whose size is not four bytes.
 */
#include "about/KeyValueReader.h"
#include "tests/support/RecordingRegistry.h"
#include "tests/support/TestHive.h"

#include <QTest>

#include <stdexcept>

// The registry value reader beyond the registry cases: the rights it asks for, the keys it
// closes, the code page its names cross, and numbers of unusual sizes.
class tst_KeyValueReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readsOnlyAndClosesTheKey_data();
    void readsOnlyAndClosesTheKey();
    void namesCrossTheCodePageBothWays_data();
    void namesCrossTheCodePageBothWays();
    void numbersOfOtherSizes_data();
    void numbersOfOtherSizes();

private:
    // The hive every test reads, either directly or through RecordingRegistry.
    PortableHive m_hive;
};

namespace {

std::string fixture()
{
    // 1100 units of "x": 1100 bytes in the ANSI code page, more than the reader's buffer.
    std::string longText;
    // The byte pairs are joined with commas, with none before the first: three units give
    // "78,00,78,00,78,00".
    for (int i = 0; i < 1100; ++i)
        longText += i ? ",78,00" : "78,00";
    // hex(n) gives a value's type and its bytes. The string is split after \x9F because the
    // following "e" is a hex digit and would otherwise extend the escape. The names are the UTF-8
    // spelling of the Latin-1 names in the rows below.
    return "Windows Registry Editor Version 5.00\n"
           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture]\n"
           "\"text\"=\"C:\\\\Tools\"\n"
           "\"number\"=dword:00012345\n"
           "\"binary\"=hex:01,02\n"
           "\"empty\"=hex:\n"
           "\"long\"=hex(1):" +
           longText +
           "\n"
           "\"eight bytes\"=hex(4):01,00,00,00,00,00,00,01\n"
           "\"one byte\"=hex(4):07\n"
           "\"one zero byte\"=hex(4):00\n"
           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\M\xC3\xBCller]\n"
           "\"Gr\xC3\xB6\xC3\x9F"
           "e\"=\"42 cm\"\n";
}

std::u16string u16(const QString &text)
{
    return text.toStdU16String();
}

} // namespace

void tst_KeyValueReader::init()
{
    m_hive = hiveFromExport(fixture());
}

// "other type" reads a binary value and counts as read, while "no data", a binary value of zero
// bytes, must throw.
void tst_KeyValueReader::readsOnlyAndClosesTheKey_data()
{
    QTest::addColumn<QString>("keyName");
    QTest::addColumn<QString>("valueName");
    QTest::addColumn<QString>("outcome");

    const QString key = QStringLiteral("SOFTWARE\\Fixture");
    QTest::newRow("text") << key << "text"
                          << "read";
    QTest::newRow("number") << key << "number"
                            << "read";
    QTest::newRow("other type") << key << "binary"
                                << "read";
    QTest::newRow("missing value") << key << "nothing"
                                   << "not read";
    QTest::newRow("more than the buffer") << key << "long"
                                          << "not read";
    QTest::newRow("no data") << key << "empty"
                             << "error";
    QTest::newRow("missing key") << "SOFTWARE\\Nothing"
                                 << "text"
                                 << "not read";
}

void tst_KeyValueReader::readsOnlyAndClosesTheKey()
{
    QFETCH(QString, keyName);
    QFETCH(QString, valueName);
    QFETCH(QString, outcome);

    RecordingRegistry registry(m_hive);
    std::u16string name = u16(keyName);
    std::u16string value = u16(valueName);
    std::u16string keyVal = u"before";
    QString result;
    // std::invalid_argument becomes "error", so the throwing row still reaches the checks on
    // openings and closings.
    try {
        result = KeyValueReader(registry).GetKeyValue(static_cast<std::int32_t>(0x80000002), name,
                                                      value, keyVal)
                     ? QStringLiteral("read")
                     : QStringLiteral("not read");
    } catch (const std::invalid_argument &) {
        result = QStringLiteral("error");
    }
    QCOMPARE(result, outcome);
    // Exactly one opening is expected, even for the missing key, under the name as given.
    QCOMPARE(registry.openings.size(), std::size_t(1));
    QCOMPARE(registry.openings.front().subKey, keyName.toStdString());
    QCOMPARE(registry.openings.front().access, 0x20019u);
    QVERIFY(registry.allClosed());
}

void tst_KeyValueReader::namesCrossTheCodePageBothWays_data()
{
    QTest::addColumn<QString>("keyName");
    QTest::addColumn<QString>("valueName");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("keyNameAfter");
    QTest::addColumn<QString>("valueNameAfter");

    QTest::newRow("Latin-1 names")
        << QStringLiteral("SOFTWARE\\M\u00FCller") << QStringLiteral("Gr\u00F6\u00DFe") << true
        << QStringLiteral("SOFTWARE\\M\u00FCller") << QStringLiteral("Gr\u00F6\u00DFe");
    QTest::newRow("key name outside the code page")
        << QStringLiteral("SOFTWARE\\\u20AC") << QStringLiteral("Gr\u00F6\u00DFe") << false
        << QStringLiteral("SOFTWARE\\?") << QStringLiteral("Gr\u00F6\u00DFe");
    // The value name crosses only once the key is open.
    QTest::newRow("value name outside the code page")
        << QStringLiteral("SOFTWARE\\M\u00FCller") << QStringLiteral("\u0141\U0001F600") << false
        << QStringLiteral("SOFTWARE\\M\u00FCller") << QStringLiteral("??");
}

void tst_KeyValueReader::namesCrossTheCodePageBothWays()
{
    QFETCH(QString, keyName);
    QFETCH(QString, valueName);
    QFETCH(bool, read);
    QFETCH(QString, keyNameAfter);
    QFETCH(QString, valueNameAfter);

    std::u16string name = u16(keyName);
    std::u16string value = u16(valueName);
    // KeyVal starts empty, so rows that fail must leave it empty.
    std::u16string keyVal;
    QCOMPARE(KeyValueReader(m_hive).GetKeyValue(static_cast<std::int32_t>(0x80000002), name, value,
                                                keyVal),
             read);
    QCOMPARE(QString::fromStdU16String(keyVal), read ? QStringLiteral("42 cm") : QString());
    QCOMPARE(QString::fromStdU16String(name), keyNameAfter);
    QCOMPARE(QString::fromStdU16String(value), valueNameAfter);
}

void tst_KeyValueReader::numbersOfOtherSizes_data()
{
    QTest::addColumn<QString>("valueName");
    QTest::addColumn<QString>("keyVal");

    // Little-endian 01 00 00 00 00 00 00 01 is 2^56 + 1, which is 72057594037927937.
    QTest::newRow("eight bytes") << "eight bytes"
                                 << "72057594037927937";
    QTest::newRow("one byte") << "one byte"
                              << "7";
    // The trim drops the only byte, leaving no digits: the number nothing at all, zero.
    QTest::newRow("one zero byte") << "one zero byte"
                                   << "0";
}

void tst_KeyValueReader::numbersOfOtherSizes()
{
    QFETCH(QString, valueName);
    QFETCH(QString, keyVal);

    std::u16string name = u"SOFTWARE\\Fixture";
    std::u16string value = u16(valueName);
    std::u16string result;
    // Every row must read successfully before its text is compared.
    QVERIFY(KeyValueReader(m_hive).GetKeyValue(static_cast<std::int32_t>(0x80000002), name, value,
                                               result));
    QCOMPARE(QString::fromStdU16String(result), keyVal);
}

// QTEST_APPLESS_MAIN runs the slots without creating an application object.
QTEST_APPLESS_MAIN(tst_KeyValueReader)
#include "tst_keyvaluereader.moc"
