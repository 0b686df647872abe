#include "platform/engine/DownloadOrigin.h"

#include <QPointer>
#include <QUrl>
#include <QWebEngineDownloadRequest>

namespace {

// The engine's own data of a download request (qwebenginedownloadrequest_p.h of Qt WebEngine
// 6.4, which Debian does not ship whole), up to the page that it reads without a check.
struct RequestData
{
    bool downloadFinished;
    quint32 downloadId;
    qint64 startTime;
    QWebEngineDownloadRequest::DownloadState downloadState;
    QWebEngineDownloadRequest::SavePageFormat savePageFormat;
    QWebEngineDownloadRequest::DownloadInterruptReason interruptReason;
    QString downloadPath;
    const QUrl downloadUrl;
    QString mimeType;
    bool downloadPaused;
    QString suggestedFileName;
    QString downloadDirectory;
    QString downloadFileName;
    bool isCustomFileName;
    qint64 totalBytes;
    qint64 receivedBytes;
    bool isSavePageDownload;
    QWebEngineDownloadRequest *q_ptr;
    QPointer<QObject> profileAdapter;
    const void *adapterClient;
};

// Reaches the request's protected data pointer, as a class derived from it may.
struct RequestAccess : QWebEngineDownloadRequest
{
    static const RequestData *dataOf(QWebEngineDownloadRequest *download)
    {
        return reinterpret_cast<const RequestData *>((download->*(&RequestAccess::d_ptr)).data());
    }
};

} // namespace

QWebEnginePage *DownloadOrigin::pageOf(QWebEngineDownloadRequest *download)
{
    const RequestData *data = RequestAccess::dataOf(download);
    // The layout is the one above only if the request's own fields are where it puts them;
    // otherwise (another release of the engine) the engine's reading is the only one left.
    const bool knownLayout = data->q_ptr == download && data->downloadId == download->id() &&
                             data->isSavePageDownload == download->isSavePageDownload();
    if (knownLayout && !data->adapterClient)
        return nullptr;
    return download->page();
}
