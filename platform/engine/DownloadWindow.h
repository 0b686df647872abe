#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
class QWebEngineDownloadRequest;

// The small window that follows one download: the file it goes to, how far it is, and a
// button that cancels it while it runs and closes the window once it is over. Whether a
// finished download was saved is for its manager to say, once the file is in its place.
class DownloadWindow : public QDialog
{
    Q_OBJECT

public:
    DownloadWindow(QWebEngineDownloadRequest *download, const QString &filePath, QWidget *owner);

    // Follows the download from now on in this one: the engine hands a download over anew
    // when it restarts it.
    void follow(QWebEngineDownloadRequest *download);

    // The download is in its place, at filePath; or it could not be put there, for this reason.
    void showSaved(const QString &filePath);
    void showFailed(const QString &reason);

    // Its close box and Escape cancel a download that still runs, as its button does.
    void reject() override;

signals:
    void cancelRequested();

private:
    void showProgress();
    void showState();
    void showOver(const QString &status);
    void cancelOrClose();

    QPointer<QWebEngineDownloadRequest> m_download;
    QLabel *m_file;
    QProgressBar *m_progress;
    QLabel *m_status;
    QPushButton *m_button;
    bool m_over = false;
};
