/*
 * Tests, on the real engine, what the browser window does with files that pages offer. A download
 * must land byte for byte where the file dialog points, under a name stripped of folders, leading
 * dots, control and direction characters, and short enough for its ".download" partial file. A
 * cancelled, dropped or abandoned download must leave nothing, and an existing file is replaced
 * only after a Yes. Each case registers pages on the suite's loopback server and queues answers to
 * the coming dialogs with answers.answerNext, in the order the dialogs will appear. It then clicks
 * the page and polls with QTRY macros. main gives the process a fresh HOME, so no Downloads folder
 * or folder settings exist at first.
 */
#include "browser/Pavlon.h"
#include "platform/engine/DownloadManager.h"
#include "platform/engine/EngineWebView.h"
#include "tests/support/EnginePages.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/NextDialog.h"
#include "tests/support/PageSuite.h"
#include "tests/support/RealEngine.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

namespace {

using EnginePages::buttonPage;
using EnginePages::entriesIn;
using EnginePages::press;

// Seeded with the size, so a given size yields the same bytes on every run. fillRange writes size
// / 4 words of 32 bits: 24 MiB is 25165824 bytes, which is 6291456 words, covering every byte
// because each size used here is a multiple of 4.
QByteArray someBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(size);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

QByteArray contentsOf(const QString &filePath)
{
    QFile file(filePath);
    // A file that cannot be opened reads as an empty array; every expected body compared against
    // it here is non-empty, so a missing file still fails the comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file that the engine writes while a download runs, in a folder below this one.
QString partialFileIn(const QString &folder)
{
    // Only subfolders are searched, hidden ones included, so a NAME.download lying directly in the
    // folder is never returned; partialFilesAreTheDownloadsOwn relies on that to tell the engine's
    // partial file from the person's own.
    for (const QString &below :
         QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QDirIterator partial(QDir(folder).filePath(below), {QStringLiteral("*.download")},
                             QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        // The first match is returned; with two downloads running, which one comes back is left to
        // the iteration order.
        if (partial.hasNext())
            return partial.next();
    }
    // An empty path gives a QFileInfo of size 0, so the polls that call this keep waiting rather
    // than failing at once.
    return QString();
}

} // namespace

// What the web view does with the files that pages hand over: saved where the person says,
// under a name made plain, in a partial file of the download's own, and nothing left of what
// does not finish; on the real engine, against loopback servers, in a home of the suite's own.
class PageDownloadsTest : public PageSuite
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void attachmentIsSavedByteForByte();
    void unfinishedDownloadLeavesNothing_data();
    void unfinishedDownloadLeavesNothing();
    void existingFileIsReplacedOnlyWhenAsked();
    void downloadNamesArePlain_data();
    void downloadNamesArePlain();
    void downloadsFolderIsNeverHome();
    void partialFilesAreTheDownloadsOwn_data();
    void partialFilesAreTheDownloadsOwn();
    void localPageDownloadsNoLocalFile_data();
    void localPageDownloadsNoLocalFile();

private:
    // Queues the answer to the next file dialog; an empty filePath cancels it, and proposed, when
    // given, receives the path the dialog offered.
    void saveAs(const QString &filePath, QString *proposed = nullptr);
    // Looked up by object name among all the window's descendants, so the first one found is
    // returned when several downloads run.
    QWidget *downloadWindow() const { return window->findChild<QWidget *>("downloadWindow"); }
    QString downloadStatus() const;
};

void PageDownloadsTest::init()
{
    beginCase();
}

void PageDownloadsTest::cleanup()
{
    endCase();
}

void PageDownloadsTest::saveAs(const QString &filePath, QString *proposed)
{
    // The lambda runs only when the dialog appears, during a later wait, so filePath is captured
    // by value and proposed must point to a variable that outlives that wait. A failing QVERIFY
    // inside it returns from the lambda only.
    answers.answerNext([filePath, proposed, this](QWidget *dialog) {
        auto *fileDialog = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(fileDialog);
        QCOMPARE(fileDialog->parentWidget(), window.get());
        // The non-native dialog is what lets the test find its line edit by object name.
        QVERIFY(fileDialog->testOption(QFileDialog::DontUseNativeDialog));
        if (proposed)
            *proposed = fileDialog->selectedFiles().value(0);
        if (filePath.isEmpty()) {
            fileDialog->reject();
            return;
        }
        // Typed, as a person may: the dialog's list fills in the background.
        fileDialog->findChild<QLineEdit *>("fileNameEdit")->setText(filePath);
        static_cast<QDialog *>(fileDialog)->accept(); // asks before replacing a file
    });
}

QString PageDownloadsTest::downloadStatus() const
{
    // Null before any download window exists, so the result is then empty and QTRY comparisons
    // keep polling instead of dereferencing null.
    auto *status = window->findChild<QLabel *>("downloadStatus");
    return status ? status->text() : QString();
}

void PageDownloadsTest::attachmentIsSavedByteForByte()
{
    // Tens of megabytes, slowly: 24 MiB in pieces of 256 KiB, one every 10 ms.
    const QByteArray data = someBytes(24 << 20);
    // 24 MiB in 256 KiB pieces is 96 pieces, at 10 ms each at least about a second of transfer.
    // The server's name keeps its space, which the proposal must preserve.
    server->addAttachment("/report", "report 2024.bin", data, 256 << 10, 10);
    server->addPage("/files", buttonPage("Files", "location.href='/report'"));
    openAndWait("/files", "Files");
    const QString target = saved->filePath(QStringLiteral("report.bin"));
    QString proposed;
    saveAs(target, &proposed);
    clickPage();

    QTRY_VERIFY_WITH_TIMEOUT(downloadWindow(), 15000);
    QCOMPARE(proposed, DownloadManager::proposedFilePath(QStringLiteral("report 2024.bin")));
    // The proposal keeps the server's name with its space, in whatever folder proposedFilePath
    // picks.
    QVERIFY(proposed.endsWith(QLatin1String("/report 2024.bin")));
    QCOMPARE(downloadWindow()->parentWidget(), window.get());
    // Not modal, so the page stays usable while the download runs.
    QVERIFY(!downloadWindow()->isModal());
    QTRY_COMPARE_WITH_TIMEOUT(downloadStatus(), QStringLiteral("Saved."), 30000);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256),
             QCryptographicHash::hash(data, QCryptographicHash::Sha256));
    // Only the chosen file remains; the partial file and the folder holding it must be gone.
    QCOMPARE(entriesIn(saved->path()), QStringList{QStringLiteral("report.bin")});
}

