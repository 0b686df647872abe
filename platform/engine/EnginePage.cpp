#include "platform/engine/EnginePage.h"

#include "platform/core/Schemes.h"
#include "platform/core/ShownText.h"
#include "platform/engine/AddressGuard.h"
#include "platform/engine/DownloadManager.h"
#include "platform/engine/FullScreenWindow.h"
#include "platform/engine/PageEndedNotice.h"
#include "platform/engine/PagePrinter.h"
#include "platform/engine/PageQuestions.h"
#include "platform/engine/PageWindow.h"
#include "platform/engine/PageWindows.h"
#include "platform/engine/PersonActivity.h"
#include "platform/engine/PromptDialog.h"
#include "platform/engine/SignInDialog.h"
#include "platform/native/DetachedProgramStart.h"
#include "platform/native/ErrorPolicy.h"

#include <QAuthenticator>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// The desktop's opener, by its exact path: it hands an address to the program that the
// person chose for its scheme.
const char16_t desktopOpener[] = u"/usr/bin/xdg-open";

// One question for another program at a time in the whole program: a link that comes while
// it is open is dropped.
bool outsideQuestionOpen = false;

// The longest scheme that a question names whole.
constexpr int schemeLength = 40;

QString stopDialogsText()
{
    return EnginePage::tr("Stop this page from opening more dialogs");
}

// The question that the engine asks through javaScriptConfirm when a page would keep the
// person from leaving it.
QString leavePageQuestion()
{
    return QCoreApplication::translate(
        "QWebEnginePage",
        "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

QString pageDialogTitle(const QUrl &securityOrigin)
{
    const QString origin =
        securityOrigin.host().isEmpty() ? securityOrigin.toDisplayString() : securityOrigin.host();
    return origin.isEmpty() ? EnginePage::tr("This page says")
                            : EnginePage::tr("The page at %1 says").arg(origin);
}

// What a sign-in is asked for: a host (scheme, name and port) or a proxy, with the realm that
// it names.
QString realmOf(const QUrl &requestUrl, const QString &proxyHost, const QString &realm)
{
    const QString place = proxyHost.isEmpty()
                              ? requestUrl
                                    .adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath |
                                              QUrl::RemoveQuery | QUrl::RemoveFragment)
                                    .toString()
                              : QStringLiteral("proxy ") + proxyHost;
    return place + QChar(0) + realm;
}

} // namespace

EnginePage::EnginePage(QWidget *webView, QWebEngineProfile *profile, PageWindows *windows,
                       QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_webView(webView)
    , m_windows(windows ? windows : new PageWindows(this))
    , m_questions(new PageQuestions(this, webView))
    , m_person(new PersonActivity(PersonActivity::FirstRequest::Granted, this))
    , m_navigationInput(new PersonActivity(PersonActivity::FirstRequest::Refused, this))
    , m_downloads(new DownloadManager(this, webView, m_questions))
    , m_printer(new PagePrinter(this, m_questions))
{
    keepToWhatIsAsked();
    m_person->watch(webView);
    m_navigationInput->watch(webView);
    // The person's click that a question of the page answered leads to no navigation of theirs.
    connect(m_questions, &PageQuestions::opened, m_navigationInput, &PersonActivity::withdraw);
    setUrlRequestInterceptor(new AddressGuard(this));
    connect(this, &QWebEnginePage::newWindowRequested, this, &EnginePage::openNewWindow);
    connect(this, &QWebEnginePage::printRequested, this, &EnginePage::printForThePage);
    connect(this, &QWebEnginePage::featurePermissionRequested, this, &EnginePage::refusePermission);
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [this](const QUrl &url, QAuthenticator *authenticator) {
                askForSignIn(url, authenticator, QString());
            });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this, &EnginePage::askForSignIn);
    connect(this, &QWebEnginePage::certificateError, this, &EnginePage::refuseCertificate);
    connect(this, &QWebEnginePage::fullScreenRequested, this, &EnginePage::toggleFullScreen);
    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            &EnginePage::showThatThePageEnded);
    connect(this, &QWebEnginePage::loadStarted, this, [this] { delete m_endedNotice; });
    // A page's window.close() asks for windowCloseRequested: the browser window stays; a
    // window that a page opened closes (PageWindow).
}

