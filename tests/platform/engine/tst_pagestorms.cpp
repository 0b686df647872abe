#include "browser/Pavlon.h"
#include "platform/engine/DownloadManager.h"
#include "platform/engine/EngineWebView.h"
#include "platform/engine/SignInDialog.h"
#include "platform/toolkit/WebView.h"
#include "tests/support/EnginePages.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/NextDialog.h"
#include "tests/support/OpenerWatch.h"
#include "tests/support/PageSuite.h"
#include "tests/support/RealEngine.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

namespace {

using EnginePages::buttonPage;
using EnginePages::entriesIn;
using EnginePages::press;

// A picture of one pixel, as a server answers it.
const QByteArray onePixel =
    QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");

// A response that a page part or document gives only to the right sign-in.
LoopbackServer::Response signedOnly(const QByteArray &body, const QByteArray &contentType,
                                    const QByteArray &realm,
                                    const QByteArray &credentials = "ann:pw")
{
    LoopbackServer::Response response;
    response.body = body;
    response.contentType = contentType;
    response.basicCredentials = credentials;
    response.realm = realm;
    return response;
}

} // namespace

// Pages that would wear the person down with questions, on the real engine against loopback
// servers: sign-ins for parts of other sites, files handed over without a click, dialogs that
// a page keeps opening, links for other programs one after the other; and questions that keep
// neither File > Exit nor the close box from the person.
class PageStormsTest : public PageSuite
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void signInOnlyForThePageAndItsFrames_data();
    void signInOnlyForThePageAndItsFrames();
    void downloadsWithoutAClickAreRefused();
    void downloadsOfAGonePageAreRefused();
    void stoppedDialogsLastUntilThePersonNavigates_data();
    void stoppedDialogsLastUntilThePersonNavigates();
    void oneQuestionForAnotherProgramAtATime();
    void questionsLeaveTheWindowsExitAndCloseBox_data();
    void questionsLeaveTheWindowsExitAndCloseBox();

private:
    QWidget *downloadWindow() const { return window->findChild<QWidget *>("downloadWindow"); }
};

void PageStormsTest::init()
{
    beginCase();
}

void PageStormsTest::cleanup()
{
    endCase();
}

void PageStormsTest::signInOnlyForThePageAndItsFrames_data()
{
    QTest::addColumn<bool>("signsIn");
    QTest::newRow("cancelled") << false;
    QTest::newRow("signed in") << true;
}