void PageDownloadsTest::unfinishedDownloadLeavesNothing_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("cancelled in its window") << QStringLiteral("cancel");
    QTest::newRow("the server drops the connection") << QStringLiteral("drop");
    QTest::newRow("its progress window closed") << QStringLiteral("escape");
    QTest::newRow("the window closes") << QStringLiteral("close");
}

void PageDownloadsTest::unfinishedDownloadLeavesNothing()
{
    QFETCH(QString, ending);
    const QByteArray data = someBytes(24 << 20);
    // 24 MiB in 128 KiB pieces is 192 pieces; at 20 ms each the transfer takes at least 3.8 s, so
    // it is still running when each ending is applied. Only the drop row passes 3 << 20 in place
    // of -1.
    server->addAttachment("/report", "report.bin", data, 128 << 10, 20,
                          ending == QLatin1String("drop") ? 3 << 20 : -1);
    server->addPage("/files", buttonPage("Files", "location.href='/report'"));
    openAndWait("/files", "Files");
    const QString target = saved->filePath(QStringLiteral("report.bin"));
    saveAs(target);
    clickPage();
    QTRY_VERIFY_WITH_TIMEOUT(downloadWindow(), 15000);
    // Under way: the engine writes into its partial file.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(partialFileIn(saved->path())).size() > 0, 15000);

    if (ending == QLatin1String("cancel")) {
        downloadWindow()->findChild<QPushButton *>("downloadButton")->click();
        QTRY_VERIFY(downloadStatus().startsWith(QLatin1String("Cancelled")));
    } else if (ending == QLatin1String("escape")) {
        // A QPointer turns null once the widget is destroyed, so the wait below ends only when
        // Escape has really closed the window.
        QPointer<QWidget> progress = downloadWindow();
        QTest::keyClick(progress, Qt::Key_Escape);
        QTRY_VERIFY(!progress);
    } else if (ending == QLatin1String("drop")) {
        QTRY_VERIFY_WITH_TIMEOUT(downloadStatus().startsWith(QLatin1String("The download failed")),
                                 15000);
    } else {
        window->close();
        // Resetting destroys the window and, with it, its downloads.
        window.reset();
    }
    QTRY_COMPARE_WITH_TIMEOUT(entriesIn(saved->path()), QStringList(), 5000);
    // The folder is checked again after half a second, so a partial file that came back late still
    // fails the test.
    QTest::qWait(500);
    QCOMPARE(entriesIn(saved->path()), QStringList());
}

