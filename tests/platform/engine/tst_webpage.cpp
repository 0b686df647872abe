/*
 * Tests how the browser window handles sign-in requests, certificate refusals, page dialogs,
 * leave-page questions, permissions, full screen, file choosing, foreign schemes and a killed
 * render process, all on the real web engine. Each test registers canned responses on a
 * LoopbackServer and queues handlers for the next dialog with answers.answerNext. It then drives
 * the page through open, openAndWait or clickPage and polls with QTRY until the title changes.
 * Afterwards it checks request counts and the texts of the dialogs that were dismissed. main
 * chooses a free loopback port before the engine starts, because the engine takes its proxy
 * address at start; the proxy rows of signIn listen on that port.
 */
#include "browser/Pavlon.h"
#include "platform/engine/EnginePage.h"
#include "platform/engine/EngineWebView.h"
#include "platform/engine/SignInDialog.h"
#include "tests/support/EnginePages.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/NextDialog.h"
#include "tests/support/OpenerWatch.h"
#include "tests/support/PageSuite.h"
#include "tests/support/RealEngine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QWebEngineView>
#include <QtTest>

#include <memory>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using EnginePages::buttonPage;
using EnginePages::press;

// The proxy that the engine of these tests uses for every address that is not loopback: the
// proxy sign-in test plays it; nothing goes further.
quint16 proxyPort = 0;

} // namespace

// What the web view does for a page that asks for a sign-in, opens dialogs, asks for
// permissions or full screen, chooses files, links to other programs or loses its process: on
// the real engine, against loopback servers. What pages hand over is tst_pagedownloads', what
// would wear the person down tst_pagestorms'.
class WebPageTest : public PageSuite
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void signIn_data();
    void signIn();
    void unverifiedCertificateIsRefusedAndNamed();
    void pageDialogsAnswerThePage_data();
    void pageDialogsAnswerThePage();
    void pageDialogsCanBeStopped();
    void leavePageQuestion();
    void permissionsAreRefusedAtOnce();
    void fullScreenAndBack_data();
    void fullScreenAndBack();
    void chosenFileReachesThePage();
    void otherSchemesAreAskedAbout_data();
    void otherSchemesAreAskedAbout();
    void endedPageComesBackOnRefresh();
    void pastedAddressWithBlanksLoads();
};

// Qt Test calls this before every test function and every data row, so each case starts from
// beginCase's fresh state.
void WebPageTest::init()
{
    beginCase();
}

// Runs after every test function and every row, even when a check failed, so endCase tears down
// what beginCase built.
void WebPageTest::cleanup()
{
    endCase();
}

// proxy sends the request through a second server on proxyPort instead of the suite's server.
// signsIn decides whether the dialog is filled in and accepted or rejected. redirected starts at
// /go, which answers 302 to the members path.
void WebPageTest::signIn_data()
{
    QTest::addColumn<bool>("proxy");
    QTest::addColumn<bool>("signsIn");
    QTest::addColumn<bool>("redirected");
    // The engine keeps a sign-in for the rest of the run: cancelled first.
    QTest::newRow("server, cancelled") << false << false << false;
    QTest::newRow("server, after a redirect, cancelled") << false << false << true;
    QTest::newRow("server, signed in") << false << true << false;
    QTest::newRow("proxy, cancelled") << true << false << false;
    QTest::newRow("proxy, signed in") << true << true << false;
}