void PageStormsTest::signInOnlyForThePageAndItsFrames()
{
    QFETCH(bool, signsIn);
    // Another site, whose pictures, script, data and frame ask for a sign-in.
    LoopbackServer elsewhere;
    QByteArray parts;
    for (int n = 0; n < 10; ++n) {
        const QByteArray path = "/picture" + QByteArray::number(n);
        elsewhere.addResponse(path, signedOnly(onePixel, "image/gif", "Pictures elsewhere"));
        parts += "<img src='" + elsewhere.url(path).toUtf8() + "'>";
    }
    elsewhere.addResponse("/script.js", signedOnly("", "text/javascript", "Scripts elsewhere"));
    elsewhere.addResponse("/data", signedOnly("{}", "application/json", "Data elsewhere"));
    elsewhere.addResponse("/frame",
                          signedOnly("<title>Framed</title>", "text/html", "Frame elsewhere"));
    parts += "<script src='" + elsewhere.url("/script.js").toUtf8() + "'></script>";
    parts += "<script>fetch('" + elsewhere.url("/data").toUtf8() +
             "', {mode: 'no-cors', credentials: 'include'}).catch(() => {})</script>";
    parts += "<iframe src='" + elsewhere.url("/frame").toUtf8() + "'></iframe>";
    // The page's own site: five pictures behind a realm of their own, which the page's sign-in
    // does not open, and five behind the page's realm, which get it from the engine.
    for (int n = 0; n < 5; ++n) {
        const QByteArray own = "/own" + QByteArray::number(n);
        server->addResponse(own, signedOnly(onePixel, "image/gif", "Own pictures", "bob:own"));
        parts += "<img class=own src='" + own + "'>";
        const QByteArray member = "/member" + QByteArray::number(n);
        server->addResponse(member, signedOnly(onePixel, "image/gif", "Members"));
        parts += "<img class=member src='" + member + "'>";
    }
    server->addResponse("/gallery", signedOnly("<!DOCTYPE html><title>Gallery</title>" + parts,
                                               "text/html", "Members"));

    // The page's realm is signed in to; the frame's as the row says.
    const auto answer = [this, signsIn](QWidget *dialog) {
        auto *signIn = qobject_cast<SignInDialog *>(dialog);
        QVERIFY(signIn);
        QCOMPARE(signIn->parentWidget(), window.get());
        if (!signsIn && !NextDialog::textOf(signIn).contains(QLatin1String("Members"))) {
            signIn->reject();
            return;
        }
        signIn->findChild<QLineEdit *>("userName")->setText("ann");
        signIn->findChild<QLineEdit *>("password")->setText("pw");
        signIn->accept();
    };
    const int queued = 8;
    for (int n = 0; n < queued; ++n)
        answers.answerNext(answer);
    open(server->url("/gallery"));
    QTRY_VERIFY_WITH_TIMEOUT(
        elsewhere.requests("/picture9") >= 1 && elsewhere.requests("/data") >= 1 &&
            elsewhere.requests("/frame") >= 1 && server->requests("/own4") >= 1 &&
            server->requests("/member4") >= 1,
        15000);
    // The page, then its frame.
    QTRY_COMPARE_WITH_TIMEOUT(answers.unanswered(), queued - 2, 15000);
    QVERIFY(answers.noMoreAsked(queued - 2));
    const QString asked = answers.dismissed().join(QLatin1Char('\n'));
    QCOMPARE(asked.count(QLatin1String("Members")), 1);
    QCOMPARE(asked.count(QLatin1String("Frame elsewhere")), 1);
    for (int n = 0; n < 10; ++n)
        QCOMPARE(elsewhere.requests("/picture" + QByteArray::number(n)), 1);
    QCOMPARE(elsewhere.requests("/script.js"), 1);
    QCOMPARE(elsewhere.requests("/data"), 1);
    const auto shown = [this](const char *kind) {
        return EnginePages::evaluate(
                   engineView(), QStringLiteral("Array.from(document.querySelectorAll('img.%1'))"
                                                ".map(i => i.naturalWidth > 0).join()")
                                     .arg(QLatin1String(kind)))
            .toString();
    };
    QCOMPARE(shown("own"), QStringLiteral("false,false,false,false,false"));
    QCOMPARE(shown("member"), QStringLiteral("true,true,true,true,true"));
    if (signsIn)
        return;

    // Cancelled, a realm is asked again once the person navigates.
    auto *toolBar = window->findChild<QToolBar *>("tbToolBar");
    QTest::mouseClick(toolBar->widgetForAction(toolBar->findChild<QAction *>("Refresh")),
                      Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(
        answers.dismissed().join(QLatin1Char('\n')).count(QLatin1String("Frame elsewhere")), 2,
        15000);
    QVERIFY(answers.noMoreAsked(answers.unanswered()));
    QVERIFY(!answers.dismissed().join(QLatin1Char('\n')).contains(QLatin1String("Own pictures")));
}

void PageStormsTest::downloadsWithoutAClickAreRefused()
{
    server->addAttachment("/file", "file.bin", "handed over");
    // A file every 200 ms, whatever the person does.
    server->addPage("/flood", buttonPage("Flood", "",
                                         "<script>setInterval(() => location.href = '/file', "
                                         "200)</script>"));
    // The first comes as the page loads.
    // Open for a while, as the page goes on: one Save dialog at a time.
    bool saveDialog = false;
    answers.answerNext(
        [&saveDialog](QWidget *dialog) {
            saveDialog = qobject_cast<QFileDialog *>(dialog);
            qobject_cast<QDialog *>(dialog)->reject();
        },
        1500);
    answers.answerNext([](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->reject(); });
    openAndWait("/flood", "Flood");
    QTRY_COMPARE_WITH_TIMEOUT(answers.unanswered(), 1, 15000);
    QVERIFY(saveDialog);
    // The page goes on handing files over; none is asked about.
    const int asked = server->requests("/file");
    QTRY_VERIFY_WITH_TIMEOUT(server->requests("/file") >= asked + 5, 15000);
    QVERIFY(answers.noMoreAsked(1));

    // A click on the page lets the next one be asked about, and only that one.
    clickPage();
    QTRY_COMPARE_WITH_TIMEOUT(answers.unanswered(), 0, 15000);
    answers.answerNext([](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->reject(); });
    const int askedAgain = server->requests("/file");
    QTRY_VERIFY_WITH_TIMEOUT(server->requests("/file") >= askedAgain + 5, 15000);
    QVERIFY(answers.noMoreAsked(1));
    QVERIFY(!downloadWindow());
}

void PageStormsTest::downloadsOfAGonePageAreRefused()
{
    // A page hands files over as fast as it can and goes with its window, while another
    // window stays: the files that its answers bring after it has gone belong to no page.
    server->addAttachment("/file", "file.bin", "handed over");
    server->addPage("/flood", buttonPage("Flood", "",
                                         "<script>onload = () => setInterval(() => "
                                         "location.href = '/file', 5)</script>"));
    server->addTitledPage("/after", "After");
    for (int round = 0; round < 5; ++round) {
        // The first file of each round is asked about, as a page's first is.
        answers.answerNext([](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->reject(); });
        const int asked = server->requests("/file");
        open(server->url("/flood"));
        QTRY_VERIFY_WITH_TIMEOUT(server->requests("/file") >= asked + 20, 15000);
        // The new window is there before the old one goes.
        window = std::make_unique<Pavlon>(new EngineWebView);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        QTest::qWait(500);
    }
    // Nothing was asked for the gone pages' files, and the program goes on.
    QVERIFY(answers.noMoreAsked(answers.unanswered()));
    openAndWait("/after", "After");
}

void PageStormsTest::stoppedDialogsLastUntilThePersonNavigates_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("an address typed") << QStringLiteral("typed");
    QTest::newRow("the toolbar's Refresh") << QStringLiteral("refresh");
    QTest::newRow("F5") << QStringLiteral("F5");
    QTest::newRow("a link clicked") << QStringLiteral("link");
}