EnginePage::~EnginePage()
{
    // The page goes with its web view, which cannot take its view back any more.
    if (m_fullScreen)
        m_fullScreen->forgetHome();
    delete m_fullScreen;
}

void EnginePage::keepToWhatIsAsked()
{
    QWebEngineSettings *pageSettings = settings();
    // A page reads the clipboard only when the person pastes.
    pageSettings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    pageSettings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    pageSettings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    // Links of schemes that the engine does not load reach acceptNavigationRequest only when
    // the person clicked them (a page's own go nowhere), and the engine hands them to the
    // toolkit's opener only when that accepts them, which it never does: it asks the person
    // instead. Refusing them all would keep the clicked ones from the person's question.
    pageSettings->setUnknownUrlSchemePolicy(
        QWebEngineSettings::AllowUnknownUrlSchemesFromUserInteraction);
}

bool EnginePage::engineHandlesScheme(const QString &scheme)
{
    return Schemes::has(scheme, Schemes::EngineLoads);
}

QString EnginePage::certificateRefusal(const QString &host, const QString &description)
{
    return tr("The certificate of %1 cannot be verified, so the page was not loaded.\n\n%2")
        .arg(host, description);
}

QWidget *EnginePage::owner() const
{
    return m_questions->owner();
}

bool EnginePage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // The engine hands a link of a scheme it does not load to the desktop's opener once this
    // accepts it; the person is asked first, after the engine's call has returned.
    if (!engineHandlesScheme(url.scheme())) {
        offerToOpenOutside(url);
        return false;
    }
    if (isMainFrame) {
        // After the person's click or key on the page: a link that they followed.
        if (m_navigationInput->takeRequest())
            personNavigated();
        if (type != NavigationTypeRedirect)
            m_documents.clear();
        m_documentUrl = url;
    }
    m_documents.insert(url.adjusted(QUrl::RemoveFragment));
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

void EnginePage::personNavigates(std::function<void()> navigation)
{
    personNavigated();
    m_questions->endAll(std::move(navigation));
}

void EnginePage::personNavigated()
{
    m_dialogsStopped = false;
    m_cancelledRealms.clear();
    m_signIns.clear();
    m_signedInAddresses.clear();
    m_person->grant();
    m_downloads->personActed();
}

void EnginePage::offerToOpenOutside(const QUrl &url)
{
    QTimer::singleShot(0, this, [this, url] { askToOpenOutside(url); });
}

void EnginePage::askToOpenOutside(const QUrl &url)
{
    if (outsideQuestionOpen)
        return;
    outsideQuestionOpen = true;
    const auto closed = qScopeGuard([] { outsideQuestionOpen = false; });
    const QString scheme = ShownText::elideMiddle(url.scheme(), schemeLength, schemeLength / 2);
    auto *question =
        new QMessageBox(QMessageBox::Question, tr("Pavlon"),
                        tr("This page wants to open a \"%1:\" link with another program of this "
                           "desktop:\n\n%2\n\nOpen it with the desktop's program?")
                            .arg(scheme, ShownText::address(url, ShownText::addressLength)),
                        QMessageBox::Yes | QMessageBox::No, owner());
    question->setTextFormat(Qt::PlainText);
    question->setDefaultButton(QMessageBox::No);
    question->setEscapeButton(QMessageBox::No);
    const QPointer<EnginePage> self(this);
    if (m_questions->ask(question) != QMessageBox::Yes || !self)
        return;
    try {
        DetachedProgramStart().startWithArguments(
            desktopOpener, {url.toString(QUrl::FullyEncoded).toStdU16String()});
    } catch (const PlatformError &) {
        auto *failure = new QMessageBox(
            QMessageBox::Warning, tr("Pavlon"),
            tr("The desktop's program for \"%1:\" links could not be started.").arg(scheme),
            QMessageBox::Ok, owner());
        failure->setTextFormat(Qt::PlainText);
        m_questions->ask(failure);
    }
}

void EnginePage::openNewWindow(QWebEngineNewWindowRequest &request)
{
    // A window that a script opens by itself, on load or from a timer, is refused. The engine
    // takes the click's activation with the first window it opens, so that one click opens
    // one window.
    if (!request.isUserInitiated())
        return;
    // A local page gets no hold on what it opens (no window.opener, no window to script): it
    // would hear from a page that it may not read. What it opens loads anew in a window of its
    // own; a window that it would write itself is not opened.
    if (url().isLocalFile() || m_documentUrl.isLocalFile()) {
        const QUrl target = request.requestedUrl();
        if (target.isEmpty() ||
            target.adjusted(QUrl::RemoveFragment) == QUrl(QStringLiteral("about:blank")))
            return;
        m_windows->open(profile())->openAlone(target, request.requestedGeometry(), owner());
        return;
    }
    m_windows->open(profile())->openFor(request, owner(), url());
}

