#include "platform/engine/DownloadManager.h"

#include "platform/core/DownloadName.h"
#include "platform/engine/DownloadOrigin.h"
#include "platform/engine/DownloadWindow.h"
#include "platform/engine/PageQuestions.h"
#include "platform/engine/PersonActivity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <algorithm>
#include <cstdio>

namespace {

// One Save dialog at a time in the whole program: a download that comes while it is open is
// refused.
bool saveQuestionOpen = false;

// How many other names the file may try when the chosen one was taken meanwhile.
constexpr int otherNames = 1000;

// The engine moves its partial file into a download's folder (making the folder again if it
// has gone) and deletes it when the download is cancelled, on a thread of its own, a moment
// after the cancel: the folder is removed again for a while, this often and this far apart.
constexpr int removalAttempts = 15;
constexpr int removalPauseMs = 200;

void removeFolder(const QString &folder, int attemptsLeft = removalAttempts)
{
    QDir(folder).removeRecursively();
    if (attemptsLeft > 0)
        QTimer::singleShot(removalPauseMs, qApp,
                           [folder, attemptsLeft] { removeFolder(folder, attemptsLeft - 1); });
}

// The same as the program ends, when no timer runs any more: a shorter while, waiting.
void removeFolderNow(const QString &folder)
{
    for (int attempt = 0; attempt < removalAttempts; ++attempt) {
        QDir(folder).removeRecursively();
        QThread::msleep(removalPauseMs / 4);
    }
}

} // namespace

DownloadManager::DownloadManager(QWebEnginePage *page, QWidget *webView, PageQuestions *questions)
    : QObject(page)
    , m_page(page)
    , m_webView(webView)
    , m_questions(questions)
    , m_person(new PersonActivity(PersonActivity::FirstRequest::Granted, this))
{
    m_person->watch(webView);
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

QString DownloadManager::downloadsFolder()
{
    const QString home = QDir::homePath();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The desktop's folder settings may name the home folder itself, and root has none.
    if (folder.isEmpty() || QDir(folder) == QDir(home))
        folder = QDir(home).filePath(QStringLiteral("Downloads"));
    QDir().mkpath(folder);
    return folder;
}

QString DownloadManager::proposedFilePath(const QString &suggestedFileName)
{
    return QDir(downloadsFolder()).filePath(DownloadName::proposed(suggestedFileName));
}

void DownloadManager::personActed()
{
    m_person->grant();
}

QWidget *DownloadManager::owner() const
{
    return m_questions->owner();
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
    if (DownloadOrigin::pageOf(download) != m_page)
        return;
    if (download->isSavePageDownload()) {
        savePage(download);
        return;
    }
    const auto chosen = m_chosen.constFind(download->id());
    if (chosen != m_chosen.constEnd()) {
        const auto restarted = running(download->id());
        if (!*chosen || restarted == m_running.end()) {
            download->cancel();
            return;
        }
        restarted->download = download;
        download->setDownloadDirectory(restarted->stage);
        download->setDownloadFileName(QFileInfo(restarted->choice.filePath).fileName());
        download->accept();
        if (restarted->window)
            restarted->window->follow(download);
        watch(download);
        return;
    }
    // A download that is not accepted before this returns is cancelled by the engine, having
    // written nothing.
    if (refuses(download)) {
        download->cancel();
        return;
    }
    const QPointer<QWebEngineDownloadRequest> asked(download);
    const QPointer<DownloadManager> self(this);
    const std::optional<Choice> choice = askWhereToSave(suggestedFileName(download));
    if (!self || !asked)
        return;
    m_chosen.insert(download->id(), choice);
    if (!choice) {
        download->cancel();
        return;
    }
    start(download, *choice);
}

bool DownloadManager::refuses(const QWebEngineDownloadRequest *download)
{
    // A local page could copy any local file to where the person saves it. Its own address is
    // what the person sees already, and what "Save page" saves of a local PDF in the viewer.
    if (download->url().isLocalFile() && download->url().adjusted(QUrl::RemoveFragment) !=
                                             m_page->url().adjusted(QUrl::RemoveFragment))
        return true;
    if (saveQuestionOpen)
        return true;
    // The first by itself, the others only after the person acted on the page.
    return !m_person->takeRequest();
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
    auto *dialog =
        new QFileDialog(owner(), tr("Save Page"), proposedFilePath(name + QStringLiteral(".html")));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const auto &format : formats)
        filters.append(tr(format.filter));
    dialog->setNameFilters(filters);
    dialog->setDefaultSuffix(QString::fromLatin1(formats[0].suffix));
    connect(dialog, &QFileDialog::filterSelected, dialog, [dialog, filters](const QString &filter) {
        const qsizetype at = filters.indexOf(filter);
        if (at >= 0)
            dialog->setDefaultSuffix(QString::fromLatin1(formats[at].suffix));
    });
    QString filePath;
    qsizetype chosen = 0;
    connect(dialog, &QDialog::finished, dialog, [&, dialog] {
        filePath = dialog->selectedFiles().value(0);
        chosen = std::max<qsizetype>(0, filters.indexOf(dialog->selectedNameFilter()));
    });
    const QPointer<QWebEngineDownloadRequest> asked(download);
    const QPointer<DownloadManager> self(this);
    const bool accepted = m_questions->ask(dialog) == QDialog::Accepted;
    if (!self || !asked)
        return;
    if (!accepted || filePath.isEmpty()) {
        download->cancel();
        return;
    }
    download->setSavePageFormat(formats[chosen].format);
    const QFileInfo target(filePath);
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    download->accept();
    // The engine writes a saved page where it goes, without a partial file.
    follow(download, {filePath, true}, QString());
}