// Request counts follow from the challenge: a cancelled row costs one request, which gets the
// challenge. A signed-in row costs two: the challenge, then the retry that carries ann's
// credentials.
void WebPageTest::signIn()
{
    QFETCH(bool, proxy);
    QFETCH(bool, signsIn);
    QFETCH(bool, redirected);
    LoopbackServer::Response members;
    members.body = "<title>Members</title><p>welcome</p>";
    members.basicCredentials = "ann:s3cret word";
    members.realm = proxy ? "Proxy of the test" : "Members' area";
    members.asProxy = proxy;
    // Through the proxy, the request names the whole address.
    const QByteArray path = proxy ? "http://members.test/" : "/members";
    std::unique_ptr<LoopbackServer> proxyServer;
    LoopbackServer *answering = server.get();
    if (proxy) {
        // Binds the port that main chose and handed to the engine as its proxy, so members.test
        // reaches this server.
        proxyServer = std::make_unique<LoopbackServer>(nullptr, proxyPort);
        QVERIFY(proxyServer->isListening());
        answering = proxyServer.get();
    }
    // Only the server that should answer gets the protected response; the other server never sees
    // the path.
    answering->addResponse(path, members);

    answers.answerNext([this, proxy, signsIn](QWidget *dialog) {
        auto *signIn = qobject_cast<SignInDialog *>(dialog);
        QVERIFY(signIn);
        QCOMPARE(signIn->parentWidget(), window.get());
        QCOMPARE(signIn->findChild<QLabel *>("signInQuestion")->text(),
                 SignInDialog::question("127.0.0.1", proxy ? "Proxy of the test" : "Members' area",
                                        proxy));
        if (!signsIn) {
            signIn->reject();
            return;
        }
        signIn->findChild<QLineEdit *>("userName")->setText("ann");
        signIn->findChild<QLineEdit *>("password")->setText("s3cret word");
        signIn->accept();
    });
    LoopbackServer::Response redirect;
    redirect.status = "302 Found";
    // With a proxy the redirect is registered but unused, because the page opens the full address
    // directly.
    redirect.headers.append({"Location", path});
    server->addResponse("/go", redirect);
    // members.test is not loopback, so the engine routes it to the proxy; otherwise the suite's
    // server is asked directly, or first at /go.
    open(proxy ? QString::fromLatin1(path) : server->url(redirected ? "/go" : path));
    // After a cancel the window is expected to show "Not signed in" rather than the page's title.
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(),
                              signsIn ? QStringLiteral("Members") : QStringLiteral("Not signed in"),
                              15000);
    QCOMPARE(answers.unanswered(), 0);
    // Counts on the server that answered, which is the proxy in proxy rows.
    QCOMPARE(answering->requests(path), signsIn ? 2 : 1);
}

void WebPageTest::unverifiedCertificateIsRefusedAndNamed()
{
    QTemporaryDir keys;
    const QString certificatePath = keys.filePath("certificate.pem");
    const QString keyPath = keys.filePath("key.pem");
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                              "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                              "-keyout", keyPath, "-out", certificatePath});
    QVERIFY(openssl.waitForFinished(30000));
    QCOMPARE(openssl.exitCode(), 0);
    QFile certificateFile(certificatePath);
    QFile keyFile(keyPath);
    QVERIFY(certificateFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    LoopbackServer secure;
    secure.useTls(QSslCertificate(&certificateFile), QSslKey(&keyFile, QSsl::Rsa));
    secure.addTitledPage("/secret", "Unverified page");

    open(secure.url("/secret"));
    // The refusal shows as exactly one dismissed message, whose text must name the host and say
    // the page was not loaded.
    QTRY_COMPARE_WITH_TIMEOUT(answers.dismissed().size(), 1, 15000);
    const QString refusal = answers.dismissed().constFirst();
    QVERIFY2(refusal.contains(QLatin1String("127.0.0.1")), qPrintable(refusal));
    QVERIFY2(refusal.contains(QLatin1String("not loaded")), qPrintable(refusal));
    // Gives a late load half a second to change the title before checking that it did not.
    QTest::qWait(500);
    QVERIFY(window->windowTitle() != QLatin1String("Unverified page"));
    // No HTTP request reached the server, because the refusal happens at the TLS handshake.
    QCOMPARE(secure.requests("/secret"), 0);

    // A page of its own that only borrows from the unverified host gets no such message: the
    // borrowed parts are left out, as in other browsers.
    server->addTitledPage("/borrows", "Borrows",
                          "<img src='" + secure.url("/a.png").toUtf8() + "'><img src='" +
                              secure.url("/b.png").toUtf8() + "'><iframe src='" +
                              secure.url("/secret").toUtf8() + "'></iframe>");
    open(server->url("/borrows"));
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Borrows"), 15000);
    // Waits a second for any late message; the count must stay at the one from the direct visit.
    QTest::qWait(1000);
    QCOMPARE(answers.dismissed().size(), 1);
}

void WebPageTest::pageDialogsAnswerThePage_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("title");
    // Each row gives the script, whether the handler presses OK or Cancel, the text that the
    // dialog must start with, and the title the page ends with. The prompt row with OK gives "Ann,
    // typed" because the handler appends ", typed" to the default 'Ann'. Cancel makes prompt
    // return null, which shows as the title "null".
    QTest::newRow("alert") << QByteArray("alert('Hello <b>there</b>'); document.title = 'after'")
                           << true << QString("Hello <b>there</b>") << QString("after");
    QTest::newRow("confirm, OK") << QByteArray("document.title = confirm('Sure?')") << true
                                 << QString("Sure?") << QString("true");
    QTest::newRow("confirm, Cancel") << QByteArray("document.title = confirm('Sure?')") << false
                                     << QString("Sure?") << QString("false");
    QTest::newRow("prompt, OK") << QByteArray("document.title = prompt('Name?', 'Ann')") << true
                                << QString("Name?") << QString("Ann, typed");
    QTest::newRow("prompt, Cancel") << QByteArray("document.title = prompt('Name?', 'Ann')")
                                    << false << QString("Name?") << QString("null");
}

