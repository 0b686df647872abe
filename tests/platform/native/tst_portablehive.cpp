/*
 * Exercises a PortableHive built from a small registry export: opening keys by path and rights,
 * opening below an open handle, closing handles and using them after closing, and reading the two
 * text values of the deepest key into buffers that are roomy, exact or too small. init rebuilds
 * m_hive from the fixture before every test function and every data row, so what one row opens or
 * closes never reaches the next. openInner supplies the handle that the query tests read through.
 */
#include "tests/support/TestHive.h"

#include <QTest>

// The portable hive's routines where the registry cases do not reach: paths, rights, handles
// and the edges of the buffer. Each answer is the one Wine's advapi32 gives, except for write
// rights, which a read-only hive refuses.
class tst_PortableHive : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void openKey_data();
    void openKey();
    void openBelowAnOpenedKey();
    void handles();
    void queryEdges_data();
    void queryEdges();
    void sizeOnlyQuery();
    void reservedMustBeNull();

private:
    // Leaves the handle at 0 if the open fails, so a query through it then fails too.
    Registry::Key openInner();

    // Replaced by init before each row, so every row starts from the fixture alone.
    PortableHive m_hive;
};

namespace {

// "abc" is hex(1) text in UTF-16LE without a trailing NUL, three characters in six bytes; "abc0"
// is quoted text, stored with its NUL. The second key exists only under HKEY_CURRENT_USER, so a
// lookup under LocalMachine must miss it.
const char fixture[] = "Windows Registry Editor Version 5.00\n"
                       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture\\Inner]\n"
                       "\"abc\"=hex(1):41,00,42,00,43,00\n"
                       "\"abc0\"=\"ABC\"\n"
                       "[HKEY_CURRENT_USER\\Software\\Only Here]\n";

} // namespace

void tst_PortableHive::init()
{
    m_hive = hiveFromExport(fixture);
}

Registry::Key tst_PortableHive::openInner()
{
    Registry::Key opened = 0;
    m_hive.openKey(Registry::LocalMachine, "SOFTWARE\\Fixture\\Inner", 0, Registry::KeyRead,
                   &opened);
    return opened;
}

void tst_PortableHive::openKey_data()
{
    QTest::addColumn<QByteArray>("subKey");
    QTest::addColumn<uint>("access");
    QTest::addColumn<int>("status");

    const uint read = Registry::KeyRead;
    QTest::newRow("key") << QByteArray("SOFTWARE\\Fixture\\Inner") << read << Registry::Success;
    QTest::newRow("key above a key") << QByteArray("SOFTWARE") << read << Registry::Success;
    // An empty subkey opens the root itself and hands out a handle that has to be closed like any
    // other.
    QTest::newRow("the root itself") << QByteArray() << read << Registry::Success;
    // Empty parts of a path are skipped, so this names the same key as the first row.
    QTest::newRow("doubled and trailing backslashes")
        << QByteArray("SOFTWARE\\\\Fixture\\Inner\\") << read << Registry::Success;
    // A leading backslash is not skipped like the empty parts in the middle; the whole path is
    // refused.
    QTest::newRow("leading backslash") << QByteArray("\\SOFTWARE") << read << Registry::BadPathname;
    QTest::newRow("missing key") << QByteArray("SOFTWARE\\Nothing") << read
                                 << Registry::FileNotFound;
    QTest::newRow("key under another root")
        << QByteArray("Software\\Only Here") << read << Registry::FileNotFound;
    // On a key that exists, asking for more than reading is refused, because this hive is
    // read-only.
    QTest::newRow("asking to write as well")
        << QByteArray("SOFTWARE\\Fixture") << 0x2003Fu << Registry::AccessDenied;
    QTest::newRow("asking for everything")
        << QByteArray("SOFTWARE\\Fixture") << 0xF003Fu << Registry::AccessDenied;
    // The missing key is reported before the rights are checked, so FileNotFound wins over
    // AccessDenied.
    QTest::newRow("missing key, asking to write")
        << QByteArray("SOFTWARE\\Nothing") << 0x2003Fu << Registry::FileNotFound;
}

void tst_PortableHive::openKey()
{
    QFETCH(QByteArray, subKey);
    QFETCH(uint, access);
    QFETCH(int, status);

    Registry::Key opened = 0;
    QCOMPARE(m_hive.openKey(Registry::LocalMachine, subKey.constData(), 0, access, &opened),
             status);
    // Only a successful open hands out a handle, and closing it must succeed while it is still
    // open.
    if (status == Registry::Success)
        QCOMPARE(m_hive.closeKey(opened), Registry::Success);
}

void tst_PortableHive::openBelowAnOpenedKey()
{
    Registry::Key software = 0;
    Registry::Key inner = 0;
    // Lookup ignores case: "software" and then "FIXTURE\\inner", opened relative to the first
    // handle, reach SOFTWARE\\Fixture\\Inner.
    QCOMPARE(m_hive.openKey(Registry::LocalMachine, "software", 0, Registry::KeyRead, &software),
             Registry::Success);
    QCOMPARE(m_hive.openKey(software, "FIXTURE\\inner", 0, Registry::KeyRead, &inner),
             Registry::Success);
    std::uint32_t size = 0;
    // With a null buffer only the size comes back: the six UTF-16 bytes of "abc" are reported as
    // three ANSI bytes, with no NUL added.
    QCOMPARE(m_hive.queryValue(inner, "abc", nullptr, nullptr, nullptr, &size), Registry::Success);
    QCOMPARE(size, 3u);
}

