#pragma once

#include <QPointer>
#include <QWebEnginePage>

class DownloadManager;
class FullScreenWindow;
class PageEndedNotice;

// The page of the web view, with what the engine leaves to its host: new windows, sign-ins,
// certificates the engine cannot verify, a page's own dialogs, permission requests, full
// screen, file choosing, links for other programs and a page process that ends. Every
// question it asks is owned by the window of the web view it is shown in.
class EnginePage : public QWebEnginePage
{
    Q_OBJECT

public:
    // The web view is the widget that shows this page: its window owns the dialogs.
    EnginePage(QWidget *webView, QObject *parent = nullptr);
    ~EnginePage() override;

    // The schemes that the engine loads by itself; a link of any other scheme is for another
    // program of the desktop.
    static bool engineHandlesScheme(const QString &scheme);

    // Asks, once the caller has returned, whether the desktop's program for the address's
    // scheme is to open it, and starts it only on Yes.
    void offerToOpenOutside(const QUrl &url);

    // The text that names a certificate the engine could not verify, and why.
    static QString certificateRefusal(const QString &host, const QString &description);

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
    void openNewWindowHere(QWebEngineNewWindowRequest &request);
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
    DownloadManager *m_downloads;
    QPointer<FullScreenWindow> m_fullScreen;
    QPointer<PageEndedNotice> m_endedNotice;
    // The address of the page itself, redirects included, as the engine last asked to load it.
    QUrl m_documentUrl;
    // Set when the person chose to stop this page's dialogs; a new page starts without it.
    bool m_dialogsStopped = false;
};
