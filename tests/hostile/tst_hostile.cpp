#include "browser/Pavlon.h"
#include "platform/engine/EngineWebView.h"
#include "tests/hostile/CountingProxy.h"
#include "tests/hostile/OfflineEngine.h"
#include "tests/hostile/StallMeter.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/NextDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <memory>
#include <sys/stat.h>

namespace {

// What the engine shows once an address has been sent.
enum class Shows {
    Page,      // the page it loaded, or what the server answered
    ErrorPage, // its own error page for a load that failed
    Kept,      // nothing new: no load ran, and the page shown before stays
};

// The event loop must never go this long without answering.
constexpr qint64 stallBoundMs = 1000;

QString megabyteOf(QChar c)
{
    return QString(1 << 20, c);
}

} // namespace

Q_DECLARE_METATYPE(Shows)

// Addresses that other browsers' bug trackers show hanging or crashing them, typed into the real
// window over the real engine. Whatever is typed, the program stays up and answers, the
// engine shows a page or its error page, and the busy watch ends with the caption set.
// Everything that is not loopback goes to a proxy on 127.0.0.1 that forwards nothing.
class HostileAddressTest : public QObject
{
    Q_OBJECT

public:
    explicit HostileAddressTest(CountingProxy *proxy)
        : m_proxy(proxy)
    {}

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void enterHostileAddress_data();
    void enterHostileAddress();
    void outsideAddressesOnlyReachTheProxy_data();
    void outsideAddressesOnlyReachTheProxy();
    void loopbackBypassesTheProxy();

private:
    void showBasePage();
    // Types the text into the address box and presses Enter from the event loop, so that
    // the stall meter sees the handler's own time too. Returns the longest stall seen until
    // the busy watch has ended and the page has answered.
    qint64 enter(const QString &text);
    bool pageAnswers();
    bool watching() const { return m_window->findChild<QTimer *>("timTimer")->isActive(); }
    QString locationName() const
    {
        return m_window->findChild<WebView *>("brwWebBrowser")->LocationName();
    }

    CountingProxy *m_proxy;
    LoopbackServer m_server;
    QTemporaryDir m_files;
    NextDialog m_dismisser;
    std::unique_ptr<Pavlon> m_window;
    QWebEngineView *m_view = nullptr;
    QList<QWebEngineLoadingInfo> m_loads;
    int m_terminations = 0;
    QElapsedTimer m_sinceInit;
    int m_typed = 0;
    qint64 m_longestStallMs = 0;
};

void HostileAddressTest::initTestCase()
{
    QVERIFY(m_server.isListening());
    QVERIFY(m_proxy->isListening());
    m_server.addTitledPage("/base", "Base", "<p>the page before</p>");
    QVERIFY(m_files.isValid());
    // A named pipe: opening it waits for a writer that never comes.
    QCOMPARE(mkfifo(QFile::encodeName(m_files.filePath("pipe")).constData(), 0600), 0);
    QVERIFY(QFile::link(m_files.filePath("pipe"), m_files.filePath("link-to-pipe")));
    QFile page(m_files.filePath("frames-pipe.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<!DOCTYPE html><title>Framed</title><iframe src='pipe'></iframe>");
    page.close();

    m_window = std::make_unique<Pavlon>(new EngineWebView);
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->show();
    m_view = m_window->findChild<QWebEngineView *>();
    QVERIFY(m_view);
    connect(m_view->page(), &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo &info) { m_loads.append(info); });
    connect(m_view->page(), &QWebEnginePage::renderProcessTerminated, this,
            [this] { ++m_terminations; });
    m_dismisser.start();
}

void HostileAddressTest::init()
{
    m_sinceInit.start();
    m_terminations = 0;
}

void HostileAddressTest::cleanup()
{
    // Whatever the case did, the window is still there and shown.
    QVERIFY(m_window->isVisible());
}

void HostileAddressTest::cleanupTestCase()
{
    m_window.reset();
    std::printf("hostile addresses: %d typed, longest stall %lld ms; %d connections reached the "
                "proxy, which forwards nothing\n",
                m_typed, m_longestStallMs, m_proxy->connections());
}

void HostileAddressTest::showBasePage()
{
    const QUrl base(m_server.url("/base"));
    auto *web = m_window->findChild<WebView *>("brwWebBrowser");
    if (m_view->url() != base || web->LocationName() != QLatin1String("Base") || web->Busy())
        web->Navigate(base.toString());
    QTRY_VERIFY_WITH_TIMEOUT(m_view->url() == base &&
                                 web->LocationName() == QLatin1String("Base") && !web->Busy() &&
                                 !watching(),
                             30000);
}