void PageDownloadsTest::existingFileIsReplacedOnlyWhenAsked()
{
    server->addAttachment("/report", "report.bin", "new content");
    server->addPage("/files", buttonPage("Files", "location.href='/report'"));
    openAndWait("/files", "Files");
    const QString target = saved->filePath(QStringLiteral("report.bin"));
    QFile existing(target);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("the person's own");
    existing.close();

    // Not replaced: the dialog asks, No goes back to it, and Cancel there saves nothing.
    saveAs(target);
    // Three dialogs in order: the file dialog from saveAs, the question about replacing, answered
    // No, and the file dialog shown again, cancelled.
    answers.answerNext([](QWidget *box) { press(box, QDialogButtonBox::No); });
    answers.answerNext([](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->reject(); });
    clickPage();
    // All three queued answers were used, which also proves the file dialog came back after No.
    QTRY_COMPARE_WITH_TIMEOUT(answers.unanswered(), 0, 15000);
    // Index 1 is the second dialog dismissed, the replace question, whose text must name the
    // clash.
    QVERIFY(answers.dismissed().value(1).contains(QLatin1String("already exists")));
    QTest::qWait(500);
    // Cancelling after No must not have started a download.
    QVERIFY(!downloadWindow());
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("the person's own"));
    existing.close();

    // Replaced when the person says so.
    saveAs(target);
    // This time the file dialog from saveAs is followed only by the question, answered Yes.
    answers.answerNext([](QWidget *box) { press(box, QDialogButtonBox::Yes); });
    clickPage();
    QTRY_COMPARE_WITH_TIMEOUT(downloadStatus(), QStringLiteral("Saved."), 15000);
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("new content"));
}

void PageDownloadsTest::downloadNamesArePlain_data()
{
    QTest::addColumn<QByteArray>("disposition");
    QTest::addColumn<QString>("proposed");
    // The leading dot is dropped, so a page cannot offer a hidden file.
    QTest::newRow("hidden") << QByteArray("attachment; filename=\".bash_login\"")
                            << QStringLiteral("bash_login");
    // Only the last component is kept, so the file cannot escape the Downloads folder.
    QTest::newRow("with folders") << QByteArray("attachment; filename=\"../../.ssh/keys\"")
                                  << QStringLiteral("keys");
    QTest::newRow("turned around by a direction override")
        << QByteArray("attachment; filename*=UTF-8''photo%E2%80%AEgpj.exe")
        << QStringLiteral("photogpj.exe");
    QTest::newRow("with line breaks and tabs")
        << QByteArray("attachment; filename*=UTF-8''a%0Ab%09c.txt") << QStringLiteral("abc.txt");
    // 250 bytes: the name fits the file system, but not with the partial file's ".download".
    QTest::newRow("too long for its partial file")
        << "attachment; filename=\"" + QByteArray(246, 'n') + ".bin\""
        << QString(242, QLatin1Char('n')) + QStringLiteral(".bin");
}

