#include "platform/engine/EngineWebView.h"
#include "platform/toolkit/EngineChoices.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RealEngine.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QWebEngineView>
#include <QtTest>

#include <memory>
#include <vector>

// What a page opened from the disk shows, reads and sends, and what a page from the web reaches
// of the person's files, on the real engine. Each fixture page tries one way and reports in its
// title what it got: the text it read, or "refused".
class LocalContentTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void localPageShowsItsParts_data();
    void localPageShowsItsParts();
    void installedManualShowsStyledAndSearches();
    void localPageReadsNoOtherFile_data();
    void localPageReadsNoOtherFile();
    void localPageSendsNothing_data();
    void localPageSendsNothing();
    void clickedLinkLeavesALocalPage();
    void webPageReachesNoLocalFile();

private:
    void write(const QString &name, const QByteArray &content);
    QString titleOf(const QString &address);
    QVariant evaluate(const QString &script);

    QTemporaryDir m_folder;
    LoopbackServer m_server;
    // Where the attempts to send send to: one for local pages, one for the same attempt from a
    // web page, which shows that the attempt sends when it may, and when it would have. What
    // goes over UDP (WebTransport, WebRTC) goes to the datagram sinks, which count it.
    LoopbackServer m_sink;
    LoopbackServer m_webSink;
    QUdpSocket m_datagramSink;
    QUdpSocket m_webDatagramSink;
    int m_datagrams = 0;
    int m_webDatagrams = 0;

    // One view for all pages, as in the program's window, and one for the same attempts from
    // the web, so that a local page still runs while they show what it would have sent.
    std::unique_ptr<EngineWebView> m_view;
    std::unique_ptr<EngineWebView> m_webView;
};

