#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class DownloadWindow;
class QWebEngineDownloadRequest;
class QWebEnginePage;
class QWidget;

// Saves what a page's responses hand over instead of showing it, and the page itself when the
// person saves it: it asks where, in a Save dialog proposing the server's file name (or the
// page's title) in the person's Downloads folder, and shows each download's progress in a
// small window where it can be cancelled. A download that does not finish leaves nothing
// behind: not on cancel, not on failure, not when the program ends.
class DownloadManager : public QObject
{
    Q_OBJECT

public:
    // Takes the downloads of this page; the web view's window owns the dialogs.
    DownloadManager(QWebEnginePage *page, QWidget *webView);
    ~DownloadManager() override;

    // The file that the engine writes while a download runs, renamed to the chosen name once
    // it has everything.
    static QString partialFilePath(const QString &filePath);

    // Where the Save dialog proposes the server's file name.
    static QString proposedFilePath(const QString &suggestedFileName);

private:
    // A download under way: its request, the partial file it is written to, its window.
    struct Running
    {
        quint32 id;
        QPointer<QWebEngineDownloadRequest> download;
        // Empty where the engine writes none.
        QString partialFile;
        QPointer<DownloadWindow> window;
    };

    static QString suggestedFileName(const QWebEngineDownloadRequest *download);
    void saveOrRefuse(QWebEngineDownloadRequest *download);
    void savePage(QWebEngineDownloadRequest *download);
    QString askWhereToSave(const QString &suggestedFileName) const;
    void saveTo(QWebEngineDownloadRequest *download, const QString &filePath);
    void follow(QWebEngineDownloadRequest *download, const QString &filePath,
                const QString &partialFile);
    void watch(QWebEngineDownloadRequest *download);
    std::vector<Running>::iterator running(quint32 id);
    void discard(quint32 id);
    void discardUnfinished();

    QWebEnginePage *m_page;
    QPointer<QWidget> m_webView;
    std::vector<Running> m_running;
    // What the person chose for each download (empty: not to save it). The engine hands a
    // download over again when it restarts it after a dropped connection; it goes on into the
    // same file without asking again.
    QHash<quint32, QString> m_chosen;
};