void PageDownloadsTest::downloadNamesArePlain()
{
    QFETCH(QByteArray, disposition);
    QFETCH(QString, proposed);
    // As for root, who has no Downloads folder: it is made, and HOME is not proposed.
    const QString downloads = QDir::home().filePath(QStringLiteral("Downloads"));
    QDir(downloads).removeRecursively();
    LoopbackServer::Response file;
    file.body = "named by the server";
    file.contentType = "application/octet-stream";
    file.headers.append({"Content-Disposition", disposition});
    server->addResponse("/file", file);
    server->addPage("/files", buttonPage("Files", "location.href='/file'"));
    openAndWait("/files", "Files");
    QString shown;
    // Captured by reference; the lambda runs during the wait below, while shown is still alive.
    answers.answerNext([&shown](QWidget *dialog) {
        auto *fileDialog = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(fileDialog);
        shown = fileDialog->selectedFiles().value(0);
        // Saved as proposed.
        static_cast<QDialog *>(fileDialog)->accept();
    });
    clickPage();
    QTRY_COMPARE_WITH_TIMEOUT(answers.unanswered(), 0, 15000);
    // The Downloads folder removed above is where the proposal points, so it was made again.
    QCOMPARE(shown, QDir(downloads).filePath(proposed));
    QTRY_COMPARE_WITH_TIMEOUT(downloadStatus(), QStringLiteral("Saved."), 15000);
    QCOMPARE(contentsOf(shown), file.body);
    // One file and nothing else: no partial file or engine folder left beside it.
    QCOMPARE(entriesIn(downloads), QStringList{proposed});
}

void PageDownloadsTest::downloadsFolderIsNeverHome()
{
    // The desktop's folder settings may give the home folder itself for downloads.
    const QString settings = QDir::home().filePath(QStringLiteral(".config/user-dirs.dirs"));
    QVERIFY(QDir().mkpath(QFileInfo(settings).path()));
    QFile userDirs(settings);
    QVERIFY(userDirs.open(QIODevice::WriteOnly));
    // Tells the desktop's folder settings that downloads go to $HOME itself.
    userDirs.write("XDG_DOWNLOAD_DIR=\"$HOME/\"\n");
    userDirs.close();
    // Removes the settings file when the function returns, a failed check included, so later cases
    // read no such setting.
    const auto restore = qScopeGuard([&userDirs] { userDirs.remove(); });
    QCOMPARE(QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)),
             QDir::home());
    QDir(QDir::home().filePath(QStringLiteral("Downloads"))).removeRecursively();
    QCOMPARE(DownloadManager::proposedFilePath(QStringLiteral(".profile")),
             QDir::home().filePath(QStringLiteral("Downloads/profile")));
    // proposedFilePath creates the Downloads folder when it is missing.
    QVERIFY(QFileInfo(QDir::home().filePath(QStringLiteral("Downloads"))).isDir());
}

void PageDownloadsTest::partialFilesAreTheDownloadsOwn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("the person's NAME.download stays") << QStringLiteral("own partial");
    QTest::newRow("two downloads of one name, one cancelled") << QStringLiteral("cancelled");
    QTest::newRow("two downloads of one name, both saved") << QStringLiteral("both");
}

