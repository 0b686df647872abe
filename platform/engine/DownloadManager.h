#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

class DownloadWindow;
class PageQuestions;
class PersonActivity;
class QWebEngineDownloadRequest;
class QWebEnginePage;
class QWidget;

// Saves what a page's responses hand over instead of showing it, and the page itself when the
// person saves it: it asks where, in a Save dialog proposing the server's file name, made plain
// (DownloadName), or the page's title in the person's Downloads folder, and shows each
// download's progress in a small window where it can be cancelled. A download that does not
// finish leaves nothing behind: not on cancel, not on failure, not when the program ends.
//
// A page cannot wear the person down with Save dialogs: one Save dialog is open at a time in
// the whole program, and a page that hands over file after file without the person's click gets
// the first asked about and the others refused. A local page's downloads of local files other
// than its own address (which Save Page fetches for a local PDF) are refused.
//
// The engine writes a download into a folder of its own beside the chosen place
// (".pavlon-XXXXXX/NAME.download") and the file goes to its place once whole: the engine picks
// another partial name when NAME.download is there already, so two downloads of one name, or
// a file of the person's by that name, are never mistaken for the download's own.
class DownloadManager : public QObject
{
    Q_OBJECT

public:
    // Takes the downloads of this page; the web view's window owns the dialogs, which are the
    // page's questions.
    DownloadManager(QWebEnginePage *page, QWidget *webView, PageQuestions *questions);
    ~DownloadManager() override;

    // Where the Save dialog proposes the server's file name.
    static QString proposedFilePath(const QString &suggestedFileName);
    // The person's Downloads folder, made when missing; never the home folder itself.
    static QString downloadsFolder();

    // The person gave a command for the page (an address, a toolbar button): it may hand over
    // one file by itself again.
    void personActed();

private:
    struct Choice
    {
        QString filePath;
        // The person agreed to replace the file there.
        bool replaces = false;
    };
    struct Running
    {
        quint32 id;
        QPointer<QWebEngineDownloadRequest> download;
        Choice choice;
        // The folder of its own where the engine writes it; empty for a saved page, which the
        // engine writes where it goes.
        QString stage;
        QPointer<DownloadWindow> window;
    };

    static QString suggestedFileName(const QWebEngineDownloadRequest *download);
    void saveOrRefuse(QWebEngineDownloadRequest *download);
    bool refuses(const QWebEngineDownloadRequest *download);
    void savePage(QWebEngineDownloadRequest *download);
    std::optional<Choice> askWhereToSave(const QString &suggestedFileName);
    void start(QWebEngineDownloadRequest *download, const Choice &choice);
    void follow(QWebEngineDownloadRequest *download, const Choice &choice, const QString &stage);
    void watch(QWebEngineDownloadRequest *download);
    void finish(quint32 id);
    std::vector<Running>::iterator running(quint32 id);
    void discard(quint32 id);
    void discardUnfinished();
    QWidget *owner() const;

    QWebEnginePage *m_page;
    QPointer<QWidget> m_webView;
    PageQuestions *m_questions;
    PersonActivity *m_person;
    std::vector<Running> m_running;
    // What the person chose for each download (none: not to save it). The engine hands a
    // download over again when it restarts it after a dropped connection; it goes on into the
    // same file without asking again.
    QHash<quint32, std::optional<Choice>> m_chosen;
};
