/*
 * Runs SysInfoLauncher::StartSysInfo once per row, over a hive parsed from export text and fakes
 * that record each call. A row gives the registry text, the files that exist, the programs that
 * can start and whether the file lookup fails. It then gives the exact keys opened, files asked,
 * starts tried and whether the unavailable message showed. RecordingRegistry wraps the hive, so
 * the order of openings and whether each was closed can be checked.
 */
#include "about/SysInfoLauncher.h"
#include "tests/about/FakeSystemServices.h"
#include "tests/support/RecordingRegistry.h"
#include "tests/support/TestHive.h"

#include <QTest>

// The system information launcher's paths, over a fixture hive and stand-in services.
class tst_SysInfoLauncher : public QObject
{
    Q_OBJECT

private slots:
    void startOrMessage_data();
    void startOrMessage();
};

namespace {

const QString pathKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString directoryKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");

// Builds the export lines for the PATH value under the first key; data is in export syntax, either
// a quoted string or a hex form.
QString pathValue(const QString &data)
{
    return QStringLiteral("[HKEY_LOCAL_MACHINE\\%1]\n\"PATH\"=%2\n").arg(pathKey, data);
}

// Builds the MSINFO value under the second key, which holds a folder.
QString directoryValue(const QString &data)
{
    return QStringLiteral("[HKEY_LOCAL_MACHINE\\%1]\n\"MSINFO\"=%2\n").arg(directoryKey, data);
}

} // namespace

void tst_SysInfoLauncher::startOrMessage_data()
{
    QTest::addColumn<QString>("hive");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("programs");
    QTest::addColumn<bool>("lookupFails");
    QTest::addColumn<QStringList>("keysOpened");
    QTest::addColumn<QStringList>("filesAsked");
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<bool>("message");

    const QString tool = QStringLiteral("C:\\Tools\\MSINFO32.EXE");
    // With export escapes, the value reads back as C:\Tools, and joining \MSINFO32.EXE to it gives
    // tool.
    const QString toolDirectory = directoryValue(QStringLiteral("\"C:\\\\Tools\""));
    const QStringList none;

    // A first value that names a program is started at once: the second key is never opened and no
    // file is looked up.
    QTest::newRow("first value names a program")
        << pathValue(QStringLiteral("\"/usr/bin/hardinfo\"")) + toolDirectory << none
        << QStringList{"/usr/bin/hardinfo"} << false << QStringList{pathKey} << none
        << QStringList{"/usr/bin/hardinfo"} << false;
    // A first value that exists decides alone. Its start is tried although the fake does not know
    // the path, the second key is not consulted, and the message shows.
    QTest::newRow("first value names a missing file")
        << pathValue(QStringLiteral("\"/opt/no such tool\"")) + toolDirectory << QStringList{tool}
        << QStringList{tool} << false << QStringList{pathKey} << none
        << QStringList{"/opt/no such tool"} << true;
    QTest::newRow("directory from the second value")
        << toolDirectory << QStringList{tool} << QStringList{tool} << false
        << QStringList{pathKey, directoryKey} << QStringList{tool} << QStringList{tool} << false;
    QTest::newRow("directory ending in a backslash")
        << directoryValue(QStringLiteral("\"C:\\\\Tools\\\\\""))
        << QStringList{"C:\\Tools\\\\MSINFO32.EXE"} << QStringList{"C:\\Tools\\\\MSINFO32.EXE"}
        << false << QStringList{pathKey, directoryKey} << QStringList{"C:\\Tools\\\\MSINFO32.EXE"}
        << QStringList{"C:\\Tools\\\\MSINFO32.EXE"} << false;
    // A key without the PATH value falls through to the folder, the same as a missing key.
    QTest::newRow("first value missing, key there")
        << QStringLiteral("[HKEY_LOCAL_MACHINE\\%1]\n\"Other\"=\"x\"\n").arg(pathKey) +
               toolDirectory
        << QStringList{tool} << QStringList{tool} << false << QStringList{pathKey, directoryKey}
        << QStringList{tool} << QStringList{tool} << false;
    QTest::newRow("both missing") << QString() << none << none << false
                                  << QStringList{pathKey, directoryKey} << none << none << true;
    // The lookup is asked for tool but finds nothing, so nothing starts and the message shows.
    QTest::newRow("directory without the tool")
        << toolDirectory << none << QStringList{tool} << false << QStringList{pathKey, directoryKey}
        << QStringList{tool} << none << true;
    // The reader leaves an expandable value's text alone, so the path stays empty.
    QTest::newRow("expandable first value")
        << pathValue(QStringLiteral("hex(2):2f,00,62,00,00,00")) + toolDirectory
        << QStringList{tool} << QStringList{tool} << false << QStringList{pathKey} << none
        << QStringList{QString()} << true;
    // Empty text in the first value counts as no path. No start is tried, and the second key is
    // still not opened.
    QTest::newRow("first value without data")
        << pathValue(QStringLiteral("hex(1):")) + toolDirectory << QStringList{tool}
        << QStringList{tool} << false << QStringList{pathKey} << none << none << true;
    // An empty folder value is dropped before any lookup.
    QTest::newRow("second value without data")
        << directoryValue(QStringLiteral("hex:")) << QStringList{tool} << QStringList{tool} << false
        << QStringList{pathKey, directoryKey} << none << none << true;
    // A lookup that reports failure is handled like a missing file: no start and the message.
    QTest::newRow("file lookup fails")
        << toolDirectory << QStringList{tool} << QStringList{tool} << true
        << QStringList{pathKey, directoryKey} << QStringList{tool} << none << true;
}

