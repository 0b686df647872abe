#include "platform/core/AddressRules.h"
#include "platform/core/TypedAddress.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// What the web view keeps from the engine: addresses it runs as commands, local files that
// would stall a load, on every host the engine reads from this machine and by whatever bytes
// they are named, local files that a page may not have, and what a local page would send.
class AddressRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void localFileKinds_data();
    void localFileKinds();
    void commandsAndNestedSources_data();
    void commandsAndNestedSources();
    void localPagesShowPartsAndReadNothing_data();
    void localPagesShowPartsAndReadNothing();
    void localPagesSendNothing_data();
    void localPagesSendNothing();

private:
    QTemporaryDir m_files;
    QLocalServer m_socket;
};

void AddressRulesTest::initTestCase()
{
    QVERIFY(m_files.isValid());
    QCOMPARE(mkfifo(QFile::encodeName(m_files.filePath("pipe")).constData(), 0600), 0);
    // A name that is not UTF-8: its address carries the byte as "%FF", which the engine
    // decodes to the byte, and a decoding to text to U+FFFD, naming no file.
    QCOMPARE(mkfifo(QFile::encodeName(m_files.path()) + "/pipe\xff", 0600), 0);
    QVERIFY(m_socket.listen(m_files.filePath("socket")));
    QFile page(m_files.filePath("page.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();
    QVERIFY(QFile::link(m_files.filePath("pipe"), m_files.filePath("link-to-pipe")));
}

void AddressRulesTest::cleanupTestCase()
{
    // The folder's removal goes by names as text, which cannot name this one.
    QCOMPARE(unlink(QFile::encodeName(m_files.path()) + "/pipe\xff"), 0);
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
    for (const auto &file : files) {
        for (const char *host : hosts) {
            const QString address = QStringLiteral("file://%1%2").arg(host, file.path);
            QTest::addRow("%s on '%s'", file.name, host) << QUrl(address) << file.refused;
        }
    }
    const QString folder = QUrl::fromLocalFile(m_files.path()).toString(QUrl::FullyEncoded);
    QTest::newRow("named pipe named in broken UTF-8")
        << QUrl(folder + "/pipe%FF", QUrl::StrictMode) << true;
    QTest::newRow("named pipe named in broken UTF-8 on 'localhost'")
        << QUrl(QString(folder).replace("file://", "file://localhost") + "/pipe%FF") << true;
    QTest::newRow("named pipe behind dot segments")
        << QUrl(folder + "/no-such-folder/../pipe") << true;
    QTest::newRow("a file named like the pipe in text") << QUrl(folder + "/pipe%EF%BF%BD") << false;
    QTest::newRow("web address of the pipe's path")
        << QUrl("http://127.0.0.1" + m_files.filePath("pipe")) << false;
}

void AddressRulesTest::localFileKinds()
{
    QFETCH(QUrl, url);
    QFETCH(bool, refused);
    QVERIFY2(url.isValid(), qPrintable(url.errorString()));
    QCOMPARE(AddressRules::refusesLocalFile(url), refused);
}

void AddressRulesTest::commandsAndNestedSources_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");

    const auto sourceOf = [](const QString &address, int nesting) {
        return QStringLiteral("view-source:").repeated(nesting) + address;
    };
    const int deepest = AddressRules::maxSourceNesting;
    QTest::newRow("page") << "http://127.0.0.1/" << false;
    QTest::newRow("engine command") << "chrome://kill" << true;
    QTest::newRow("script") << "javascript:while(1){}" << true;
    QTest::newRow("source of a page") << sourceOf("http://127.0.0.1/", 1) << false;
    QTest::newRow("source of an engine command") << sourceOf("chrome://kill", 1) << true;
    QTest::newRow("deepest source of a page") << sourceOf("http://127.0.0.1/", deepest) << false;
    QTest::newRow("deepest source of a script") << sourceOf("javascript:1", deepest) << true;
    QTest::newRow("source nested too deep") << sourceOf("http://127.0.0.1/", deepest + 1) << true;
    QTest::newRow("sources up to the box's limit")
        << sourceOf("http://127.0.0.1/", TypedAddress::maxLength / 12 - 2) << true;
}

void AddressRulesTest::commandsAndNestedSources()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QCOMPARE(AddressRules::refusesLoad(TypedAddress::toUrl(typed)), refused);
}