void WebPageTest::pageDialogsAnswerThePage()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, accept);
    QFETCH(QString, shown);
    QFETCH(QString, title);
    server->addPage("/asks", buttonPage("Asks", script));
    openAndWait("/asks", "Asks");
    // Queued before the click, so the handler is ready when the script opens its dialog.
    answers.answerNext([this, accept](QWidget *dialog) {
        QCOMPARE(dialog->parentWidget(), window.get());
        // Modal for the page alone: the window's menu, address and close box stay the
        // person's, the page takes no input.
        QVERIFY(!qobject_cast<QDialog *>(dialog)->isModal());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(window->findChild<QComboBox *>("cboAddress")->isEnabled());
        // The engine view is disabled only while the dialog is open; the check after the title
        // change shows it is enabled again.
        QVERIFY(!engineView()->isEnabled());
        // Only prompt has a line edit; alert and confirm skip this step.
        if (auto *value = dialog->findChild<QLineEdit *>())
            value->setText(value->text() + ", typed");
        press(dialog, accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    });
    clickPage();
    QTRY_COMPARE_WITH_TIMEOUT(pageTitle(), title, 15000);
    // The alert row compares its markup literally, so the message is shown as plain text.
    QVERIFY(answers.dismissed().constFirst().startsWith(shown));
    QVERIFY(engineView()->isEnabled());
}

void WebPageTest::pageDialogsCanBeStopped()
{
    // The loop asks for 1000 alerts; the title can become "Let go" only once the loop runs through
    // without more dialogs.
    server->addPage("/nagging", buttonPage("Nagging",
                                           "for (let i = 0; i < 1000; ++i) alert('again ' + i);"
                                           "document.title = 'Let go';",
                                           "<script>addEventListener('beforeunload', e => {"
                                           "e.preventDefault(); e.returnValue = ''; })</script>"));
    openAndWait("/nagging", "Nagging");
    // The first alert is answered plainly; the second has its check box ticked, after which no
    // further alerts show.
    answers.answerNext([](QWidget *dialog) { press(dialog, QDialogButtonBox::Ok); });
    answers.answerNext([](QWidget *dialog) {
        dialog->findChild<QCheckBox *>()->setChecked(true);
        press(dialog, QDialogButtonBox::Ok);
    });
    clickPage();
    QTRY_COMPARE_WITH_TIMEOUT(pageTitle(), QStringLiteral("Let go"), 15000);
    // Exactly two texts, so alerts 2 to 999 never reached the person.
    QCOMPARE(answers.dismissed(), QStringList({"again 0", "again 1"}));
    // Its leave-page question is not asked either; a new page may open dialogs again.
    server->addPage("/polite", buttonPage("Polite", "alert('once'); document.title = 'Done'"));
    openAndWait("/polite", "Polite");
    clickPage();
    QTRY_COMPARE_WITH_TIMEOUT(pageTitle(), QStringLiteral("Done"), 15000);
    // The new page's alert is shown and recorded after the earlier ones.
    QCOMPARE(answers.dismissed().last(), QStringLiteral("once"));
}