void PageStormsTest::stoppedDialogsLastUntilThePersonNavigates()
{
    QFETCH(QString, how);
    // Nags on the first click; then goes to an address that answers "204 No Content", which
    // starts a load and keeps the page, and nags again. Back on the page, it welcomes the
    // person; the next click leaves by its link.
    server->addPage("/nagging",
                    buttonPage("Nagging", "act()",
                               "<script>if (sessionStorage.visited) alert('welcome back');"
                               "sessionStorage.visited = 1; let nagged = false;"
                               "function act() {"
                               "  if (nagged) { location.href = '/nagging'; return; }"
                               "  nagged = true;"
                               "  for (let i = 0; i < 100; ++i) alert('nag ' + i);"
                               "  location.href = '/nothing';"
                               "  setTimeout(() => { alert('after no content'); "
                               "    document.title = 'Still stopped' }, 1000);"
                               "}</script>"));
    LoopbackServer::Response nothing;
    nothing.status = "204 No Content";
    server->addResponse("/nothing", nothing);
    openAndWait("/nagging", "Nagging");
    answers.answerNext([](QWidget *dialog) {
        dialog->findChild<QCheckBox *>()->setChecked(true);
        press(dialog, QDialogButtonBox::Ok);
    });
    clickPage();
    QTRY_COMPARE_WITH_TIMEOUT(pageTitle(), QStringLiteral("Still stopped"), 15000);
    QCOMPARE(server->requests("/nothing"), 1);
    QCOMPARE(answers.dismissed(), QStringList{QStringLiteral("nag 0")});

    if (how == QLatin1String("typed")) {
        open(server->url("/nagging"));
    } else if (how == QLatin1String("refresh")) {
        auto *toolBar = window->findChild<QToolBar *>("tbToolBar");
        QTest::mouseClick(toolBar->widgetForAction(toolBar->findChild<QAction *>("Refresh")),
                          Qt::LeftButton);
    } else if (how == QLatin1String("F5")) {
        QTest::keyClick(engineView()->focusProxy(), Qt::Key_F5);
    } else {
        clickPage();
    }
    QTRY_COMPARE_WITH_TIMEOUT(answers.dismissed().size(), 2, 15000);
    QCOMPARE(answers.dismissed().constLast(), QStringLiteral("welcome back"));
}