std::optional<DownloadManager::Choice>
DownloadManager::askWhereToSave(const QString &suggestedFileName)
{
    saveQuestionOpen = true;
    const auto reopen = qScopeGuard([] { saveQuestionOpen = false; });
    // The toolkit's own dialog, which keeps no list of recent files, and where it keeps its
    // state is set up with the engine. It starts from the Downloads folder.
    QString proposed = proposedFilePath(suggestedFileName);
    for (;;) {
        auto *dialog = new QFileDialog(owner(), tr("Save File"), proposed);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        // Asked below, as a question of the page: the dialog's own would block every window.
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        QString filePath;
        connect(dialog, &QDialog::finished, dialog,
                [&filePath, dialog] { filePath = dialog->selectedFiles().value(0); });
        if (m_questions->ask(dialog) != QDialog::Accepted || filePath.isEmpty())
            return std::nullopt;
        const QFileInfo target(filePath);
        if (!target.exists() && !target.isSymLink())
            return Choice{filePath, false};
        auto *replace = new QMessageBox(
            QMessageBox::Warning, tr("Save File"),
            tr("%1 already exists.\nDo you want to replace it?").arg(target.fileName()),
            QMessageBox::Yes | QMessageBox::No, owner());
        replace->setTextFormat(Qt::PlainText);
        replace->setDefaultButton(QMessageBox::No);
        const int answer = m_questions->ask(replace);
        if (answer == QMessageBox::Yes)
            return Choice{filePath, true};
        if (answer == PageQuestions::notAnswered)
            return std::nullopt;
        // No: back to the Save dialog, as the toolkit's own question goes.
        proposed = filePath;
    }
}

void DownloadManager::start(QWebEngineDownloadRequest *download, const Choice &choice)
{
    const QFileInfo target(choice.filePath);
    QDir().mkpath(target.absolutePath());
    QTemporaryDir stage(QDir(target.absolutePath()).filePath(QStringLiteral(".pavlon-XXXXXX")));
    if (!stage.isValid()) {
        download->cancel();
        auto *failure = new QMessageBox(
            QMessageBox::Warning, tr("Save File"),
            tr("%1 cannot be saved there: %2").arg(target.fileName(), stage.errorString()),
            QMessageBox::Ok, owner());
        failure->setTextFormat(Qt::PlainText);
        m_questions->ask(failure);
        return;
    }
    stage.setAutoRemove(false);
    download->setDownloadDirectory(stage.path());
    download->setDownloadFileName(target.fileName());
    download->accept();
    follow(download, choice, stage.path());
}

void DownloadManager::follow(QWebEngineDownloadRequest *download, const Choice &choice,
                             const QString &stage)
{
    auto *window = new DownloadWindow(download, choice.filePath, owner());
    const quint32 id = download->id();
    m_running.push_back({id, download, choice, stage, window});
    connect(window, &DownloadWindow::cancelRequested, this, [this, id] { discard(id); });
    watch(download);
    window->show();
}

void DownloadManager::watch(QWebEngineDownloadRequest *download)
{
    const quint32 id = download->id();
    connect(download, &QWebEngineDownloadRequest::stateChanged, this,
            [this, id](QWebEngineDownloadRequest::DownloadState state) {
                switch (state) {
                case QWebEngineDownloadRequest::DownloadCompleted:
                    finish(id);
                    break;
                // The engine keeps an interrupted download's partial file, for resuming it.
                case QWebEngineDownloadRequest::DownloadInterrupted:
                case QWebEngineDownloadRequest::DownloadCancelled:
                    discard(id);
                    break;
                default:
                    break;
                }
            });
}

void DownloadManager::finish(quint32 id)
{
    const auto entry = running(id);
    if (entry == m_running.end())
        return;
    const Running finished = *entry;
    m_running.erase(entry);
    QString placed = finished.choice.filePath;
    bool inPlace = true;
    if (!finished.stage.isEmpty()) {
        const QFileInfo target(finished.choice.filePath);
        const QString written = QDir(finished.stage).filePath(target.fileName());
        if (finished.choice.replaces) {
            // The person agreed: the old file goes as the new one takes its name.
            inPlace = std::rename(QFile::encodeName(written).constData(),
                                  QFile::encodeName(placed).constData()) == 0;
        } else {
            // Never over a file that came there meanwhile: beside it, numbered.
            inPlace = QFile::rename(written, placed);
            for (int n = 2; !inPlace && n <= otherNames && QFileInfo::exists(placed); ++n) {
                placed = target.dir().filePath(DownloadName::numbered(target.fileName(), n));
                inPlace = QFile::rename(written, placed);
            }
        }
        removeFolder(finished.stage);
    }
    if (!finished.window)
        return;
    if (inPlace)
        finished.window->showSaved(placed);
    else
        finished.window->showFailed(tr("it could not be put in its place"));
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
    // Cancelling makes the engine delete its partial file, later, on a thread of its own; the
    // folder of the download's own goes with whatever is in it.
    if (discarded.download &&
        (!discarded.download->isFinished() ||
         discarded.download->state() == QWebEngineDownloadRequest::DownloadInterrupted))
        discarded.download->cancel();
    if (!discarded.stage.isEmpty())
        removeFolder(discarded.stage);
}

void DownloadManager::discardUnfinished()
{
    while (!m_running.empty()) {
        const Running running = m_running.back();
        m_running.pop_back();
        if (running.download && !running.download->isFinished())
            running.download->cancel();
        // The program may end before the engine's own deletion has run.
        if (!running.stage.isEmpty())
            removeFolderNow(running.stage);
    }
}
