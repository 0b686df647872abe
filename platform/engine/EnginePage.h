#pragma once

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWebEnginePage>

#include <functional>

class DownloadManager;
class FullScreenWindow;
class PageEndedNotice;
class PagePrinter;
class PageQuestions;
class PageWindows;
class PersonActivity;
class QWebEngineProfile;
class QWebEngineView;

// The page of a web view, with what the engine leaves to its host: new windows, sign-ins,
// certificates the engine cannot verify, a page's own dialogs, permission requests, full
// screen, file choosing, printing, links for other programs and a page process that ends.
// The browser window's view and the windows that pages open have one each. Every question it
// asks is owned by the window of the web view it is shown in and is modal for the page alone
// (PageQuestions).
//
// No page can wear the person down with questions: it asks for a sign-in only for itself and
// its frames, and not again for a realm the person cancelled; its dialogs
// can be stopped until the person navigates; one question for another program and one Save
// dialog are open at a time, and files it hands over without a click are refused after the
// first (DownloadManager).
class EnginePage : public QWebEnginePage
{
    Q_OBJECT

public:
    // The web view is the widget that shows this page: its window owns the dialogs. The
    // windows that the page opens join windows; the browser window's page, which has none
    // given, keeps them, and they go with it.
    EnginePage(QWidget *webView, QWebEngineProfile *profile, PageWindows *windows = nullptr,
               QObject *parent = nullptr);
    ~EnginePage() override;

    // The schemes that the engine loads by itself; a link of any other scheme is for another
    // program of the desktop.
    static bool engineHandlesScheme(const QString &scheme);

    // Asks, once the caller has returned, whether the desktop's program for the address's
    // scheme is to open it, and starts it only on Yes.
    void offerToOpenOutside(const QUrl &url);

    // The person leaves the page by a command of its window: an address typed, a toolbar
    // button, the keys of any browser. What the page was refused until then (its dialogs, the
    // realms cancelled, a file handed over by itself) it may ask again; its open questions end
    // unanswered, and navigation runs once the engine's calls under them have returned (at once
    // when none is open).
    void personNavigates(std::function<void()> navigation);

    // The text that names a certificate the engine could not verify, and why.
    static QString certificateRefusal(const QString &host, const QString &description);

    // Asks where to print the page, for the person (Ctrl+P).
    void print();
    // Shows the web view alone on the screen, or back in its window (F11); a page's own full
    // screen ends.
    void toggleViewFullScreen();

    // The windows that this page and the others of its browser window have open.
    PageWindows *windows() const { return m_windows; }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg,
                          const QString &defaultValue, QString *result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;

private:
    struct SignIn
    {
        QString user;
        QString password;
    };

    void keepToWhatIsAsked();
    void openNewWindow(QWebEngineNewWindowRequest &request);
    void printForThePage();
    void refusePermission(const QUrl &securityOrigin, Feature feature);
    void askForSignIn(const QUrl &requestUrl, QAuthenticator *authenticator,
                      const QString &proxyHost);
    // Whether a sign-in for this address is for the person to answer: the page itself, one of
    // its frames (redirects included).
    bool asksForSignIn(const QUrl &address) const;
    void refuseCertificate(const QWebEngineCertificateError &error);
    void toggleFullScreen(QWebEngineFullScreenRequest request);
    void showThatThePageEnded(RenderProcessTerminationStatus status);
    void askToOpenOutside(const QUrl &url);
    // A page's alert, confirm and leave-page question; false when the page may open no more.
    bool askPageQuestion(const QUrl &securityOrigin, const QString &text, bool withCancel);
    // What the page was refused until the person navigated it may ask again.
    void personNavigated();
    QWidget *owner() const;

    QPointer<QWidget> m_webView;
    PageWindows *m_windows;
    PageQuestions *m_questions;
    // The person's input on the page, for its prints and for its navigations: a navigation
    // that follows it is one that the person made (a link they clicked).
    PersonActivity *m_person;
    PersonActivity *m_navigationInput;
    DownloadManager *m_downloads;
    PagePrinter *m_printer;
    QPointer<FullScreenWindow> m_fullScreen;
    QPointer<PageEndedNotice> m_endedNotice;
    // The address of the page itself, redirects included, as the engine last asked to load it,
    // and the addresses of the documents of it and its frames since.
    QUrl m_documentUrl;
    QSet<QUrl> m_documents;
    // Until the person navigates: the realms (host and realm, or proxy and realm) whose
    // sign-in the person cancelled, what they signed in with, and the addresses that got it.
    QSet<QString> m_cancelledRealms;
    QHash<QString, SignIn> m_signIns;
    QSet<QUrl> m_signedInAddresses;
    bool m_signingIn = false;
    bool m_refusalOpen = false;
    // Set when the person chose to stop this page's dialogs, until the person navigates.
    bool m_dialogsStopped = false;
};