void EnginePage::print()
{
    m_printer->print();
}

void EnginePage::printForThePage()
{
    // A page's window.print() asks once by itself, then again only after the person acted on
    // it.
    if (m_person->takeRequest())
        m_printer->print();
}

void EnginePage::toggleViewFullScreen()
{
    if (m_fullScreen) {
        m_fullScreen->leave();
        return;
    }
    QWebEngineView *view = QWebEngineView::forPage(this);
    if (!view)
        return;
    m_fullScreen = new FullScreenWindow(view, FullScreenWindow::Reason::ThePersonAsked);
}

void EnginePage::refusePermission(const QUrl &securityOrigin, Feature feature)
{
    // Location, camera, microphone, notifications, screen capture and the pointer lock are
    // refused at once, so that no page waits for an answer; nothing is kept.
    setFeaturePermission(securityOrigin, feature, PermissionDeniedByUser);
}

void EnginePage::askForSignIn(const QUrl &requestUrl, QAuthenticator *authenticator,
                              const QString &proxyHost)
{
    // A null authenticator cancels the sign-in: the engine shows the server's own answer, and
    // a part of a page goes without.
    const auto cancel = [authenticator] { *authenticator = QAuthenticator(); };
    const bool proxy = !proxyHost.isEmpty();
    const QUrl address = requestUrl.adjusted(QUrl::RemoveFragment);
    // A picture, script, style or fetch is left out without a word, of whichever site: the
    // person signs in to the page, which asks for what it needs. A proxy is no site: it asks
    // for whatever goes through it.
    if (!proxy && !asksForSignIn(address)) {
        cancel();
        return;
    }
    const QString realm = realmOf(requestUrl, proxyHost, authenticator->realm());
    if (m_signingIn || m_cancelledRealms.contains(realm)) {
        cancel();
        return;
    }
    // The page's other requests for a realm that the person signed in to get the same
    // answer; a request that asks again was refused it, and the person is asked.
    const auto given = m_signIns.constFind(realm);
    if (given != m_signIns.constEnd() && !m_signedInAddresses.contains(address)) {
        m_signedInAddresses.insert(address);
        authenticator->setUser(given->user);
        authenticator->setPassword(given->password);
        return;
    }
    auto *dialog = new SignInDialog(proxy ? proxyHost : requestUrl.host(), authenticator->realm(),
                                    proxy, owner());
    SignIn typed;
    connect(dialog, &QDialog::finished, dialog, [&typed, dialog] {
        typed = {dialog->userName(), dialog->password()};
    });
    const QPointer<EnginePage> self(this);
    m_signingIn = true;
    const int answer = m_questions->ask(dialog);
    if (!self) {
        cancel();
        return;
    }
    m_signingIn = false;
    if (answer == QDialog::Accepted) {
        m_signIns.insert(realm, typed);
        m_signedInAddresses.insert(address);
        authenticator->setUser(typed.user);
        authenticator->setPassword(typed.password);
        return;
    }
    // Cancelled by the person; one that ended unanswered (they left the page) may come again.
    if (answer != PageQuestions::notAnswered)
        m_cancelledRealms.insert(realm);
    cancel();
}

bool EnginePage::asksForSignIn(const QUrl &address) const
{
    // The engine names no request's kind here: what the page and its frames navigated to is
    // what the person is asked about. The engine then keeps the realm's sign-in for the parts.
    return m_documents.contains(address);
}

void EnginePage::refuseCertificate(const QWebEngineCertificateError &error)
{
    QWebEngineCertificateError refused = error;
    refused.rejectCertificate();
    // Said for the page itself; what a page borrows from such a host (pictures, frames) is
    // left out silently, as other browsers do. One message at a time.
    if (error.url() != m_documentUrl)
        return;
    const QString text = certificateRefusal(error.url().host(), error.description());
    QTimer::singleShot(0, this, [this, text] {
        if (m_refusalOpen)
            return;
        m_refusalOpen = true;
        auto *refusal =
            new QMessageBox(QMessageBox::Warning, tr("Pavlon"), text, QMessageBox::Ok, owner());
        refusal->setTextFormat(Qt::PlainText);
        const QPointer<EnginePage> self(this);
        m_questions->ask(refusal);
        if (self)
            m_refusalOpen = false;
    });
}