void tst_SysInfoLauncher::startOrMessage()
{
    QFETCH(QString, hive);
    QFETCH(QStringList, files);
    QFETCH(QStringList, programs);
    QFETCH(bool, lookupFails);
    QFETCH(QStringList, keysOpened);
    QFETCH(QStringList, filesAsked);
    QFETCH(QStringList, started);
    QFETCH(bool, message);

    // The export header is put before every row; in the both-missing row the hive has only the
    // header and no keys.
    PortableHive fixture =
        hiveFromExport("Windows Registry Editor Version 5.00\n" + hive.toStdString());
    RecordingRegistry registry(fixture);
    FakeFileLookup fileLookup;
    fileLookup.files = QSet<QString>(files.begin(), files.end());
    fileLookup.failing = lookupFails;
    FakeProgramStart programStart;
    programStart.programs = QSet<QString>(programs.begin(), programs.end());
    FakeMessageBox messageBox;

    // One call per row; the outcome is read back only from what the fakes recorded.
    SysInfoLauncher(registry, fileLookup, programStart, messageBox).StartSysInfo();

    QStringList opened;
    for (const RecordingRegistry::Opening &opening : registry.openings)
        opened.append(QString::fromStdString(opening.subKey));
    QCOMPARE(opened, keysOpened);
    // Every key opened must be closed, whichever path the launcher took.
    QVERIFY(registry.allClosed());
    QCOMPARE(fileLookup.asked, filesAsked);
    // Each lookup must pass 0 as its second argument, each start 1 and each message 0, once per
    // call made.
    QCOMPARE(fileLookup.filters, QList<int>(filesAsked.size(), 0));
    QCOMPARE(programStart.started, started);
    QCOMPARE(programStart.styles, QList<int>(started.size(), 1));
    const QStringList expectedMessages =
        message ? QStringList{"System Information Is Unavailable At This Time"} : QStringList();
    QCOMPARE(messageBox.shown, expectedMessages);
    QCOMPARE(messageBox.buttonSets, QList<int>(expectedMessages.size(), 0));
}

QTEST_APPLESS_MAIN(tst_SysInfoLauncher)
#include "tst_sysinfolauncher.moc"