void PageStormsTest::oneQuestionForAnotherProgramAtATime()
{
    OpenerWatch opener({QStringLiteral("pavlontest")});
    // Three links from one click, one after the other, each of thousands of characters.
    server->addPage("/links",
                    buttonPage("Links", "for (let i = 0; i < 3; ++i) setTimeout(() => "
                                        "location.href = 'pavlontest:' + i + 'x'.repeat(4000) "
                                        "+ 'end', 300 * i)"));
    openAndWait("/links", "Links");
    // The first question stays open while the others come.
    answers.answerNext([](QWidget *dialog) { press(dialog, QDialogButtonBox::No); }, 2000);
    answers.answerNext([](QWidget *dialog) { press(dialog, QDialogButtonBox::No); });
    clickPage();
    QTRY_COMPARE_WITH_TIMEOUT(answers.dismissed().size(), 1, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(answers.unanswered(), 1, 15000);
    QVERIFY(answers.noMoreAsked(1));
    QCOMPARE(answers.dismissed().size(), 1);
    // The address, shortened in its middle: its scheme and beginning, its end.
    const QString question = answers.dismissed().constFirst();
    QVERIFY2(question.size() < 400, qPrintable(question));
    QVERIFY2(question.contains(QLatin1String("pavlontest:0xxx")), qPrintable(question));
    QVERIFY2(question.contains(QStringLiteral("x\u2026x")), qPrintable(question));
    QVERIFY2(question.contains(QLatin1String("xxxend")), qPrintable(question));
    QCOMPARE(opener.opened(), QStringList());
}

void PageStormsTest::questionsLeaveTheWindowsExitAndCloseBox_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("ending");
    for (const char *question :
         {"alert", "confirm", "prompt", "sign-in", "save", "other-program", "file-choice", "print"})
        QTest::newRow(qPrintable(QStringLiteral("%1, the close box").arg(question)))
            << question << QStringLiteral("close");
    for (const char *question : {"alert", "sign-in", "save", "print"})
        QTest::newRow(qPrintable(QStringLiteral("%1, File > Exit").arg(question)))
            << question << QStringLiteral("exit");
}

void PageStormsTest::questionsLeaveTheWindowsExitAndCloseBox()
{
    QFETCH(QString, question);
    QFETCH(QString, ending);
    // Pages that ask again as soon as they are answered.
    server->addPage("/alert", buttonPage("Asks", "for (;;) alert('again')"));
    server->addPage("/confirm", buttonPage("Asks", "while (!confirm('sure?')) {}"));
    server->addPage("/prompt", buttonPage("Asks", "while (!prompt('name?')) {}"));
    server->addResponse("/sign-in", signedOnly("<title>In</title>", "text/html", "Members"));
    server->addAttachment("/file", "file.bin", "handed over");
    server->addPage("/save", buttonPage("Asks", "location.href = '/file'"));
    server->addPage("/other-program", buttonPage("Asks", "location.href = 'pavlontest:x'"));
    server->addPage("/file-choice", "<!DOCTYPE html><title>Asks</title><style>html,body{margin:0;"
                                    "height:100%}input{display:block;width:100%;height:100%}"
                                    "</style><input type=file>");
    server->addPage("/print", buttonPage("Asks", "print()"));
    OpenerWatch opener({QStringLiteral("pavlontest")});
    const QByteArray path = '/' + question.toUtf8();
    if (question != QLatin1String("sign-in"))
        openAndWait(path, "Asks");

    // The window goes as its close box or File > Exit closes it, which the test does while
    // the question is open.
    window->setAttribute(Qt::WA_DeleteOnClose, true);
    Pavlon *closing = window.get();
    QPointer<Pavlon> gone(closing);
    bool pageQuestion = false;
    answers.answerNext([&](QWidget *dialog) {
        pageQuestion = dialog && dialog->property(pageQuestionProperty).toBool() &&
                       !QApplication::activeModalWidget();
        if (ending == QLatin1String("close"))
            closing->close();
        else
            closing->findChild<QAction *>("arkivmnyvalavsluta")->trigger();
        // The window's deletion, due once it has closed, may come in the same turn of the
        // question's loop, with the engine's call still waiting under it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    if (question == QLatin1String("sign-in"))
        open(server->url(path));
    else
        clickPage();
    window.release();
    QTRY_VERIFY_WITH_TIMEOUT(!gone, 15000);
    QVERIFY(pageQuestion);
    QVERIFY(!NextDialog::current());
    QCOMPARE(entriesIn(DownloadManager::downloadsFolder()), QStringList());

    // The engine goes on for the next window.
    window = std::make_unique<Pavlon>(new EngineWebView);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    server->addTitledPage("/after", "After");
    openAndWait("/after", "After");
}

int main(int argc, char *argv[])
{
    // A home of its own, where the Save dialog may make a Downloads folder.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    return runWithRealEngine<PageStormsTest>(argc, argv);
}

#include "tst_pagestorms.moc"