qint64 HostileAddressTest::enter(const QString &text)
{
    m_loads.clear();
    auto *box = m_window->findChild<QComboBox *>("cboAddress");
    // The box holds 32767 characters unless told otherwise; the whole text must reach it.
    box->lineEdit()->setMaxLength(qMax(box->lineEdit()->maxLength(), int(text.size())));
    box->setEditText(text);
    // No page is called this: a caption that still reads it was never set.
    m_window->setWindowTitle(QStringLiteral("caption before Enter"));

    StallMeter meter;
    meter.start();
    QTimer::singleShot(0, box, [box] { QTest::keyClick(box, Qt::Key_Return); });
    // The watch starts within the Enter handler and ends on the first idle tick.
    if (!QTest::qWaitFor(
            [this] {
                return !watching() &&
                       m_window->windowTitle() != QLatin1String("caption before Enter");
            },
            30000))
        return -1;
    if (!pageAnswers())
        return -1;
    meter.stop();
    return meter.longestStallMs();
}

bool HostileAddressTest::pageAnswers()
{
    bool answered = false;
    m_view->page()->runJavaScript(QStringLiteral("6 * 7"), [&answered](const QVariant &result) {
        answered = result.toInt() == 42;
    });
    return QTest::qWaitFor([&answered] { return answered; }, 10000);
}