void EnginePage::toggleFullScreen(QWebEngineFullScreenRequest request)
{
    QWebEngineView *view = QWebEngineView::forPage(this);
    if (request.toggleOn()) {
        if (!view) {
            request.reject();
            return;
        }
        request.accept();
        if (m_fullScreen)
            m_fullScreen->setReason(FullScreenWindow::Reason::ThePageAsked);
        else
            m_fullScreen = new FullScreenWindow(view, FullScreenWindow::Reason::ThePageAsked);
    } else {
        request.accept();
        delete m_fullScreen;
        if (view) {
            view->window()->activateWindow();
            view->setFocus();
        }
    }
}

void EnginePage::showThatThePageEnded(RenderProcessTerminationStatus status)
{
    if (status == NormalTerminationStatus || !m_webView)
        return;
    delete m_fullScreen;
    if (!m_endedNotice)
        m_endedNotice = new PageEndedNotice(m_webView);
    m_endedNotice->showFor(status == KilledTerminationStatus);
}

bool EnginePage::askPageQuestion(const QUrl &securityOrigin, const QString &text, bool withCancel)
{
    auto *box = new QMessageBox(
        QMessageBox::NoIcon, pageDialogTitle(securityOrigin), text,
        withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, owner());
    box->setTextFormat(Qt::PlainText);
    auto *stop = new QCheckBox(stopDialogsText(), box);
    box->setCheckBox(stop);
    bool stops = false;
    connect(box, &QDialog::finished, box, [&stops, stop] { stops = stop->isChecked(); });
    const QPointer<EnginePage> self(this);
    const bool accepted = m_questions->ask(box) == QMessageBox::Ok;
    if (self && stops)
        m_dialogsStopped = true;
    return accepted;
}

void EnginePage::javaScriptAlert(const QUrl &securityOrigin, const QString &msg)
{
    if (!m_dialogsStopped)
        askPageQuestion(securityOrigin, msg, false);
}

bool EnginePage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    // The engine asks its leave-page question here as well, in its own words. A page whose
    // dialogs are stopped is left without asking; its confirm() is answered Cancel.
    if (m_dialogsStopped)
        return msg == leavePageQuestion();
    return askPageQuestion(securityOrigin, msg, true);
}

bool EnginePage::javaScriptPrompt(const QUrl &securityOrigin, const QString &msg,
                                  const QString &defaultValue, QString *result)
{
    if (m_dialogsStopped)
        return false;
    auto *dialog = new PromptDialog(pageDialogTitle(securityOrigin), msg, defaultValue,
                                    stopDialogsText(), owner());
    QString value;
    bool stops = false;
    connect(dialog, &QDialog::finished, dialog, [&value, &stops, dialog] {
        value = dialog->value();
        stops = dialog->stopsDialogs();
    });
    const QPointer<EnginePage> self(this);
    const bool accepted = m_questions->ask(dialog) == QDialog::Accepted;
    if (self && stops)
        m_dialogsStopped = true;
    if (accepted && result)
        *result = value;
    return accepted;
}

QStringList EnginePage::chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                                    const QStringList &acceptedMimeTypes)
{
    Q_UNUSED(acceptedMimeTypes);
    // The toolkit's own dialog, which keeps no list of recent files; where it keeps its state
    // is set up with the engine.
    auto *dialog = new QFileDialog(owner(), tr("Choose File"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    switch (mode) {
    case FileSelectOpen:
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case FileSelectOpenMultiple:
        dialog->setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileSelectUploadFolder:
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setWindowTitle(tr("Choose Folder"));
        break;
    case FileSelectSave:
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        break;
    }
    if (!oldFiles.isEmpty())
        dialog->selectFile(oldFiles.first());
    QStringList chosen;
    connect(dialog, &QDialog::finished, dialog,
            [&chosen, dialog] { chosen = dialog->selectedFiles(); });
    if (m_questions->ask(dialog) != QDialog::Accepted)
        return {};
    return chosen;
}