void WebPageTest::leavePageQuestion()
{
    server->addPage("/unsaved", buttonPage("Unsaved", "document.title = 'Edited'",
                                           "<script>addEventListener('beforeunload', e => {"
                                           "e.preventDefault(); e.returnValue = ''; })</script>"));
    server->addTitledPage("/elsewhere", "Elsewhere");
    openAndWait("/unsaved", "Unsaved");
    // Clicking first gives the page the user activation that the engine needs before it shows a
    // leave-page question.
    clickPage();
    QTRY_COMPARE_WITH_TIMEOUT(pageTitle(), QStringLiteral("Edited"), 15000);

    // Another address: the page asks, and staying keeps it.
    answers.answerNext([this](QWidget *dialog) {
        QCOMPARE(dialog->parentWidget(), window.get());
        press(dialog, QDialogButtonBox::Cancel);
    });
    open(server->url("/elsewhere"));
    // Waits until the queued handler has run, then allows half a second for a load that should not
    // start.
    QTRY_COMPARE_WITH_TIMEOUT(answers.unanswered(), 0, 15000);
    QTest::qWait(500);
    QCOMPARE(server->requests("/elsewhere"), 0);
    // OK on the second attempt lets the page go, and /elsewhere loads.
    answers.answerNext([](QWidget *dialog) { press(dialog, QDialogButtonBox::Ok); });
    open(server->url("/elsewhere"));
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Elsewhere"), 15000);

    // Closing the window asks nothing.
    openAndWait("/unsaved", "Unsaved");
    clickPage();
    QTRY_COMPARE_WITH_TIMEOUT(pageTitle(), QStringLiteral("Edited"), 15000);
    // Counts dialogs before closing, so any question raised by the close would raise the count.
    const int asked = answers.dismissed().size();
    QVERIFY(window->close());
    window.reset();
    QTest::qWait(500);
    QCOMPARE(answers.dismissed().size(), asked);
    // No dialog is left open after the window is gone.
    QVERIFY(!NextDialog::current());
}

void WebPageTest::permissionsAreRefusedAtOnce()
{
    // Each request settles; the page lists how.
    server->addPage(
        "/wants",
        buttonPage("Wants", "ask()",
                   "<script>"
                   "const settle = (name, p) => p.then(() => name + ' granted', "
                   "    e => name + ' refused');"
                   "function ask() { Promise.all(["
                   "  settle('location', new Promise((ok, no) => "
                   "      navigator.geolocation.getCurrentPosition(ok, no))),"
                   "  settle('notifications', Notification.requestPermission().then("
                   "      p => p === 'granted' ? p : Promise.reject(p))),"
                   "  settle('camera', navigator.mediaDevices.getUserMedia({video: true})),"
                   "  settle('microphone', navigator.mediaDevices.getUserMedia({audio: true})),"
                   "  settle('screen', navigator.mediaDevices.getDisplayMedia({video: true})),"
                   "  settle('clipboard', navigator.clipboard.readText()),"
                   "]).then(results => document.title = results.join(', ')); }"
                   "</script>"));
    // Promise.all waits for all six requests; each one settles into "name granted" or "name
    // refused", joined into the title in a fixed order.
    openAndWait("/wants", "Wants");
    QElapsedTimer clock;
    clock.start();
    clickPage();
    QTRY_COMPARE_WITH_TIMEOUT(pageTitle(),
                              QStringLiteral("location refused, notifications refused, camera "
                                             "refused, microphone refused, screen refused, "
                                             "clipboard refused"),
                              10000);
    // Under five seconds means each refusal came at once rather than after a prompt or a timeout.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    // No dialog at all was shown for any of the six.
    QCOMPARE(answers.dismissed(), QStringList());
}

