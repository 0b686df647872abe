#pragma once

#include <QPointer>
#include <QWebEnginePage>

class DownloadManager;
class FullScreenWindow;
class PageEndedNotice;
class PagePrinter;
class PageWindows;
class PersonActivity;
class QWebEngineProfile;
class QWebEngineView;

// The page of a web view, with what the engine leaves to its host: new windows, sign-ins,
// certificates the engine cannot verify, a page's own dialogs, permission requests, full
// screen, file choosing, printing, links for other programs and a page process that ends.
// The browser window's view and the windows that pages open have one each. Every question it
// asks is owned by the window of the web view it is shown in.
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
    void keepToWhatIsAsked();
    void openNewWindow(QWebEngineNewWindowRequest &request);
    void printForThePage();
    void refusePermission(const QUrl &securityOrigin, Feature feature);
    void askForSignIn(const QUrl &requestUrl, QAuthenticator *authenticator,
                      const QString &proxyHost);
    void refuseCertificate(const QWebEngineCertificateError &error);
    void toggleFullScreen(QWebEngineFullScreenRequest request);
    void showThatThePageEnded(RenderProcessTerminationStatus status);
    void askToOpenOutside(const QUrl &url);
    // A page's alert, confirm and leave-page question; false when the page may open no more.
    bool askPageQuestion(const QUrl &securityOrigin, const QString &text, bool withCancel);
    QWidget *owner() const;

    QPointer<QWidget> m_webView;
    PageWindows *m_windows;
    PersonActivity *m_person;
    DownloadManager *m_downloads;
    PagePrinter *m_printer;
    QPointer<FullScreenWindow> m_fullScreen;
    QPointer<PageEndedNotice> m_endedNotice;
    // The address of the page itself, redirects included, as the engine last asked to load it.
    QUrl m_documentUrl;
    // Set when the person chose to stop this page's dialogs; a new page starts without it.
    bool m_dialogsStopped = false;
};
