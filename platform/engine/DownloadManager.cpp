#include "DownloadManager.h"

#include "DownloadWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <algorithm>

DownloadManager::DownloadManager(QWebEnginePage *page, QWidget *webView)
    : QObject(page)
    , m_page(page)
    , m_webView(webView)
{
    // The engine hands every download of the profile here; each page's manager takes its own.
    connect(page->profile(), &QWebEngineProfile::downloadRequested, this,
            &DownloadManager::saveOrRefuse);
    // The normal end of the program, whatever ends it (Exit, the close box, a signal): the
    // engine would otherwise leave a running download's partial file where it was.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &DownloadManager::discardUnfinished);
}

DownloadManager::~DownloadManager()
{
    discardUnfinished();
}

QString DownloadManager::partialFilePath(const QString &filePath)
{
    return filePath + QStringLiteral(".download");
}

QString DownloadManager::proposedFilePath(const QString &suggestedFileName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Proposed, never made: a person without a Downloads folder starts in the home folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString name = QFileInfo(suggestedFileName).fileName();
    return QDir(folder).filePath(name.isEmpty() ? QStringLiteral("download") : name);
}

QString DownloadManager::suggestedFileName(const QWebEngineDownloadRequest *download)
{
    // The engine saves a PDF that its viewer shows ("Save page") as a download of its address,
    // and names it after the address, which may have no ending (/report?id=7); the file is
    // then offered as NAME.pdf, as for a PDF that the server hands over without one.
    QString name = download->suggestedFileName();
    if (!name.isEmpty() && download->mimeType() == QLatin1String("application/pdf") &&
        !name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        name += QLatin1String(".pdf");
    return name;
}

void DownloadManager::saveOrRefuse(QWebEngineDownloadRequest *download)
{
    if (download->page() != m_page)
        return;
    if (download->isSavePageDownload()) {
        savePage(download);
        return;
    }
    const auto chosen = m_chosen.constFind(download->id());
    if (chosen != m_chosen.constEnd()) {
        const auto restarted = running(download->id());
        if (chosen->isEmpty() || restarted == m_running.end()) {
            download->cancel();
            return;
        }
        restarted->download = download;
        saveTo(download, *chosen);
        if (restarted->window)
            restarted->window->follow(download);
        watch(download);
        return;
    }
    // A download that is not accepted before this returns is cancelled by the engine, having
    // written nothing.
    const QString filePath = askWhereToSave(suggestedFileName(download));
    m_chosen.insert(download->id(), filePath);
    if (filePath.isEmpty()) {
        download->cancel();
        return;
    }
    saveTo(download, filePath);
    follow(download, filePath, partialFilePath(filePath));
}

void DownloadManager::savePage(QWebEngineDownloadRequest *download)
{
    // The page as it shows, with its parts: as NAME.html beside a folder NAME_files, which
    // opens again from the disk as it showed, or as one MHTML file.
    static const struct
    {
        QWebEngineDownloadRequest::SavePageFormat format;
        const char *filter;
        const char *suffix;
    } formats[] = {
        {QWebEngineDownloadRequest::CompleteHtmlSaveFormat,
         QT_TRANSLATE_NOOP("DownloadManager", "Web page, complete (*.html *.htm)"), "html"},
        {QWebEngineDownloadRequest::MimeHtmlSaveFormat,
         QT_TRANSLATE_NOOP("DownloadManager", "Web page, single file (*.mhtml *.mht)"), "mhtml"},
    };
    QString name = QFileInfo(download->suggestedFileName()).completeBaseName();
    if (name.isEmpty())
        name = m_page->title();
    QFileDialog dialog(m_webView ? m_webView->window() : nullptr, tr("Save Page"),
                       proposedFilePath(name + QStringLiteral(".html")));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const auto &format : formats)
        filters.append(tr(format.filter));
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QString::fromLatin1(formats[0].suffix));
    connect(&dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog, &filters](const QString &filter) {
                const qsizetype at = filters.indexOf(filter);
                if (at >= 0)
                    dialog.setDefaultSuffix(QString::fromLatin1(formats[at].suffix));
            });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        download->cancel();
        return;
    }
    const qsizetype chosen = std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter()));
    download->setSavePageFormat(formats[chosen].format);
    saveTo(download, dialog.selectedFiles().constFirst());
    // The engine writes a saved page where it goes, without a partial file.
    follow(download, dialog.selectedFiles().constFirst(), QString());
}

void DownloadManager::saveTo(QWebEngineDownloadRequest *download, const QString &filePath)
{
    const QFileInfo target(filePath);
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    download->accept();
}

QString DownloadManager::askWhereToSave(const QString &suggestedFileName) const
{
    // The toolkit's own dialog: it asks before it replaces a file, keeps no list of recent
    // files, and where it keeps its state is set up with the engine. It starts each time from
    // the Downloads folder.
    QFileDialog dialog(m_webView ? m_webView->window() : nullptr, tr("Save File"),
                       proposedFilePath(suggestedFileName));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void DownloadManager::follow(QWebEngineDownloadRequest *download, const QString &filePath,
                             const QString &partialFile)
{
    auto *window =
        new DownloadWindow(download, filePath, m_webView ? m_webView->window() : nullptr);
    const quint32 id = download->id();
    m_running.push_back({id, download, partialFile, window});
    connect(window, &DownloadWindow::cancelRequested, this, [this, id] { discard(id); });
    watch(download);
    window->show();
}

void DownloadManager::watch(QWebEngineDownloadRequest *download)
{
    const quint32 id = download->id();
    connect(download, &QWebEngineDownloadRequest::stateChanged, this,
            [this, id, download](QWebEngineDownloadRequest::DownloadState state) {
                // The engine keeps an interrupted download's partial file, for resuming it.
                if (state == QWebEngineDownloadRequest::DownloadInterrupted)
                    discard(id);
                else if (download->isFinished() && running(id) != m_running.end())
                    m_running.erase(running(id));
            });
}

std::vector<DownloadManager::Running>::iterator DownloadManager::running(quint32 id)
{
    return std::find_if(m_running.begin(), m_running.end(),
                        [id](const Running &entry) { return entry.id == id; });
}

void DownloadManager::discard(quint32 id)
{
    const auto entry = running(id);
    if (entry == m_running.end())
        return;
    const Running discarded = *entry;
    m_running.erase(entry);
    // Cancelling makes the engine delete the partial file, later, on a thread of its own.
    if (discarded.download &&
        (!discarded.download->isFinished() ||
         discarded.download->state() == QWebEngineDownloadRequest::DownloadInterrupted))
        discarded.download->cancel();
    if (!discarded.partialFile.isEmpty())
        QFile::remove(discarded.partialFile);
}

void DownloadManager::discardUnfinished()
{
    while (!m_running.empty()) {
        const Running running = m_running.back();
        m_running.pop_back();
        if (running.download && !running.download->isFinished())
            running.download->cancel();
        // The program may end before the engine's own deletion has run.
        if (!running.partialFile.isEmpty())
            QFile::remove(running.partialFile);
    }
}
