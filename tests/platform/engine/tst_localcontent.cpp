#include "EngineSetup.h"
#include "EngineWebView.h"
#include "LoopbackServer.h"
#include "RealEngine.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

// What a page opened from the disk, or from the web, can reach of the person's other files, on
// the real engine. Each fixture page tries one way and reports in its title what it got: the
// text it read, or "refused".
class LocalContentTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void savedPageShowsWhatLiesBesideIt();
    void localPageReadsNoOtherFile_data();
    void localPageReadsNoOtherFile();
    void webPageReachesNoLocalFile();

private:
    void write(const QString &name, const QByteArray &content);
    QString titleOf(const QString &address);

    QTemporaryDir m_folder;
    LoopbackServer m_server;
    // One view for all pages, as in the program's window.
    std::unique_ptr<EngineWebView> m_view;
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

void LocalContentTest::initTestCase()
{
    m_view = std::make_unique<EngineWebView>();
    QVERIFY(m_folder.isValid());
    QVERIFY(QDir(m_folder.path()).mkpath("saved/page_files"));
    QVERIFY(QDir(m_folder.path()).mkpath("elsewhere"));

    // A saved page with its picture and script beside it and its style in a folder below.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(QColor(10, 20, 30));
    QVERIFY(picture.save(m_folder.filePath("saved/picture.png")));
    write("saved/page_files/style.css", "#styled { color: rgb(1, 2, 3); }\n");
    write("saved/script.js", "window.scriptRan = true;\n");
    write("saved/page.html", R"js(<!DOCTYPE html>
<html><head><title>Saved</title><link rel="stylesheet" href="page_files/style.css">
<script src="script.js"></script></head>
<body><p id="styled">styled</p><img id="picture" src="picture.png">
<script>
onload = () => {
    const picture = document.getElementById("picture");
    const style = getComputedStyle(document.getElementById("styled")).color;
    document.title = "picture:" + (picture.complete && picture.naturalWidth == 4 ? "shown" : "missing") +
        " style:" + (style == "rgb(1, 2, 3)" ? "applied" : "missing") +
        " script:" + (window.scriptRan ? "ran" : "missing");
};
</script></body></html>
)js");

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

void LocalContentTest::savedPageShowsWhatLiesBesideIt()
{
    QCOMPARE(titleOf(QUrl::fromLocalFile(m_folder.filePath("saved/page.html")).toString()),
             QStringLiteral("picture:shown style:applied script:ran"));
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
    QTest::newRow("style sheet elsewhere") << QByteArray(R"js(
        const sheet = document.createElement("link");
        sheet.rel = "stylesheet";
        sheet.onerror = () => report(null);
        sheet.onload = () => {
            try { report(sheet.sheet.cssRules[0].cssText); } catch (e) { report(null); }
        };
        sheet.href = "../elsewhere/style.css";
        document.head.appendChild(sheet);
    )js");
    // A picture that a canvas could read must not load: its pixels, or the canvas as an
    // address, are the picture's content.
    const QByteArray canvas = R"js(
        const picture = new Image();
        picture.onerror = () => report(null);
        picture.onload = () => {
            const canvas = document.createElement("canvas");
            const context = canvas.getContext("2d");
            context.drawImage(picture, 0, 0);
            try {
                report(context.getImageData(0, 0, 1, 1).data.join(",") + " " +
                       canvas.toDataURL().slice(0, 30));
            } catch (e) { report(null); }
        };
        picture.src = ADDRESS;
    )js";
    QTest::newRow("canvas of a picture elsewhere")
        << QByteArray(canvas).replace("ADDRESS", "'../elsewhere/picture.png'");
    QTest::newRow("canvas of a picture linked from beside")
        << QByteArray(canvas).replace("ADDRESS", "'link.png'");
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
