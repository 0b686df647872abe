/*
 * Checks the three refusals AddressRules makes, using real files of each kind made in a temporary
 * folder. initTestCase must run first, because it makes the pipe, socket, empty page and link that
 * localFileKinds_data names by path. Each data function builds its rows, and the matching test
 * function fetches one row and compares a single AddressRules answer with the expected refusal.
 * Typed addresses go through TypedAddress::toUrl first, as they would from the address box.
 */
#include "AddressRules.h"
#include "TypedAddress.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// What the web view keeps from the engine: addresses it runs as commands, local files that
// would stall a load, on every host the engine reads from this machine, and local files that a
// page may not have.
class AddressRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void localFileKinds_data();
    void localFileKinds();
    void commandsAndNestedSources_data();
    void commandsAndNestedSources();
    void localPagesStayToThemselves_data();
    void localPagesStayToThemselves();

private:
    // Removed with all it holds when the test object is destroyed, after every test has run.
    QTemporaryDir m_files;
    // Keeps listening for the whole run, so the socket file it made stays on disk while its rows
    // are checked.
    QLocalServer m_socket;
};

void AddressRulesTest::initTestCase()
{
    QVERIFY(m_files.isValid());
    // Mode 0600 makes the pipe this user's only, and mkfifo answers 0 on success.
    QCOMPARE(mkfifo(QFile::encodeName(m_files.filePath("pipe")).constData(), 0600), 0);
    QVERIFY(m_socket.listen(m_files.filePath("socket")));
    QFile page(m_files.filePath("page.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();
    // A symbolic link, so the rule must follow a link to the file it leads to rather than judge
    // the link itself.
    QVERIFY(QFile::link(m_files.filePath("pipe"), m_files.filePath("link-to-pipe")));
}

void AddressRulesTest::localFileKinds_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("refused");

    const struct
    {
        const char *name;
        QString path;
        bool refused;
    } files[] = {
        {"named pipe", m_files.filePath("pipe"), true},
        {"link to a named pipe", m_files.filePath("link-to-pipe"), true},
        {"socket", m_files.filePath("socket"), true},
        {"device", QStringLiteral("/dev/zero"), true},
        {"regular file", m_files.filePath("page.html"), false},
        {"folder", m_files.path(), false},
        {"missing file", m_files.filePath("nothing"), false},
    };
    // The engine reads the first seven from this machine; the last two are no loopback
    // names to it, and their answer must not depend on that.
    const char *hosts[] = {"",
                           "localhost",
                           "LOCALHOST",
                           "localhost.",
                           "127.0.0.1",
                           "127.255.0.9",
                           "[::1]",
                           "name.localhost",
                           "127.1",
                           "[::ffff:127.0.0.1]",
                           "elsewhere.example"};
    // Each file is paired with each of the 11 hosts and keeps its own expected answer on all of
    // them, so 7 files by 11 hosts give 77 rows.
    for (const auto &file : files) {
        for (const char *host : hosts) {
            const QString address = QStringLiteral("file://%1%2").arg(host, file.path);
            QTest::addRow("%s on '%s'", file.name, host) << QUrl(address) << file.refused;
        }
    }
    // The same path under http is no local file, so it is not refused.
    QTest::newRow("web address of the pipe's path")
        << QUrl("http://127.0.0.1" + m_files.filePath("pipe")) << false;
}

void AddressRulesTest::localFileKinds()
{
    QFETCH(QUrl, url);
    QFETCH(bool, refused);
    // Guards against an address that does not parse, so a bad URL cannot pass for a refusal
    // answer.
    QVERIFY2(url.isValid(), qPrintable(url.errorString()));
    QCOMPARE(AddressRules::refusesLocalFile(url), refused);
}

void AddressRulesTest::commandsAndNestedSources_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");

    // Wraps the address in view-source: as many times as nesting says; nesting 2 gives
    // view-source:view-source: followed by the address.
    const auto sourceOf = [](const QString &address, int nesting) {
        return QStringLiteral("view-source:").repeated(nesting) + address;
    };
    // Rows probe both sides of this limit: at the limit a page is allowed, and one level deeper it
    // is refused.
    const int deepest = AddressRules::maxSourceNesting;
    QTest::newRow("page") << "http://127.0.0.1/" << false;
    QTest::newRow("engine command") << "chrome://kill" << true;
    QTest::newRow("script") << "javascript:while(1){}" << true;
    QTest::newRow("source of a page") << sourceOf("http://127.0.0.1/", 1) << false;
    QTest::newRow("source of an engine command") << sourceOf("chrome://kill", 1) << true;
    QTest::newRow("deepest source of a page") << sourceOf("http://127.0.0.1/", deepest) << false;
    QTest::newRow("deepest source of a script") << sourceOf("javascript:1", deepest) << true;
    QTest::newRow("source nested too deep") << sourceOf("http://127.0.0.1/", deepest + 1) << true;
    // Each view-source: is 12 characters, so maxLength / 12 - 2 of them leave at least 24
    // characters for the 17 of the address, keeping the typed text within maxLength.
    QTest::newRow("sources up to the box's limit")
        << sourceOf("http://127.0.0.1/", TypedAddress::maxLength / 12 - 2) << true;
}