void WebPageTest::fullScreenAndBack_data()
{
    QTest::addColumn<QString>("leave");
    // Each row leaves full screen a different way; every way must end in the same restored window.
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("the page") << "page";
    // What the window manager does for Alt+F4 or its close button.
    QTest::newRow("the window manager closes it") << "close";
}

void WebPageTest::fullScreenAndBack()
{
    QFETCH(QString, leave);
    server->addPage("/video", buttonPage("Video", "document.documentElement.requestFullscreen()"
                                                  ".then(() => document.title = 'Full')"));
    openAndWait("/video", "Video");
    // Geometry and window state are taken before full screen so they can be compared once it is
    // left.
    const QRect before = window->geometry();
    const Qt::WindowStates states = window->windowState();
    QWebEngineView *view = engineView();
    clickPage();
    QTRY_COMPARE_WITH_TIMEOUT(pageTitle(), QStringLiteral("Full"), 15000);
    auto *fullScreen = window->findChild<QWidget *>("fullScreenWindow");
    QVERIFY(fullScreen);
    QTRY_VERIFY(fullScreen->isFullScreen() && fullScreen->isVisible());
    // While in full screen the engine view is moved into the full-screen window and fills it.
    QCOMPARE(view->window(), fullScreen);
    QCOMPARE(view->size(), fullScreen->size());

    if (leave == QLatin1String("Escape"))
        QTest::keyClick(view->focusProxy() ? view->focusProxy() : view, Qt::Key_Escape);
    else if (leave == QLatin1String("page"))
        view->page()->runJavaScript(QStringLiteral("document.exitFullscreen()"));
    else
        QVERIFY(fullScreen->close());
    // Whichever way was used, the full-screen window is destroyed, and the view returns into
    // brwWebBrowser with the old state and geometry.
    QTRY_VERIFY_WITH_TIMEOUT(!window->findChild<QWidget *>("fullScreenWindow"), 5000);
    QCOMPARE(view->window(), window.get());
    QVERIFY(window->findChild<WebView *>("brwWebBrowser")->isAncestorOf(view));
    QCOMPARE(window->windowState(), states);
    QCOMPARE(window->geometry(), before);
    QVERIFY(view->isVisible());
    QTRY_COMPARE(view->size(), window->findChild<WebView *>("brwWebBrowser")->size());
    QCOMPARE(view->url(), QUrl(server->url("/video")));
    // The page's own full-screen state is read asynchronously. It starts as true so the poll fails
    // until the callback has run and reported false.
    bool inFullScreen = true;
    view->page()->runJavaScript(QStringLiteral("document.fullscreenElement !== null"),
                                [&inFullScreen](const QVariant &v) { inFullScreen = v.toBool(); });
    QTRY_VERIFY(!inFullScreen);

    // The window closed while the page is full screen takes the full-screen window with it.
    clickPage();
    QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QWidget *>("fullScreenWindow"), 15000);
    QPointer<QWidget> again = window->findChild<QWidget *>("fullScreenWindow");
    QVERIFY(window->close());
    window.reset();
    // The QPointer is null once the full-screen window has been deleted along with the main
    // window.
    QVERIFY(!again);
}