void AddressRulesTest::localPagesShowPartsAndReadNothing_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<int>("use");
    QTest::addColumn<QUrl>("page");
    QTest::addColumn<bool>("refused");

    // A manual's page whose parts lie in a folder beside its own, and a saved page with its
    // "<name>_files" folder.
    QDir files(m_files.path());
    for (const char *folder : {"manual/library", "manual/_static", "saved/page_files"})
        QVERIFY(files.mkpath(folder));
    const auto local = [&](const char *name) { return QUrl::fromLocalFile(files.filePath(name)); };
    const QUrl page = local("manual/library/page.html");
    const int asPage = int(AddressRules::LocalFileUse::Page);
    const int asPart = int(AddressRules::LocalFileUse::Part);
    const int asContent = int(AddressRules::LocalFileUse::Content);

    QTest::newRow("page") << local("saved/page.html") << asPage << page << false;
    QTest::newRow("part beside") << local("manual/library/part.png") << asPart << page << false;
    QTest::newRow("part in a folder beside the page's")
        << local("manual/_static/part.css") << asPart << page << false;
    QTest::newRow("part up and out")
        << QUrl("file://" + files.filePath("manual/library") + "/../../saved/page_files/p.png")
        << asPart << page << false;
    QTest::newRow("part elsewhere on the disk")
        << QUrl("file:///usr/share/javascript/jquery/jquery.js") << asPart << page << false;
    QTest::newRow("part on a loopback host")
        << QUrl("file://localhost" + files.filePath("manual/_static/part.css")) << asPart << page
        << false;
    QTest::newRow("content beside")
        << local("manual/library/part.png") << asContent << page << true;
    QTest::newRow("content elsewhere") << QUrl("file:///etc/passwd") << asContent << page << true;
    QTest::newRow("part for a web page")
        << local("manual/_static/part.css") << asPart << QUrl("http://127.0.0.1/") << true;
    QTest::newRow("part for a built-in page")
        << local("manual/_static/part.css") << asPart << QUrl("qrc:/pages/home.html") << true;
    QTest::newRow("page for a web page")
        << local("saved/page.html") << asPage << QUrl("http://127.0.0.1/") << false;
    QTest::newRow("web part for a local page")
        << QUrl("http://127.0.0.1/part.png") << asPart << page << false;
}

void AddressRulesTest::localPagesShowPartsAndReadNothing()
{
    QFETCH(QUrl, url);
    QFETCH(int, use);
    QFETCH(QUrl, page);
    QFETCH(bool, refused);
    QCOMPARE(AddressRules::refusesLocalFileFor(url, AddressRules::LocalFileUse(use), page),
             refused);
}

void AddressRulesTest::localPagesSendNothing_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("nextPage");
    QTest::addColumn<QUrl>("page");
    QTest::addColumn<QUrl>("requester");
    QTest::addColumn<bool>("refused");

    const QUrl local = QUrl::fromLocalFile(m_files.filePath("page.html"));
    const QUrl web("http://127.0.0.1:8000/page.html");
    const QUrl other("http://127.0.0.1:9000/");
    const QUrl socket("ws://127.0.0.1:9000/");

    QTest::newRow("web part") << other << false << local << QUrl("file:///") << true;
    QTest::newRow("secure web part")
        << QUrl("https://127.0.0.1/") << false << local << QUrl("file:///") << true;
    QTest::newRow("WebSocket") << socket << false << local << local << true;
    QTest::newRow("secure WebSocket")
        << QUrl("wss://127.0.0.1:9000/") << false << local << local << true;
    QTest::newRow("file transfer") << QUrl("ftp://127.0.0.1/") << false << local << local << true;
    // While the person's next page loads, the window names it, and the local page still runs.
    QTest::newRow("WebSocket while a web page loads") << socket << false << web << local << true;
    QTest::newRow("WebSocket of a frame") << socket << false << local << QUrl() << true;
    QTest::newRow("next page on the web") << other << true << local << QUrl("file:///") << false;
    QTest::newRow("local part") << local << false << local << QUrl("file:///") << false;
    QTest::newRow("data part") << QUrl("data:image/png;base64,AAAA") << false << local << local
                               << false;
    QTest::newRow("blob part") << QUrl("blob:file:///0b5f3a2e") << false << local << local << false;
    QTest::newRow("about:blank frame") << QUrl("about:blank") << false << local << local << false;
    QTest::newRow("WebSocket of a web page") << socket << false << web << web << false;
    QTest::newRow("web part of a web page") << other << false << web << web << false;
    QTest::newRow("web part of the built-in search page")
        << other << false << QUrl("qrc:/pages/search.html") << QUrl("qrc:") << false;
}

void AddressRulesTest::localPagesSendNothing()
{
    QFETCH(QUrl, url);
    QFETCH(bool, nextPage);
    QFETCH(QUrl, page);
    QFETCH(QUrl, requester);
    QFETCH(bool, refused);
    QCOMPARE(AddressRules::refusesFromLocalPage(url, nextPage, page, requester), refused);
}

QTEST_GUILESS_MAIN(AddressRulesTest)
#include "tst_addressrules.moc"