void AddressRulesTest::commandsAndNestedSources()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    // The text goes through TypedAddress::toUrl first, as if it were typed in the address box.
    QCOMPARE(AddressRules::refusesLoad(TypedAddress::toUrl(typed)), refused);
}

void AddressRulesTest::localPagesStayToThemselves_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<int>("use");
    QTest::addColumn<QUrl>("page");
    QTest::addColumn<bool>("refused");

    // A saved page with a part beside it and parts in its own parts folder; a folder below that
    // is not its parts folder; a folder whose name begins like the page's, and a link beside
    // the page that leads there.
    QDir files(m_files.path());
    for (const char *folder : {"saved/page_files/deeper", "saved/photos", "saved-too"})
        QVERIFY(files.mkpath(folder));
    for (const char *name :
         {"saved/page.html", "saved/part.png", "saved/page_files/part.png",
          "saved/page_files/deeper/part.png", "saved/photos/part.png", "saved-too/part.png"}) {
        QFile file(files.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::link(files.filePath("saved-too/part.png"), files.filePath("saved/link.png")));
    const auto local = [&](const char *name) { return QUrl::fromLocalFile(files.filePath(name)); };
    const QUrl page = local("saved/page.html");
    // The uses travel through an int column and are cast back in localPagesStayToThemselves, so
    // the enum needs no registered metatype.
    const int asPage = int(AddressRules::LocalFileUse::Page);
    const int asPart = int(AddressRules::LocalFileUse::Part);
    const int asContent = int(AddressRules::LocalFileUse::Content);

    // As a page, a file outside the saved page's folders is still allowed.
    QTest::newRow("page") << local("saved-too/part.png") << asPage << page << false;
    QTest::newRow("part beside") << local("saved/part.png") << asPart << page << false;
    QTest::newRow("part in its parts folder")
        << local("saved/page_files/part.png") << asPart << page << false;
    QTest::newRow("part deeper in its parts folder")
        << local("saved/page_files/deeper/part.png") << asPart << page << false;
    QTest::newRow("part in another folder below")
        << local("saved/photos/part.png") << asPart << page << true;
    QTest::newRow("part on a loopback host")
        << QUrl("file://localhost" + files.filePath("saved/part.png")) << asPart << page << false;
    QTest::newRow("content beside") << local("saved/part.png") << asContent << page << true;
    // saved-too begins with saved but is no folder of the page, so a match on the name's start
    // must not admit it.
    QTest::newRow("part in a folder named alike")
        << local("saved-too/part.png") << asPart << page << true;
    // The link lies beside the page but leads into saved-too, so the answer follows where the link
    // leads.
    QTest::newRow("part through a link beside")
        << local("saved/link.png") << asPart << page << true;
    // Built as a string so the path keeps its .. segment, climbing out of saved into saved-too.
    QTest::newRow("part up and out")
        << QUrl("file://" + files.filePath("saved") + "/../saved-too/part.png") << asPart << page
        << true;
    QTest::newRow("missing part") << local("saved/nothing.png") << asPart << page << true;
    // A local part is refused when the page asking for it is not local.
    QTest::newRow("part for a web page")
        << local("saved/part.png") << asPart << QUrl("http://127.0.0.1/") << true;
    QTest::newRow("web part for a local page")
        << QUrl("http://127.0.0.1/part.png") << asPart << page << false;
}

void AddressRulesTest::localPagesStayToThemselves()
{
    QFETCH(QUrl, url);
    QFETCH(int, use);
    QFETCH(QUrl, page);
    QFETCH(bool, refused);
    QCOMPARE(AddressRules::refusesLocalFileFor(url, AddressRules::LocalFileUse(use), page),
             refused);
}

QTEST_GUILESS_MAIN(AddressRulesTest)
#include "tst_addressrules.moc"
