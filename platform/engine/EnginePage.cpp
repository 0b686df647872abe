#include "EnginePage.h"

#include "AddressGuard.h"
#include "DetachedProgramStart.h"
#include "DownloadManager.h"
#include "ErrorPolicy.h"
#include "FullScreenWindow.h"
#include "PageEndedNotice.h"
#include "PagePrinter.h"
#include "PageWindow.h"
#include "PageWindows.h"
#include "PersonActivity.h"
#include "PromptDialog.h"
#include "Schemes.h"
#include "SignInDialog.h"

#include <QAuthenticator>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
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

} // namespace

EnginePage::EnginePage(QWidget *webView, QWebEngineProfile *profile, PageWindows *windows,
                       QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_webView(webView)
    , m_windows(windows ? windows : new PageWindows(this))
    , m_person(new PersonActivity(this))
    , m_downloads(new DownloadManager(this, webView))
    , m_printer(new PagePrinter(this))
{
    keepToWhatIsAsked();
    m_person->watch(webView);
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
    connect(this, &QWebEnginePage::loadStarted, this, [this] {
        m_dialogsStopped = false;
        delete m_endedNotice;
    });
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
    // Links of other schemes reach acceptNavigationRequest only when the person clicked them.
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
    return m_webView ? m_webView->window() : nullptr;
}

bool EnginePage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // The engine hands a link of a scheme it does not load to the desktop's opener once this
    // accepts it; the person is asked first, after the engine's call has returned.
    if (!engineHandlesScheme(url.scheme())) {
        offerToOpenOutside(url);
        return false;
    }
    if (isMainFrame)
        m_documentUrl = url;
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

void EnginePage::offerToOpenOutside(const QUrl &url)
{
    QTimer::singleShot(0, this, [this, url] { askToOpenOutside(url); });
}

void EnginePage::askToOpenOutside(const QUrl &url)
{
    QMessageBox question(QMessageBox::Question, tr("Pavlon"),
                         tr("This page wants to open a \"%1:\" link with another program of this "
                            "desktop:\n\n%2\n\nOpen it with the desktop's program?")
                             .arg(url.scheme(), url.toDisplayString()),
                         QMessageBox::Yes | QMessageBox::No, owner());
    question.setTextFormat(Qt::PlainText);
    question.setDefaultButton(QMessageBox::No);
    question.setEscapeButton(QMessageBox::No);
    if (question.exec() != QMessageBox::Yes)
        return;
    try {
        DetachedProgramStart().startWithArguments(
            desktopOpener, {url.toString(QUrl::FullyEncoded).toStdU16String()});
    } catch (const PlatformError &) {
        QMessageBox failure(
            QMessageBox::Warning, tr("Pavlon"),
            tr("The desktop's program for \"%1:\" links could not be started.").arg(url.scheme()),
            QMessageBox::Ok, owner());
        failure.setTextFormat(Qt::PlainText);
        failure.exec();
    }
}

void EnginePage::openNewWindow(QWebEngineNewWindowRequest &request)
{
    // A window that a script opens by itself, on load or from a timer, is refused. The engine
    // takes the click's activation with the first window it opens, so that one click opens
    // one window.
    if (!request.isUserInitiated())
        return;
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
    const bool proxy = !proxyHost.isEmpty();
    SignInDialog dialog(proxy ? proxyHost : requestUrl.host(), authenticator->realm(), proxy,
                        owner());
    if (dialog.exec() == QDialog::Accepted) {
        authenticator->setUser(dialog.userName());
        authenticator->setPassword(dialog.password());
    } else {
        // A null authenticator cancels the sign-in: the engine shows the server's own answer.
        *authenticator = QAuthenticator();
    }
}

void EnginePage::refuseCertificate(const QWebEngineCertificateError &error)
{
    QWebEngineCertificateError refused = error;
    refused.rejectCertificate();
    // Said for the page itself; what a page borrows from such a host (pictures, frames) is
    // left out silently, as other browsers do.
    if (error.url() != m_documentUrl)
        return;
    const QString text = certificateRefusal(error.url().host(), error.description());
    QTimer::singleShot(0, this, [this, text] {
        QMessageBox refusal(QMessageBox::Warning, tr("Pavlon"), text, QMessageBox::Ok, owner());
        refusal.setTextFormat(Qt::PlainText);
        refusal.exec();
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
    QMessageBox box(QMessageBox::NoIcon, pageDialogTitle(securityOrigin), text,
                    withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, owner());
    box.setTextFormat(Qt::PlainText);
    auto *stop = new QCheckBox(stopDialogsText(), &box);
    box.setCheckBox(stop);
    const bool accepted = box.exec() == QMessageBox::Ok;
    m_dialogsStopped = stop->isChecked();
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
    PromptDialog dialog(pageDialogTitle(securityOrigin), msg, defaultValue, stopDialogsText(),
                        owner());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    m_dialogsStopped = dialog.stopsDialogs();
    if (accepted && result)
        *result = dialog.value();
    return accepted;
}

QStringList EnginePage::chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                                    const QStringList &acceptedMimeTypes)
{
    Q_UNUSED(acceptedMimeTypes);
    // The toolkit's own dialog, which keeps no list of recent files; where it keeps its state
    // is set up with the engine.
    QFileDialog dialog(owner(), tr("Choose File"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    switch (mode) {
    case FileSelectOpen:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileSelectOpenMultiple:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileSelectUploadFolder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setWindowTitle(tr("Choose Folder"));
        break;
    case FileSelectSave:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        break;
    }
    if (!oldFiles.isEmpty())
        dialog.selectFile(oldFiles.first());
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}
