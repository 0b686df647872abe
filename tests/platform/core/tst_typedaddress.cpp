#include "platform/core/TypedAddress.h"

#include <QTemporaryFile>
#include <QtTest>

// What the web view opens for a typed text.
class TypedAddressTest : public QObject
{
    Q_OBJECT

private slots:
    void toUrl_data();
    void toUrl();
    void existingFilePathOpensTheFile();
    void missingFilePathIsSearched();
};

void TypedAddressTest::toUrl_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("url");

    const QString search = QStringLiteral("https://duckduckgo.com/?q=");
    // With a scheme: as it is.
    QTest::newRow("http") << "http://example.com/a?b=1"
                          << "http://example.com/a?b=1";
    QTest::newRow("https") << "https://example.com"
                           << "https://example.com";
    QTest::newRow("file") << "file:///etc/hostname"
                          << "file:///etc/hostname";
    QTest::newRow("about") << "about:blank"
                           << "about:blank";
    QTest::newRow("data") << "data:text/html,<title>x</title>"
                          << "data:text/html,<title>x</title>";
    QTest::newRow("unknown scheme with //") << "gopher://host/"
                                            << "gopher://host/";
    QTest::newRow("mailto, no //") << "mailto:ann@example.com"
                                   << "mailto:ann@example.com";
    QTest::newRow("mailto in capitals") << "MAILTO:ann@example.com"
                                        << "mailto:ann@example.com";
    QTest::newRow("unknown scheme, no //") << "gopher:host" << search + "gopher%3Ahost";
    QTest::newRow("engine's own scheme, no //") << "devtools:x" << search + "devtools%3Ax";
    // Beginning with a scheme the engine loads: an address even with blanks, which are escaped.
    QTest::newRow("pasted address, blanks in its query")
        << "https://example.com/search?q=two words&x=a b"
        << "https://example.com/search?q=two%20words&x=a%20b";
    QTest::newRow("http, blank in its path") << "http://example.com/a b"
                                             << "http://example.com/a%20b";
    QTest::newRow("pasted address broken over lines") << "http://example.com/a\r\nb c\td"
                                                      << "http://example.com/ab%20cd";
    QTest::newRow("scheme in capitals") << "HTTPS://example.com/a b"
                                        << "https://example.com/a%20b";
    QTest::newRow("file address with blanks") << "file:///tmp/my page.html"
                                              << "file:///tmp/my%20page.html";
    QTest::newRow("ftp with blanks") << "ftp://example.com/a b.txt"
                                     << "ftp://example.com/a%20b.txt";
    QTest::newRow("data with blanks") << "data:text/html,<title>two words</title>"
                                      << "data:text/html,<title>two%20words</title>";
    QTest::newRow("about with blanks") << "about:blank x"
                                       << "about:blank%20x";
    QTest::newRow("view-source with blanks") << "view-source:http://example.com/a b"
                                             << "view-source:http://example.com/a%20b";
    QTest::newRow("the program's own pages") << "qrc:/pages/home.html?a b"
                                             << "qrc:/pages/home.html?a%20b";
    // Other text with blanks stays a search, scheme-like or not.
    QTest::newRow("site: words") << "site:example.com words"
                                 << search + "site%3Aexample.com%20words";
    QTest::newRow("other scheme with blanks")
        << "gopher://host/a b" << search + "gopher%3A%2F%2Fhost%2Fa%20b";
    QTest::newRow("websocket with blanks")
        << "ws://example.com/a b" << search + "ws%3A%2F%2Fexample.com%2Fa%20b";
    QTest::newRow("mailto with blanks")
        << "mailto:ann@example.com hello" << search + "mailto%3Aann%40example.com%20hello";
    QTest::newRow("blank before the colon") << "http :x" << search + "http%20%3Ax";
    // Host-like: a web address.
    QTest::newRow("domain") << "example.com"
                            << "http://example.com";
    QTest::newRow("blank in a path") << "example.com/a b" << search + "example.com%2Fa%20b";
    QTest::newRow("subdomain and path") << "www.example.org/x"
                                        << "http://www.example.org/x";
    QTest::newRow("localhost") << "localhost"
                               << "http://localhost";
    QTest::newRow("localhost with port") << "localhost:8080"
                                         << "http://localhost:8080";
    QTest::newRow("domain with port") << "example.com:8080/x"
                                      << "http://example.com:8080/x";
    QTest::newRow("IPv4 with port") << "127.0.0.1:8000/x"
                                    << "http://127.0.0.1:8000/x";
    QTest::newRow("IPv6") << "[::1]"
                          << "http://[::1]";
    QTest::newRow("IPv6 with port") << "[::1]:8080/x"
                                    << "http://[::1]:8080/x";
    QTest::newRow("IPv6 as a user name")
        << "[::1]@example.com" << search + "%5B%3A%3A1%5D%40example.com";
    QTest::newRow("IPv6 zone hiding a user name")
        << "[::%@[::1]" << search + "%5B%3A%3A%25%40%5B%3A%3A1%5D";
    QTest::newRow("international domain") << "bücher.example"
                                          << "http://bücher.example";
    QTest::newRow("surrounding blanks") << "  example.com  "
                                        << "http://example.com";
    // No address: a query to the search service.
    QTest::newRow("untouched default") << "Pavlon " << search + "Pavlon";
    QTest::newRow("words") << "pavlon web browser" << search + "pavlon%20web%20browser";
    QTest::newRow("single word") << "weather" << search + "weather";
    QTest::newRow("number") << "1337" << search + "1337";
    QTest::newRow("hex number") << "0xDEAD" << search + "0xDEAD";
    QTest::newRow("version number") << "1.2" << search + "1.2";
    QTest::newRow("IPv4") << "10.0.0.1"
                          << "http://10.0.0.1";
    QTest::newRow("not an IPv4") << "300.1.1.1" << search + "300.1.1.1";
    QTest::newRow("query characters") << "a&b=c#d" << search + "a%26b%3Dc%23d";
    QTest::newRow("port out of range") << "localhost:99999" << search + "localhost%3A99999";
    // Long texts of the shapes that make a host pattern backtrack, at the box's limit.
    const QString lastLabel(TypedAddress::maxLength - 3, QLatin1Char('a'));
    QTest::newRow("long last label, then '!'")
        << "a." + lastLabel + "!" << search + "a." + lastLabel + "%21";
    const QString labels = QStringLiteral("a.").repeated(TypedAddress::maxLength / 2 - 1);
    QTest::newRow("many labels, digits last") << labels + "1" << search + labels + "1";
    // Nothing at all: a blank page.
    QTest::newRow("empty") << ""
                           << "about:blank";
    QTest::newRow("blanks only") << "   "
                                 << "about:blank";
}

void TypedAddressTest::toUrl()
{
    QFETCH(QString, typed);
    QFETCH(QString, url);
    QCOMPARE(TypedAddress::toUrl(typed), QUrl(url));
}

void TypedAddressTest::existingFilePathOpensTheFile()
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/pavlon page XXXXXX.html"));
    QVERIFY(file.open());
    QCOMPARE(TypedAddress::toUrl(file.fileName()), QUrl::fromLocalFile(file.fileName()));
}

void TypedAddressTest::missingFilePathIsSearched()
{
    const QUrl url = TypedAddress::toUrl(QStringLiteral("/no/such/pavlon/file"));
    QCOMPARE(url.host(), QStringLiteral("duckduckgo.com"));
}

QTEST_APPLESS_MAIN(TypedAddressTest)
#include "tst_typedaddress.moc"