void PageDownloadsTest::partialFilesAreTheDownloadsOwn()
{
    QFETCH(QString, kind);
    const QByteArray slow = someBytes(6 << 20);
    const QByteArray quick = someBytes(64 << 10);
    // The slow one is 48 pieces of 128 KiB at 60 ms, at least 2.9 s; the quick one is 4 pieces of
    // 16 KiB at 100 ms, about 0.4 s, so the second download finishes first.
    server->addAttachment("/slow", "same.bin", slow, 128 << 10, 60);
    server->addAttachment("/quick", "same.bin", quick, 16 << 10, 100);
    // The first click fetches the slow one, the next the other.
    server->addPage("/files", buttonPage("Files", "location.href = window.once ? '/quick' : "
                                                  "'/slow'; window.once = true"));
    openAndWait("/files", "Files");
    const QString target = saved->filePath(QStringLiteral("same.bin"));
    // A file of the person's that carries exactly the name a partial file for same.bin would have.
    const QString own = target + QStringLiteral(".download");
    auto downloadWindows = [this] { return window->findChildren<QWidget *>("downloadWindow"); };
    auto statusOf = [](QWidget *progress) {
        return progress->findChild<QLabel *>("downloadStatus")->text();
    };

    if (kind == QLatin1String("own partial")) {
        QFile mine(own);
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("the person's own");
        mine.close();
        saveAs(target);
        clickPage();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(partialFileIn(saved->path())).size() > 0, 15000);
        downloadWindow()->findChild<QPushButton *>("downloadButton")->click();
        // Cancelling removes the engine's own partial file but leaves the person's file of the
        // same name.
        QTRY_COMPARE_WITH_TIMEOUT(entriesIn(saved->path()), QStringList{"same.bin.download"}, 5000);
        QCOMPARE(contentsOf(own), QByteArray("the person's own"));
        return;
    }

    saveAs(target);
    clickPage();
    // The second click waits until the slow download is writing, so the two run together.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(partialFileIn(saved->path())).size() > 0, 15000);
    saveAs(target);
    clickPage();
    QTRY_COMPARE_WITH_TIMEOUT(downloadWindows().size(), 2, 15000);
    // The newest download window is last among the children.
    QWidget *second = downloadWindows().constLast();
    if (kind == QLatin1String("cancelled")) {
        second->findChild<QPushButton *>("downloadButton")->click();
        QTRY_VERIFY(statusOf(second).startsWith(QLatin1String("Cancelled")));
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(downloadWindows().constFirst()),
                                  QStringLiteral("Saved."), 30000);
        // The surviving slow download still saves under the name both asked for.
        QCOMPARE(contentsOf(target), slow);
        QTRY_COMPARE_WITH_TIMEOUT(entriesIn(saved->path()), QStringList{"same.bin"}, 5000);
        return;
    }
    // The one that finished first has the name; the other, which would have replaced it
    // without the person's word, comes beside it.
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(downloadWindows().constFirst()), QStringLiteral("Saved."),
                              30000);
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(second), QStringLiteral("Saved."), 30000);
    // The quick download, finished first, holds the name; the slow one gets " (2)" before the
    // extension.
    QCOMPARE(contentsOf(target), quick);
    QCOMPARE(contentsOf(saved->filePath(QStringLiteral("same (2).bin"))), slow);
    // entryList sorts by name, so "same (2).bin" comes before "same.bin".
    QCOMPARE(entriesIn(saved->path()), QStringList({"same (2).bin", "same.bin"}));
}

void PageDownloadsTest::localPageDownloadsNoLocalFile_data()
{
    QTest::addColumn<QByteArray>("href");
    QTest::addColumn<bool>("asked");
    // A link from a local page to a file beside it must raise no dialog; the page itself and a
    // data: address may be offered.
    QTest::newRow("a local file") << QByteArray("secret.bin") << false;
    QTest::newRow("the page's own file") << QByteArray("page.html") << true;
    QTest::newRow("the page's own data")
        << QByteArray("data:application/octet-stream,mine") << true;
}

void PageDownloadsTest::localPageDownloadsNoLocalFile()
{
    QFETCH(QByteArray, href);
    QFETCH(bool, asked);
    // Removed with its files when the function returns.
    QTemporaryDir folder;
    QFile secret(folder.filePath(QStringLiteral("secret.bin")));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("the person's secret");
    secret.close();
    QFile page(folder.filePath(QStringLiteral("page.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    // The button's script clicks the hidden anchor, whose download attribute asks for a download
    // of href.
    page.write(buttonPage("Local", "document.getElementById('save').click()",
                          "<a id=save download=copy.bin href='" + href + "'></a>"));
    page.close();
    QVERIFY(EnginePages::openAndWait(window.get(), page.fileName(), QStringLiteral("Local")));
    // Cancels the file dialog, should one come.
    answers.answerNext([](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->reject(); });
    clickPage();
    if (asked)
        QTRY_COMPARE_WITH_TIMEOUT(answers.unanswered(), 0, 15000);
    // When no dialog should come, the rejecting answer is still queued, hence 1; otherwise it was
    // used, hence 0.
    QVERIFY(answers.noMoreAsked(asked ? 0 : 1));
}

int main(int argc, char *argv[])
{
    // A home of its own, as a new person has: no Downloads folder, no settings.
    QTemporaryDir home;
    // Set before the engine starts, so the engine, QStandardPaths and QDir::home all use it; the
    // QTemporaryDir lives until main returns.
    qputenv("HOME", QFile::encodeName(home.path()));
    // With it unset, the folder settings are read from $HOME/.config, where
    // downloadsFolderIsNeverHome writes them.
    qunsetenv("XDG_CONFIG_HOME");
    return runWithRealEngine<PageDownloadsTest>(argc, argv);
}

#include "tst_pagedownloads.moc"