void tst_PortableHive::handles()
{
    Registry::Key opened = 0;
    QCOMPARE(m_hive.openKey(Registry::LocalMachine, "SOFTWARE", 0, Registry::KeyRead, &opened),
             Registry::Success);
    QCOMPARE(m_hive.closeKey(opened), Registry::Success);
    // A handle that is already closed is rejected, both for closing again and for the query and
    // open below.
    QCOMPARE(m_hive.closeKey(opened), Registry::InvalidHandle);
    std::uint32_t size = 0;
    QCOMPARE(m_hive.queryValue(opened, "abc", nullptr, nullptr, nullptr, &size),
             Registry::InvalidHandle);
    QCOMPARE(m_hive.openKey(opened, "Fixture", 0, Registry::KeyRead, &opened),
             Registry::InvalidHandle);
    // A root value the hive does not know counts as an invalid handle.
    QCOMPARE(m_hive.openKey(Registry::rootKey(0x80000009), "", 0, Registry::KeyRead, &opened),
             Registry::InvalidHandle);
    // The predefined roots are never really closed.
    QCOMPARE(m_hive.closeKey(Registry::LocalMachine), Registry::Success);
    QCOMPARE(m_hive.closeKey(Registry::LocalMachine), Registry::Success);
}

void tst_PortableHive::queryEdges_data()
{
    QTest::addColumn<QByteArray>("valueName");
    QTest::addColumn<uint>("capacity");
    QTest::addColumn<int>("status");
    QTest::addColumn<uint>("size");
    QTest::addColumn<QByteArray>("buffer");

    // The buffer starts as five bytes of '#'.
    QTest::newRow("text without its NUL, room for one")
        << QByteArray("abc") << 4u << Registry::Success << 3u << QByteArray("ABC\0#", 5);
    // Three bytes fill the capacity exactly, so no NUL is written and the last two '#' stay; with
    // a capacity of 4 (previous row) the spare byte got a NUL.
    QTest::newRow("text without its NUL, exact fit")
        << QByteArray("abc") << 3u << Registry::Success << 3u << QByteArray("ABC##");
    // One byte short gives MoreData, reports the 3 bytes needed and writes nothing at all, not
    // even a partial copy.
    QTest::newRow("text without its NUL, one short")
        << QByteArray("abc") << 2u << Registry::MoreData << 3u << QByteArray("#####");
    // "abc0" carries its own NUL, so it needs 4 bytes and fits exactly in 4.
    QTest::newRow("text with its NUL, exact fit")
        << QByteArray("abc0") << 4u << Registry::Success << 4u << QByteArray("ABC\0#", 5);
    QTest::newRow("text with its NUL, one short")
        << QByteArray("abc0") << 3u << Registry::MoreData << 4u << QByteArray("#####");
    // A capacity of 0 with a real buffer still reports the full 4 bytes needed.
    QTest::newRow("no room at all")
        << QByteArray("abc0") << 0u << Registry::MoreData << 4u << QByteArray("#####");
}

void tst_PortableHive::queryEdges()
{
    QFETCH(QByteArray, valueName);
    QFETCH(uint, capacity);
    QFETCH(int, status);
    QFETCH(uint, size);
    QFETCH(QByteArray, buffer);

    // Five bytes, one more than any capacity here, so a write past the capacity would show in the
    // comparison.
    QByteArray data(5, '#');
    // Goes in as the buffer's capacity and comes back as the bytes written or, on MoreData, the
    // bytes needed.
    std::uint32_t dataSize = capacity;
    std::uint32_t type = 0;
    QCOMPARE(m_hive.queryValue(openInner(), valueName.constData(), nullptr, &type,
                               reinterpret_cast<unsigned char *>(data.data()), &dataSize),
             status);
    QCOMPARE(dataSize, size);
    QCOMPARE(data, buffer);
    // The type is filled in on MoreData as well as on Success.
    QCOMPARE(type, Registry::TypeText);
}

void tst_PortableHive::sizeOnlyQuery()
{
    std::uint32_t size = 0;
    std::uint32_t type = 0;
    // A null buffer with a size pointer asks for the size only: 4, counting the stored NUL.
    QCOMPARE(m_hive.queryValue(openInner(), "abc0", nullptr, &type, nullptr, &size),
             Registry::Success);
    QCOMPARE(size, 4u);
    QCOMPARE(type, Registry::TypeText);
}

void tst_PortableHive::reservedMustBeNull()
{
    std::uint32_t reserved = 0;
    std::uint32_t size = 0;
    // A non-null reserved pointer is refused even though it points at 0.
    QCOMPARE(m_hive.queryValue(openInner(), "abc0", &reserved, nullptr, nullptr, &size),
             Registry::InvalidParameter);
}

QTEST_APPLESS_MAIN(tst_PortableHive)
#include "tst_portablehive.moc"