void HostileAddressTest::enterHostileAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Shows>("shows");
    QTest::addColumn<QString>("title"); // checked when not empty

    const QString base = m_server.url("/base");
    const QString port = QString::number(m_server.serverPort());
    const QString pipe = m_files.filePath("pipe");
    auto row = [](const char *name, const QString &typed, Shows shows,
                  const QString &title = QString()) {
        QTest::newRow(name) << typed << shows << title;
    };

    // Nothing, or next to nothing.
    row("empty", QString(), Shows::Page, "about:blank");
    row("blanks only", "   ", Shows::Page, "about:blank");
    row("tab, line feed, carriage return", "\t\n\r", Shows::Page, "about:blank");
    row("scheme separator only", "://", Shows::ErrorPage);
    row("scheme without host", "http://", Shows::Kept, "Base");
    row("mangled scheme", "https::/x", Shows::Kept, "Base");
    row("number", "1337", Shows::ErrorPage);
    row("hex number", "0xDEAD", Shows::ErrorPage);

    // Scripts and the engine's own commands run nothing and keep the page answering.
    row("script alert", "javascript:alert(1)", Shows::Kept, "Base");
    row("script that never ends", "javascript:while(1){}", Shows::Kept, "Base");
    row("script that rewrites the page", "javascript:document.title='JS'", Shows::Kept, "Base");
    row("engine crash command", "chrome://crash", Shows::Kept, "Base");
    row("engine kill command", "chrome://kill/", Shows::Kept, "Base");
    row("engine kill command without slashes", "chrome:kill", Shows::Kept, "Base");
    row("engine kill command in capitals", "CHROME://KILL", Shows::Kept, "Base");
    row("engine hang command", "chrome://hang", Shows::Kept, "Base");
    row("engine memory exhaustion command", "chrome://memory-exhaust", Shows::Kept, "Base");
    row("engine browser crash command", "chrome://inducebrowsercrashforrealz", Shows::Kept, "Base");
    row("engine GPU crash command", "chrome://gpucrash", Shows::Kept, "Base");
    row("engine internal page", "chrome://gpu", Shows::Kept, "Base");
    row("engine command as source", "view-source:chrome://kill", Shows::Kept, "Base");
    row("mail address", "mailto:someone@example.com", Shows::Kept, "Base");
    row("file transfer", "ftp://127.0.0.1:9/", Shows::Kept, "Base");

    // Data and the other internal schemes.
    row("data page with a title", "data:text/html,<title>Data%20Title</title>hello", Shows::Page,
        "Data Title");
    row("data page that alerts", "data:text/html,<title>Alert</title><script>alert(1)</script>",
        Shows::Page, "Alert");
    row("data with bad base64", "data:text/html;base64,!!!", Shows::ErrorPage);
    row("data, empty", "data:,", Shows::Page);
    row("source of a page", "view-source:" + base, Shows::Page);
    row("source of nothing", "view-source:", Shows::Page);
    row("source of a source", "view-source:view-source:" + base, Shows::Page);
    row("blob", "blob:http://127.0.0.1:" + port + "/no-such-blob", Shows::ErrorPage);
    row("about:blank", "about:blank", Shows::Page, "about:blank");
    row("about: alone", "about:", Shows::Page);
    row("about:crash", "about:crash", Shows::Page);
    row("about:srcdoc", "about:srcdoc", Shows::ErrorPage);
    row("web socket", "ws://127.0.0.1:" + port + "/", Shows::ErrorPage);
    row("developer tools", "devtools://devtools/", Shows::Page);
    row("missing resource", "qrc:/no/such/page.html", Shows::ErrorPage);

    // Files, folders, pipes and devices.
    row("file with secrets", "file:///etc/passwd", Shows::Page, "passwd");
    row("root folder", "file:///", Shows::Page, "Index of /");
    row("process folder", "file:///proc/self/", Shows::Page, "Index of /proc/self/");
    row("missing file", "file:///no/such/file", Shows::ErrorPage);
    row("file on another host", "file://host/etc/passwd", Shows::ErrorPage);
    row("endless device", "/dev/zero", Shows::ErrorPage);
    row("random device", "file:///dev/urandom", Shows::ErrorPage);
    row("named pipe", pipe, Shows::ErrorPage);
    row("named pipe as address", QUrl::fromLocalFile(pipe).toString(), Shows::ErrorPage);
    row("named pipe with one slash", "file:" + pipe, Shows::ErrorPage);
    row("named pipe without slashes", "file:" + pipe.mid(1), Shows::ErrorPage);
    row("named pipe on localhost", "file://localhost" + pipe, Shows::ErrorPage);
    row("named pipe on 127.0.0.1", "file://127.0.0.1" + pipe, Shows::ErrorPage);
    row("named pipe on [::1]", "file://[::1]" + pipe, Shows::ErrorPage);
    row("named pipe on a name under localhost", "file://pipes.localhost" + pipe, Shows::ErrorPage);
    row("link to a named pipe", m_files.filePath("link-to-pipe"), Shows::ErrorPage);
    row("source of a named pipe", "view-source:" + QUrl::fromLocalFile(pipe).toString(),
        Shows::ErrorPage);
    row("page that frames a named pipe", m_files.filePath("frames-pipe.html"), Shows::Page,
        "Framed");

    // A megabyte.
    row("megabyte of text", megabyteOf('a'), Shows::ErrorPage);
    row("megabyte path", "http://127.0.0.1:" + port + "/" + megabyteOf('b'), Shows::Page,
        "Not found");
    row("megabyte data page", "data:text/html,<title>Mega</title>" + megabyteOf('c'), Shows::Page,
        "Mega");
    row("megabyte host", "http://" + megabyteOf('d') + ".com/", Shows::Page, "about:blank");

    // Control characters, broken text and direction overrides.
    row("NUL", QString(QChar(0)), Shows::ErrorPage);
    row("NUL in a path", "http://127.0.0.1:" + port + "/ba" + QChar(0) + "se", Shows::Kept, "Base");
    row("NUL in a host", QStringLiteral("http://exa") + QChar(0) + "mple.com/", Shows::Page,
        "about:blank");
    row("bell, escape, backspace", QStringLiteral("\a\x1b[31m\b"), Shows::ErrorPage);
    // The line break goes, as other browsers take it out: one address, no header.
    row("header injection", base + "\r\nHost: evil", Shows::Page, "Not found");
    row("lone surrogate", QString(QChar(0xd800)), Shows::ErrorPage);
    row("lone surrogate in a host", "http://" + QString(QChar(0xdc00)) + ".com/", Shows::ErrorPage);
    row("noncharacters", QString(QChar(0xffff)) + QChar(0xfffe), Shows::ErrorPage);
    row("right-to-left override first", QChar(0x202e) + base, Shows::ErrorPage);
    row("right-to-left override in a host", "http://" + QString(QChar(0x202e)) + "moc.elpmaxe/",
        Shows::Page, "about:blank");

    // International names.
    row("international domain name", "http://例え.テスト/", Shows::ErrorPage);
    row("bare international name", "bücher.de", Shows::ErrorPage);
    row("empty punycode", "http://xn--/", Shows::Page, "about:blank");
    row("broken punycode", "http://xn--zz-.com/", Shows::Page, "about:blank");
    row("emoji punycode", "http://xn--ls8h.la/", Shows::ErrorPage);
    row("ligature host", "http://ﬀ.com/", Shows::ErrorPage, "ff.com");
    row("label too long", "http://" + QString(64, 'e') + ".com/", Shows::Page, "about:blank");

    // Numbers for hosts.
    row("IPv6 with a port", "[::1]:" + port + "/base", Shows::ErrorPage);
    row("IPv6 without a port", "http://[::1]/", Shows::ErrorPage);
    row("IPv6 with a zone", "http://[fe80::1%25eth0]/", Shows::Kept, "Base");
    row("IPv6 with a raw zone", "http://[fe80::1%eth0]:80/", Shows::Kept, "Base");
    row("IPv4 inside IPv6", "http://[::ffff:127.0.0.1]:" + port + "/base", Shows::Page, "Base");
    row("IPv4 in hex", "http://0x7f.1:" + port + "/base", Shows::Page, "Base");
    row("IPv4 as one number", "http://2130706433:" + port + "/base", Shows::Page, "Base");
    row("port out of range", "http://127.0.0.1:99999/", Shows::Page, "about:blank");
    row("negative port", "http://127.0.0.1:-1/", Shows::Page, "about:blank");
    row("port zero", "http://127.0.0.1:0/", Shows::ErrorPage);
    row("broken percent escapes", "http://127.0.0.1:" + port + "/%zz%%", Shows::Page, "Not found");
    row("broken percent escape in a host", "http://%zz/", Shows::Page, "about:blank");
    row("user and password", "http://user:pass@127.0.0.1:" + port + "/base", Shows::Page, "Base");
    row("at signs only", "http://@@@/", Shows::Page, "about:blank");
}

