/*
 * Shows one download's bytes and state from the request's signals, then turns into a window that
 * only closes once the download is over. follow() moves it onto the request that the engine hands
 * over anew, and both show methods stop once m_over is set, so the first ending stays. A completed
 * state alone shows nothing: the manager calls showSaved or showFailed once it has dealt with the
 * file. While the download runs, the button, the close box and Escape emit cancelRequested.
 */
#include "platform/engine/DownloadWindow.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>

DownloadWindow::DownloadWindow(QWebEngineDownloadRequest *download, const QString &filePath,
                               QWidget *owner)
    : QDialog(owner)
    , m_download(download)
    , m_file(new QLabel(filePath, this))
    , m_progress(new QProgressBar(this))
    , m_status(new QLabel(this))
    , m_button(new QPushButton(tr("Cancel"), this))
{
    setObjectName(QStringLiteral("downloadWindow"));
    // The window deletes itself when closed, so the QPointer that holds it turns null.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Saving %1").arg(download->downloadFileName()));
    m_file->setTextFormat(Qt::PlainText);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setObjectName(QStringLiteral("downloadStatus"));
    m_button->setObjectName(QStringLiteral("downloadButton"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_file);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);
    layout->addWidget(m_button, 0, Qt::AlignRight);
    // At least 420 pixels wide, so that long file paths fit better, at its natural height.
    resize(qMax(sizeHint().width(), 420), sizeHint().height());

    connect(m_button, &QPushButton::clicked, this, &DownloadWindow::cancelOrClose);
    follow(download);
}

void DownloadWindow::follow(QWebEngineDownloadRequest *download)
{
    // The old request's late signals would otherwise overwrite what the new one shows.
    if (m_download)
        disconnect(m_download, nullptr, this, nullptr);
    m_download = download;
    connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, this,
            &DownloadWindow::showProgress);
    connect(download, &QWebEngineDownloadRequest::totalBytesChanged, this,
            &DownloadWindow::showProgress);
    connect(download, &QWebEngineDownloadRequest::stateChanged, this, &DownloadWindow::showState);
    // A restarted request may already have bytes and a state, so they are shown at once.
    showProgress();
    showState();
}

void DownloadWindow::showProgress()
{
    if (!m_download || m_over)
        return;
    const qint64 received = m_download->receivedBytes();
    const qint64 total = m_download->totalBytes();
    const QLocale locale;
    if (total > 0) {
        // In thousandths, so that files beyond the range of int still show their progress.
        m_progress->setRange(0, 1000);
        // For 3 GB received of 6 GB this gives 3e9 × 1000 / 6e9 = 500; qMin keeps it at 1000
        // should more arrive than was announced.
        m_progress->setValue(int(qMin<qint64>(1000, received * 1000 / total)));
        m_status->setText(
            tr("%1 of %2")
                .arg(locale.formattedDataSize(received), locale.formattedDataSize(total)));
    } else {
        // An empty range makes the bar a busy indicator while the size is unknown.
        m_progress->setRange(0, 0);
        m_status->setText(locale.formattedDataSize(received));
    }
}

void DownloadWindow::showState()
{
    if (!m_download || m_over)
        return;
    switch (m_download->state()) {
    case QWebEngineDownloadRequest::DownloadRequested:
    case QWebEngineDownloadRequest::DownloadInProgress:
    case QWebEngineDownloadRequest::DownloadCompleted:
        // Saved once the manager has put the file in its place.
        return;
    case QWebEngineDownloadRequest::DownloadCancelled:
        showOver(tr("Cancelled. Nothing was kept."));
        break;
    case QWebEngineDownloadRequest::DownloadInterrupted:
        showOver(tr("The download failed: %1. Nothing was kept.")
                     .arg(m_download->interruptReasonString()));
        break;
    }
}

void DownloadWindow::showSaved(const QString &filePath)
{
    m_file->setText(filePath);
    m_progress->setRange(0, 1000);
    m_progress->setValue(1000);
    showOver(tr("Saved."));
}

void DownloadWindow::showFailed(const QString &reason)
{
    showOver(tr("The download failed: %1. Nothing was kept.").arg(reason));
}

void DownloadWindow::showOver(const QString &status)
{
    // The first ending wins: a cancelled state after showSaved keeps "Saved."
    if (m_over)
        return;
    m_status->setText(status);
    m_over = true;
    m_button->setText(tr("Close"));
}

void DownloadWindow::reject()
{
    // Once over, closing the window cancels nothing.
    if (!m_over)
        emit cancelRequested();
    QDialog::reject();
}

void DownloadWindow::cancelOrClose()
{
    if (m_over) {
        close();
        return;
    }
    emit cancelRequested();
}