void WebPageTest::chosenFileReachesThePage()
{
    const QString chosen = saved->filePath(QStringLiteral("letter.txt"));
    QFile file(chosen);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Dear reader");
    file.close();
    // The file input fills the whole page, so clickPage lands on it and opens the chooser. The
    // title becomes the file's name and its contents.
    server->addPage("/upload",
                    "<!DOCTYPE html><title>Upload</title><style>html,body{margin:0;height:100%}"
                    "input{display:block;width:100%;height:100%}</style><input type=file "
                    "onchange=\"this.files[0].text().then(t => document.title = "
                    "this.files[0].name + ': ' + t)\">");
    openAndWait("/upload", "Upload");
    answers.answerNext([this, chosen](QWidget *dialog) {
        auto *fileDialog = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(fileDialog);
        QCOMPARE(fileDialog->parentWidget(), window.get());
        // ExistingFile means the dialog accepts a single file that already exists.
        QCOMPARE(fileDialog->fileMode(), QFileDialog::ExistingFile);
        // Typed, as a person may: the dialog's list fills in the background.
        fileDialog->findChild<QLineEdit *>("fileNameEdit")->setText(chosen);
        static_cast<QDialog *>(fileDialog)->accept();
    });
    clickPage();
    QTRY_COMPARE_WITH_TIMEOUT(pageTitle(), QStringLiteral("letter.txt: Dear reader"), 15000);
    // The dialog kept its state with the program, not in the person's settings.
    const QString dialogState = QSettings(QSettings::UserScope, "QtProject").fileName();
    QVERIFY2(QFileInfo::exists(dialogState), qPrintable(dialogState));
    QVERIFY2(!dialogState.startsWith(QDir::homePath()), qPrintable(dialogState));
}

void WebPageTest::otherSchemesAreAskedAbout_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("asked");
    // Schemes that the engine does not load: the person is asked, and asked again for such an
    // address typed (text with a scheme of its own is a search).
    QTest::newRow("a scheme of its own") << "pavlontest:hello?to=ann" << true;
    QTest::newRow("mail") << "mailto:ann@example.com" << true;
    QTest::newRow("file transfer, which the engine no longer loads")
        << "ftp://127.0.0.1:9/file.txt" << true;
    // Schemes that it loads or refuses by itself: nothing is asked, nothing else opens them.
    QTest::newRow("web socket") << "ws://127.0.0.1:9/" << false;
    QTest::newRow("secure web socket") << "wss://127.0.0.1:9/" << false;
    QTest::newRow("engine page") << "chrome://version" << false;
    QTest::newRow("engine error page") << "chrome-error://chromewebdata/" << false;
    QTest::newRow("developer tools") << "devtools://devtools/bundled/inspector.html" << false;
    QTest::newRow("file system") << "filesystem:http://127.0.0.1:9/temporary/x" << false;
    QTest::newRow("source") << "view-source:http://127.0.0.1:9/" << false;
    QTest::newRow("data") << "data:text/html,<title>Data</title>" << false;
    QTest::newRow("blob") << "blob:http://127.0.0.1:9/no-such-blob" << false;
    QTest::newRow("about") << "about:blank" << false;
    QTest::newRow("built-in page") << "qrc:/pages/home.html" << false;
    QTest::newRow("local file") << "file:///etc/hostname" << false;
}