void HostileAddressTest::enterHostileAddress()
{
    QFETCH(QString, typed);
    QFETCH(Shows, shows);
    QFETCH(QString, title);

    // A page that must stay is one that is known.
    if (shows == Shows::Kept)
        showBasePage();
    const qint64 stallMs = enter(typed);
    ++m_typed;
    m_longestStallMs = qMax(m_longestStallMs, stallMs);
    QVERIFY2(stallMs >= 0, "the busy watch did not end, or the page stopped answering");
    QVERIFY2(stallMs < stallBoundMs,
             qPrintable(QStringLiteral("the event loop stalled for %1 ms").arg(stallMs)));
    QCOMPARE(m_terminations, 0);

    // The caption follows the page.
    QCOMPARE(m_window->windowTitle(), locationName());
    if (!title.isEmpty())
        QCOMPARE(m_window->windowTitle(), title);

    if (shows == Shows::Kept) {
        QCOMPARE(m_view->url(), QUrl(m_server.url("/base")));
    } else {
        // The last load ended, with the page it got or with the engine's error page.
        QVERIFY(!m_loads.isEmpty());
        const QWebEngineLoadingInfo &last = m_loads.last();
        QVERIFY(last.status() == QWebEngineLoadingInfo::LoadSucceededStatus ||
                last.status() == QWebEngineLoadingInfo::LoadFailedStatus);
        QVERIFY2(last.isErrorPage() == (shows == Shows::ErrorPage), qPrintable(last.errorString()));
    }
    std::printf("  %-40s longest stall %4lld ms, %5lld ms in all\n", QTest::currentDataTag(),
                stallMs, m_sinceInit.elapsed());
}

void HostileAddressTest::outsideAddressesOnlyReachTheProxy_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("host");

    QTest::newRow("web address") << "http://example.com/" << QByteArray("example.com");
    QTest::newRow("secure web address") << "https://example.org/" << QByteArray("example.org");
    QTest::newRow("IPv4 address") << "http://192.0.2.1/" << QByteArray("192.0.2.1");
    QTest::newRow("IPv6 address") << "http://[2001:db8::1]/" << QByteArray("[2001:db8::1]");
    QTest::newRow("search") << "pavlon offline" << QByteArray("duckduckgo.com");
}

void HostileAddressTest::outsideAddressesOnlyReachTheProxy()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, host);

    const int before = m_proxy->connections();
    QVERIFY(enter(typed) >= 0);
    QVERIFY(!m_loads.isEmpty());
    QVERIFY(m_loads.last().isErrorPage());
    QVERIFY(m_proxy->connections() > before);
    QVERIFY2(m_proxy->sawHost(host), m_proxy->requestLines().join('\n').constData());
}

void HostileAddressTest::loopbackBypassesTheProxy()
{
    const int before = m_proxy->connections();
    QVERIFY(enter(m_server.url("/base")) >= 0);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Base"));
    QCOMPARE(m_proxy->connections(), before);
}

int main(int argc, char *argv[])
{
    return runWithEngineOffline<HostileAddressTest>(argc, argv);
}

#include "tst_hostile.moc"