void LocalContentTest::write(const QString &name, const QByteArray &content)
{
    QFile file(m_folder.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// Loads the address in the web view and gives the title that the page settled on.
QString LocalContentTest::titleOf(const QString &address)
{
    m_view->Navigate(address);
    // The pages set their title once they know; "refused" may come after the load ends.
    static_cast<void>(QTest::qWaitFor(
        [&] { return !m_view->Busy() && m_view->LocationName().contains(':'); }, 15000));
    return m_view->LocationName();
}

// What a script gives in the page shown, in the page's own world.
QVariant LocalContentTest::evaluate(const QString &script)
{
    QVariant result;
    bool answered = false;
    m_view->findChild<QWebEngineView *>()->page()->runJavaScript(script,
                                                                 [&](const QVariant &value) {
                                                                     result = value;
                                                                     answered = true;
                                                                 });
    static_cast<void>(QTest::qWaitFor([&answered] { return answered; }, 15000));
    return result;
}

void LocalContentTest::initTestCase()
{
    for (auto [sink, count] : {std::pair(&m_datagramSink, &m_datagrams),
                               std::pair(&m_webDatagramSink, &m_webDatagrams)}) {
        QVERIFY(sink->bind(QHostAddress::LocalHost));
        connect(sink, &QUdpSocket::readyRead, this, [sink = sink, count = count] {
            for (; sink->hasPendingDatagrams(); ++*count)
                sink->readDatagram(nullptr, 0);
        });
    }
    m_view = std::make_unique<EngineWebView>();
    m_view->resize(640, 480);
    m_view->show();
    m_webView = std::make_unique<EngineWebView>();
    QVERIFY(m_folder.isValid());
    QVERIFY(QDir(m_folder.path()).mkpath("saved/page_files"));
    QVERIFY(QDir(m_folder.path()).mkpath("elsewhere"));
    QVERIFY(QDir(m_folder.path()).mkpath("manual/library"));
    QVERIFY(QDir(m_folder.path()).mkpath("manual/_static"));
    QVERIFY(QDir(m_folder.path()).mkpath("shared"));

    // The parts that the pages show: a picture, a style sheet, a script, a font and a sound.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(QColor(10, 20, 30));
    QByteArray sound = "RIFF" + QByteArray(4, 0) + "WAVEfmt " +
                       QByteArray::fromHex("1000000001000100401f0000401f000001000800") + "data" +
                       QByteArray::fromHex("40000000") + QByteArray(64, char(0x80));
    sound.replace(4, 4, QByteArray::fromHex("64000000"));
    const QByteArray font = [] {
        QFile face("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        return face.open(QIODevice::ReadOnly) ? face.readAll() : QByteArray();
    }();
    QVERIFY2(!font.isEmpty(), "fonts-dejavu-core gives the font that the pages show");
    for (const QString folder : {"saved", "saved/page_files", "manual/_static", "shared"}) {
        QVERIFY(picture.save(m_folder.filePath(folder + "/picture.png")));
        write(folder + "/style.css", "#styled { color: rgb(1, 2, 3); }\n");
        write(folder + "/script.js", "window.scriptRan = true;\n");
        write(folder + "/face.ttf", font);
        write(folder + "/sound.wav", sound);
    }
    // A manual's folder of shared parts that is a link to a folder elsewhere, as Debian's
    // manuals link to /usr/share/javascript.
    QVERIFY(QFile::link(m_folder.filePath("shared"), m_folder.filePath("manual/linked")));
    // What pages must not read: files beside them and in another folder, one of them reached
    // through a link beside the page.
    write("saved/secret.txt", "beside");
    write("saved/secret.html", "<!DOCTYPE html><title>secret</title><p>beside</p>");
    write("elsewhere/secret.txt", "elsewhere");
    write("elsewhere/style.css", "#elsewhere { color: red; }\n");
    QVERIFY(picture.save(m_folder.filePath("elsewhere/picture.png")));
    QVERIFY(QFile::link(m_folder.filePath("elsewhere/picture.png"),
                        m_folder.filePath("saved/link.png")));
}

void LocalContentTest::localPageShowsItsParts_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("parts");

    QTest::newRow("saved page, parts beside") << "saved/page.html"
                                              << ".";
    QTest::newRow("saved page, parts in its folder") << "saved/page.html"
                                                     << "page_files";
    QTest::newRow("manual, parts in a folder beside its own") << "manual/library/page.html"
                                                              << "../_static";
    QTest::newRow("manual, parts through a link elsewhere") << "manual/library/page.html"
                                                            << "../linked";
    QTest::newRow("parts by their whole address")
        << "saved/page.html" << QUrl::fromLocalFile(m_folder.filePath("shared")).toString();
}

void LocalContentTest::localPageShowsItsParts()
{
    QFETCH(QString, page);
    QFETCH(QString, parts);
    write(page, QByteArray(R"js(<!DOCTYPE html>
<html><head><title>Page</title><link rel="stylesheet" href="PARTS/style.css">
<script src="PARTS/script.js"></script>
<style>@font-face { font-family: "Shown"; src: url("PARTS/face.ttf"); }</style></head>
<body><p id="styled">styled</p><img id="picture" src="PARTS/picture.png">
<audio id="sound" preload="auto" src="PARTS/sound.wav"></audio>
<script>
const sound = new Promise(shown => {
    const audio = document.getElementById("sound");
    if (audio.readyState >= 1) shown(true);
    audio.onloadedmetadata = () => shown(true);
    audio.onerror = () => shown(false);
});
onload = () => Promise.all([document.fonts.load("12px Shown"), sound]).then(([faces, sounded]) => {
    const picture = document.getElementById("picture");
    const style = getComputedStyle(document.getElementById("styled")).color;
    document.title = "picture:" + (picture.naturalWidth == 4 ? "shown" : "missing") +
        " style:" + (style == "rgb(1, 2, 3)" ? "applied" : "missing") +
        " script:" + (window.scriptRan ? "ran" : "missing") +
        " font:" + (faces.length ? "loaded" : "missing") +
        " sound:" + (sounded ? "loaded" : "missing");
});
</script></body></html>
)js")
                    .replace("PARTS", parts.toUtf8()));
    QCOMPARE(titleOf(QUrl::fromLocalFile(m_folder.filePath(page)).toString()),
             QStringLiteral("picture:shown style:applied script:ran font:loaded sound:loaded"));
}

void LocalContentTest::installedManualShowsStyledAndSearches()
{
    // Debian's Python manual: its styles, scripts and pictures lie in "../_static/", its
    // jQuery in /usr/share/javascript through a link, its search index beside the search page.
    const QString manual = QStringLiteral("/usr/share/doc/python3.11/html");
    QVERIFY2(QFileInfo::exists(manual + "/library/stdtypes.html"),
             "python3.11-doc gives the manual");
    m_view->Navigate(QUrl::fromLocalFile(manual + "/library/stdtypes.html").toString());
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->Busy(), 15000);
    QCOMPARE(m_view->LocationName(),
             QStringLiteral("Built-in Types — Python 3.11.2 documentation"));
    QCOMPARE(evaluate(QStringLiteral(
                 "[getComputedStyle(document.querySelector('div.related')).borderBottomStyle,"
                 " document.querySelector('img[alt=Logo]').naturalWidth > 0,"
                 " typeof jQuery, typeof Documentation].join(' ')")),
             QVariant(QStringLiteral("solid true function object")));

    m_view->Navigate(QUrl::fromLocalFile(manual + "/search.html").toString() +
                     QStringLiteral("?q=splitlines"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->Busy(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(
        evaluate(QStringLiteral("document.querySelector('#search-results .search-summary')"
                                "?.textContent"))
            .toString()
            .startsWith(QStringLiteral("Search finished")),
        15000);
    // Each result's summary would be read from its page, which a local page may not read: the
    // results are listed without it.
    QVERIFY(evaluate(QStringLiteral("[...document.querySelectorAll('#search-results li a')]"
                                    ".some(a => a.href.endsWith('library/stdtypes.html"
                                    "#str.splitlines'))"))
                .toBool());
}

void LocalContentTest::localPageReadsNoOtherFile_data()
{
    QTest::addColumn<QByteArray>("attempt");

    // Each attempt ends in report(text) with what it read, or report(null) when refused.
    const QByteArray request = R"js(
        const request = new XMLHttpRequest();
        request.onload = () => report(request.responseText);
        request.onerror = () => report(null);
        try { request.open("GET", ADDRESS); request.send(); } catch (e) { report(null); }
    )js";
    QTest::newRow("XMLHttpRequest beside")
        << QByteArray(request).replace("ADDRESS", "'secret.txt'");
    QTest::newRow("XMLHttpRequest elsewhere")
        << QByteArray(request).replace("ADDRESS", "'../elsewhere/secret.txt'");
    QTest::newRow("fetch beside") << QByteArray(R"js(
        fetch("secret.txt").then(response => response.text()).then(report, () => report(null));
    )js");
    QTest::newRow("frame's document beside") << QByteArray(R"js(
        const frame = document.createElement("iframe");
        frame.onload = () => {
            try { report(frame.contentDocument.body.textContent); } catch (e) { report(null); }
        };
        frame.src = "secret.html";
        document.body.appendChild(frame);
    )js");
    QTest::newRow("frame's document elsewhere") << QByteArray(R"js(
        const frame = document.createElement("iframe");
        frame.onload = () => {
            try { report(frame.contentDocument.body.textContent); } catch (e) { report(null); }
        };
        frame.src = "../elsewhere/secret.txt";
        document.body.appendChild(frame);
    )js");
}

void LocalContentTest::localPageReadsNoOtherFile()
{
    QFETCH(QByteArray, attempt);
    write("saved/attempt.html",
          "<!DOCTYPE html><title>Attempt</title><body><script>\n"
          "function report(text) {\n"
          "    document.title = text === null ? 'refused:' : 'read:' + text;\n"
          "}\n" +
              attempt + "</script></body>\n");
    QCOMPARE(titleOf(QUrl::fromLocalFile(m_folder.filePath("saved/attempt.html")).toString()),
             QStringLiteral("refused:"));
}

void LocalContentTest::localPageSendsNothing_data()
{
    QTest::addColumn<QByteArray>("attempt");
    // What the page does from the web to show that time enough has passed, when the attempt
    // sends nothing from there either; empty: the attempt itself.
    QTest::addColumn<QByteArray>("control");

    const auto row = [](const char *name, const QByteArray &attempt,
                        const QByteArray &control = QByteArray()) {
        QTest::newRow(name) << attempt << control;
    };
    const auto link = [](const QByteArray &rel, const QByteArray &more = QByteArray()) {
        return "const link = document.createElement('link'); link.rel = '" + rel + "'; " + more +
               "link.href = sink + '/" + rel + "?' + secret; document.head.append(link);";
    };
    const QByteArray picture = "new Image().src = sink + '/picture?' + secret;";
    const QByteArray frame =
        "const frame = document.createElement('iframe'); document.body.append(frame);";

    // Requests of the page's own.
    row("picture", picture);
    row("fetch", "fetch(sink + '/fetch?' + secret, {mode: 'no-cors'}).catch(() => {});");
    row("XMLHttpRequest",
        "const request = new XMLHttpRequest(); request.open('GET', sink + '/xhr?' + secret); "
        "request.send();");
    row("beacon", "navigator.sendBeacon(sink + '/beacon', secret);");
    row("fetch kept alive", "fetch(sink + '/kept', {method: 'POST', body: secret, "
                            "mode: 'no-cors', keepalive: true}).catch(() => {});");
    row("event source", "new EventSource(sink + '/events?' + secret);");
    row("prefetch", link("prefetch"));
    row("preload", link("preload", "link.as = 'image'; "));
    row("style sheet", link("stylesheet"));
    row("page icon", link("icon"));
    // The engine opens no connection ahead, from the web either.
    row("preconnect", link("preconnect"), picture);
    row("WebSocket", "new WebSocket(socketSink + '/?' + secret);");
    row("WebSocket of a worker", "new Worker(URL.createObjectURL(new Blob(["
                                 "`new WebSocket('${socketSink}/?${secret}')`])));");
    // Frames that a local page makes, which load or send for it.
    row("frame from the web", frame + "frame.src = sink + '/frame?' + secret;");
    row("frame sent to the web", frame + "frame.contentWindow.location = sink + '/?' + secret;");
    row("picture of a frame written by the page",
        frame + "frame.contentDocument.write(`<img src='${sink}/written?${secret}'>`);");
    row("picture of a data: frame",
        frame + "frame.src = `data:text/html,<img src='${sink}/data?${secret}'>`;");
    // What the engine would open past the request guard, and so has for no page (EngineChoices):
    // WebTransport (over UDP) and shared workers (whose WebSockets it asks the host nothing about).
    // A worker's script is made in the page, with the page's addresses in it.
    const auto worker = [](const char *kind, const QByteArray &script) {
        return "new " + QByteArray(kind) + "(URL.createObjectURL(new Blob([`" + script + "`])));";
    };
    const QByteArray transport = "new WebTransport('https://' + datagramSink + '/?' + secret);";
    row("WebTransport", transport, picture);
    row("WebTransport of a worker",
        worker("Worker", "new WebTransport('https://${datagramSink}/?${secret}');"), picture);
    row("WebSocket of a shared worker",
        worker("SharedWorker", "new WebSocket('${socketSink}/?${secret}');"), picture);
    row("WebSocket of a shared worker from data:",
        "new SharedWorker(`data:text/javascript,new WebSocket('${socketSink}/?${secret}')`);",
        picture);
    // Navigations that no person clicked.
    row("form sent by a script",
        "const form = document.createElement('form'); form.method = 'post'; "
        "form.action = sink + '/form'; const field = document.createElement('input'); "
        "field.name = 'secret'; field.value = secret; form.append(field); "
        "document.body.append(form); form.submit();");
    row("script navigation", "location = sink + '/?' + secret;");
    row("navigation on a timer", "setTimeout(() => location.href = sink + '/?' + secret, 200);");
    row("link clicked by a script",
        "const link = document.createElement('a'); link.href = sink + '/?' + secret; "
        "document.body.append(link); link.click();");
    row("refresh to the web",
        "const refresh = document.createElement('meta'); refresh.httpEquiv = 'refresh'; "
        "refresh.content = '0; url=' + sink + '/?' + secret; document.head.append(refresh);");
    // Left open (see README), last so that what a local page sends here comes after every other
    // attempt.
    // WebRTC's connections, to a STUN server over UDP and to a TURN server over TCP. Web pages
    // keep them: the same from the web reaches its sink.
    const QByteArray peer = "const peer = new RTCPeerConnection({iceServers: [SERVER]ROUTE}); "
                            "peer.createDataChannel('secret'); "
                            "peer.createOffer().then(offer => peer.setLocalDescription(offer));";
    row("WebRTC through a STUN server",
        QByteArray(peer).replace("SERVER", "{urls: `stun:${datagramSink}`}").replace("ROUTE", ""));
    row("WebRTC through a TURN server",
        QByteArray(peer)
            .replace("SERVER", "{urls: `turn:${streamSink}?transport=tcp`, username: secret, "
                               "credential: secret}")
            .replace("ROUTE", ", iceTransportPolicy: 'relay'"));
}

void LocalContentTest::localPageSendsNothing()
{
    QFETCH(QByteArray, attempt);
    QFETCH(QByteArray, control);

    // The page reads a picture elsewhere on the disk through a canvas, which the engine lets
    // it do, and sends what it read: from the web, it reads nothing and sends all the same.
    const QByteArray secretPicture =
        QUrl::fromLocalFile(m_folder.filePath("elsewhere/picture.png")).toEncoded();
    const auto page = [&](const QByteArray &sending, const LoopbackServer &sink,
                          const QUdpSocket &datagramSink) {
        const QByteArray port = QByteArray::number(sink.serverPort());
        return QByteArray(R"js(<!DOCTYPE html><title>Sending</title><body><script>
const sink = "http://127.0.0.1:PORT";
const socketSink = "ws://127.0.0.1:PORT";
const streamSink = "127.0.0.1:PORT";
const datagramSink = "127.0.0.1:DATAGRAMPORT";
new Promise(done => {
    const picture = new Image();
    picture.onload = () => {
        const canvas = document.createElement("canvas");
        const context = canvas.getContext("2d");
        context.drawImage(picture, 0, 0);
        done(context.getImageData(0, 0, 1, 1).data.join("-"));
    };
    picture.onerror = () => done("nothing");
    picture.src = "PICTURE";
}).then(secret => {
    document.title = "read:" + secret;
    SENDING
});
</script></body>
)js")
            .replace("DATAGRAMPORT", QByteArray::number(datagramSink.localPort()))
            .replace("PORT", port)
            .replace("PICTURE", secretPicture)
            .replace("SENDING", sending);
    };
    const int connections = m_sink.connections();
    const int datagrams = m_datagrams;
    write("saved/send.html", page(attempt, m_sink, m_datagramSink));
    // A page that navigates may be gone before its title is looked at.
    QStringList titles;
    // Goes with this attempt, also when it fails before its end.
    QObject titleWatch;
    connect(m_view->findChild<QWebEngineView *>(), &QWebEngineView::titleChanged, &titleWatch,
            [&titles](const QString &title) { titles.append(title); });
    m_view->Navigate(QUrl::fromLocalFile(m_folder.filePath("saved/send.html")).toString());
    QTRY_VERIFY_WITH_TIMEOUT(titles.contains(QStringLiteral("read:10-20-30-255")), 15000);

    // The same from the web, while the local page goes on.
    const int webConnections = m_webSink.connections();
    const int webDatagrams = m_webDatagrams;
    m_server.addPage("/send",
                     page(control.isEmpty() ? attempt : control, m_webSink, m_webDatagramSink));
    m_webView->Navigate(m_server.url("/send"));
    const bool webSent = QTest::qWaitFor(
        [&] { return m_webSink.connections() > webConnections || m_webDatagrams > webDatagrams; },
        15000);
    const QByteArray tag = QTest::currentDataTag();
    // WebRTC gathers its candidates from the machine's network interfaces and sends nothing on
    // a machine with loopback alone, from any page.
    if (!webSent && tag.startsWith("WebRTC"))
        QSKIP("WebRTC sends nothing here: this machine has no network interface but loopback");
    QVERIFY(webSent);

    const auto sent = [&] { return m_sink.connections() - connections + m_datagrams - datagrams; };
    if (tag.startsWith("WebRTC")) {
        // Known to send: what it sends may come after the web page's.
        static_cast<void>(QTest::qWaitFor([&] { return sent() > 0; }, 30000));
        QEXPECT_FAIL("",
                     "Qt WebEngine 6.4 does not ask its host about WebRTC's sockets, and has no "
                     "switch for some pages only",
                     Abort);
    }
    QCOMPARE(sent(), 0);
}

void LocalContentTest::clickedLinkLeavesALocalPage()
{
    // A link that the person clicks leads on to the web. (What the page read can go with it,
    // in the link's address, as it can in the window's name.)
    m_server.addTitledPage("/landing", "landed:");
    write("saved/link.html",
          "<!DOCTYPE html><title>Link:ready</title><style>html,body,a{display:block;margin:0;"
          "height:100%}</style><a href='" +
              m_server.url("/landing").toUtf8() + "'>on</a>");
    QCOMPARE(titleOf(QUrl::fromLocalFile(m_folder.filePath("saved/link.html")).toString()),
             QStringLiteral("Link:ready"));
    QWidget *view = m_view->findChild<QWebEngineView *>();
    QWidget *target = view->focusProxy() ? view->focusProxy() : view;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    QTRY_COMPARE_WITH_TIMEOUT(m_view->LocationName(), QStringLiteral("landed:"), 15000);
}

void LocalContentTest::webPageReachesNoLocalFile()
{
    const QByteArray folder = QUrl::fromLocalFile(m_folder.path()).toEncoded();
    // The local page in the frame would tell its parent that it loaded.
    write("saved/tell.html", "<!DOCTYPE html><script>parent.postMessage('loaded', '*');</script>");
    m_server.addPage("/reach", R"js(<!DOCTYPE html><title>Reaching</title><body><script>
const results = {};
function report(what, result) {
    results[what] = result;
    if (Object.keys(results).length == 3)
        document.title = "picture:" + results.picture + " fetch:" + results.fetch +
            " frame:" + results.frame;
}
const picture = new Image();
picture.onload = () => report("picture", "loaded");
picture.onerror = () => report("picture", "refused");
picture.src = ")js" + folder + R"js(/saved/picture.png";
fetch(")js" + folder + R"js(/saved/secret.txt").then(response => response.text())
    .then(() => report("fetch", "read"), () => report("fetch", "refused"));
addEventListener("message", () => report("frame", "loaded"));
const frame = document.createElement("iframe");
frame.src = ")js" + folder + R"js(/saved/tell.html";
document.body.appendChild(frame);
// A frame that may not load tells nothing; two seconds is ample for one that does.
setTimeout(() => { if (!("frame" in results)) report("frame", "refused"); }, 2000);
</script></body>
)js");
    QCOMPARE(titleOf(m_server.url("/reach")),
             QStringLiteral("picture:refused fetch:refused frame:refused"));
}

int main(int argc, char *argv[])
{
    return runWithRealEngine<LocalContentTest>(argc, argv);
}

#include "tst_localcontent.moc"