void WebPageTest::otherSchemesAreAskedAbout()
{
    QFETCH(QString, link);
    QFETCH(bool, asked);
    const QString scheme = QUrl(link).scheme();
    OpenerWatch opener({scheme});
    // The click's link, and one that the page follows by itself, which is never asked about.
    server->addPage("/links", buttonPage("Links", "location.href = '" + link.toUtf8() + "'",
                                         "<script>setTimeout(() => location.href = '" +
                                             scheme.toUtf8() + ":unasked', 10)</script>"));
    openAndWait("/links", "Links");
    // So far the page has raised no question, including the one from its own redirect.
    QCOMPARE(answers.dismissed(), QStringList());
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    answers.answerNext([&defaultButton](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        QVERIFY(box);
        // Records the default button before pressing No, so the check below sees what a bare Enter
        // would have chosen.
        defaultButton = box->standardButton(box->defaultButton());
        press(box, QDialogButtonBox::No);
    });
    clickPage();
    if (asked) {
        QTRY_COMPARE_WITH_TIMEOUT(answers.unanswered(), 0, 15000);
        const QString question = answers.dismissed().value(0);
        QVERIFY2(question.contains(QLatin1Char('"') + scheme + QLatin1String(":\"")),
                 qPrintable(question));
        QCOMPARE(defaultButton, QMessageBox::No);
        // In asked rows, exactly one question comes after the click.
        QVERIFY(answers.noMoreAsked(0));
        QCOMPARE(answers.dismissed().size(), 1);
    } else {
        // In rows that are not asked, the queued handler stays unused.
        QVERIFY(answers.noMoreAsked(1));
    }
    // Whatever the scheme, the toolkit's opener never had it.
    QCOMPARE(opener.opened(), QStringList());

    // Typed, a pavlontest address would be taken as a search, so that row ends here along with
    // every row that is not asked.
    if (!asked || scheme == QLatin1String("pavlontest"))
        return;
    // Typed into the address box, such an address is asked about as well.
    answers.forget();
    answers.answerNext([](QWidget *dialog) { press(dialog, QDialogButtonBox::No); });
    open(link);
    QTRY_COMPARE_WITH_TIMEOUT(answers.unanswered(), 0, 15000);
    QVERIFY(
        answers.dismissed().constLast().contains(QLatin1Char('"') + scheme + QLatin1String(":\"")));
    QCOMPARE(opener.opened(), QStringList());
}

void WebPageTest::endedPageComesBackOnRefresh()
{
    server->addTitledPage("/alive", "Alive");
    openAndWait("/alive", "Alive");
    // Kills the render process outright; the window must then show a notice that covers the
    // browser area and mentions Refresh.
    const qint64 pid = engineView()->page()->renderProcessPid();
    QVERIFY(pid > 0);
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    QLabel *notice = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (notice = window->findChild<QLabel *>("pageEndedNotice")) && notice->isVisible(), 15000);
    QVERIFY(notice->text().contains(QLatin1String("Refresh")));
    QCOMPARE(notice->size(), window->findChild<WebView *>("brwWebBrowser")->size());

    auto *toolBar = window->findChild<QToolBar *>("tbToolBar");
    // Changing the title first means the wait below succeeds only if the refresh loads the page
    // again.
    window->setWindowTitle(QStringLiteral("changed by the test"));
    QTest::mouseClick(toolBar->widgetForAction(toolBar->findChild<QAction *>("Refresh")),
                      Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Alive"), 15000);
    // Two requests: the first load and the reload after Refresh.
    QCOMPARE(server->requests("/alive"), 2);
    QVERIFY(!window->findChild<QLabel *>("pageEndedNotice"));
    // The reloaded page runs in a new render process.
    QVERIFY(engineView()->page()->renderProcessPid() != pid);
}

void WebPageTest::pastedAddressWithBlanksLoads()
{
    // Registered in its encoded form: the blank in the address is sent as %20, and the page is
    // requested once.
    server->addTitledPage("/find?q=two%20words", "Found");
    open(server->url("/find?q=two words"));
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Found"), 15000);
    QCOMPARE(server->requests("/find?q=two%20words"), 1);
}

int main(int argc, char *argv[])
{
    // A free loopback port for the proxy, which the engine must know before it starts.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length);
    // The port comes in network byte order, so ntohs converts it to a number before it is used.
    proxyPort = ntohs(address.sin_port);
    ::close(probe);

    // Every address that is not loopback goes to the test's proxy, which answers only what
    // a test gives it.
    return runWithRealEngine<WebPageTest>(argc, argv, "127.0.0.1:" + QByteArray::number(proxyPort));
}

#include "tst_webpage.moc"
