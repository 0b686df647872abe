#include "platform/engine/PagePdf.h"

#include "platform/core/AddressRules.h"

#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <atomic>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How often a read that is under way is looked at.
constexpr int waitMs = 50;
// The bytes that come over from the page in one answer: the engine hands a script's answer
// between its processes in one message.
constexpr qint64 pieceBytes = 4 * 1024 * 1024;

const char pdfType[] = "application/pdf";

// Whether the page's main frame shows a PDF. The viewer's document has the response's type.
QString shownScript()
{
    return QStringLiteral("document.contentType === '%1'").arg(QLatin1String(pdfType));
}

// Starts fetching the document that the main frame shows, by its own address: false when it
// shows no PDF any more. The page's scripts do not see this world or what it keeps.
QString fetchScript(int id)
{
    return QStringLiteral(R"((() => {
    if (document.contentType !== '%2')
        return false;
    const reads = window.pavlonPdfReads || (window.pavlonPdfReads = new Map());
    const read = {};
    reads.set(%1, read);
    fetch(location.href, {cache: 'force-cache'})
        .then(response => {
            if (!response.ok)
                throw new Error(`${response.status} ${response.statusText}`);
            return response.arrayBuffer();
        })
        .then(buffer => { read.bytes = new Uint8Array(buffer); },
              error => { read.failure = String(error && error.message || error); });
    return true;
})())")
        .arg(id)
        .arg(QLatin1String(pdfType));
}

// How the fetch goes: {size} once it has everything, {failure}, or {} while it runs.
QString stateScript(int id)
{
    return QStringLiteral(R"((() => {
    const read = window.pavlonPdfReads && window.pavlonPdfReads.get(%1);
    if (!read)
        return null;
    if (read.failure !== undefined)
        return {failure: read.failure};
    return read.bytes ? {size: read.bytes.length} : {};
})())")
        .arg(id);
}

// A piece of the fetched bytes; the engine hands a typed array over as bytes.
QString pieceScript(int id, qint64 offset, qint64 length)
{
    return QStringLiteral("window.pavlonPdfReads.get(%1).bytes.subarray(%2, %3)")
        .arg(id)
        .arg(offset)
        .arg(offset + length);
}

QString forgetScript(int id)
{
    return QStringLiteral("window.pavlonPdfReads && window.pavlonPdfReads.delete(%1)").arg(id);
}

struct DiskRead
{
    std::atomic<bool> done{false};
    QByteArray bytes;
    // Why there are none: the system's error, or that the name no longer names a file.
    int error = 0;
    bool notAFile = false;
};

// Reads a whole regular file. A named pipe or a device never is one: the file is opened
// without waiting and looked at before anything is read from it.
void readFile(const QByteArray &path, DiskRead &read)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        read.error = errno;
        return;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        read.notAFile = true;
        ::close(fd);
        return;
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            read.bytes.append(buffer, got);
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            read.error = errno;
            read.bytes.clear();
            break;
        }
    }
    ::close(fd);
}

} // namespace

struct PagePdf::Read
{
    int id;
    Bytes done;
    qint64 size = 0;
    QByteArray bytes;
};

PagePdf::PagePdf(QWebEnginePage *page, QObject *parent)
    : QObject(parent)
    , m_page(page)
{}

PagePdf::~PagePdf() = default;

void PagePdf::run(const QString &script, std::function<void(const QVariant &)> answer)
{
    if (!m_page) {
        QTimer::singleShot(0, this, [answer] { answer(QVariant()); });
        return;
    }
    // The engine answers scripts still running with nothing when the page goes; by then this
    // is gone, and the answer with it.
    const QPointer<PagePdf> self(this);
    m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                          [self, answer](const QVariant &value) {
                              if (self)
                                  QTimer::singleShot(0, self, [answer, value] { answer(value); });
                          });
}

void PagePdf::askWhetherShown(Answer answer)
{
    run(shownScript(), [answer](const QVariant &shown) { answer(shown.toBool()); });
}

void PagePdf::read(Bytes done)
{
    const QUrl url = m_page ? m_page->url() : QUrl();
    if (url.isLocalFile()) {
        readFromDisk(AddressRules::localFilePath(url), done);
        return;
    }
    auto read = std::make_shared<Read>();
    read->id = ++m_reads;
    read->done = std::move(done);
    readFromPage(read);
}

void PagePdf::readFromPage(const std::shared_ptr<Read> &read)
{
    run(fetchScript(read->id), [this, read](const QVariant &started) {
        if (!started.toBool()) {
            finish(read, tr("The page does not show the document any more."));
            return;
        }
        waitForPage(read);
    });
}

void PagePdf::waitForPage(const std::shared_ptr<Read> &read)
{
    run(stateScript(read->id), [this, read](const QVariant &answer) {
        // Nothing comes back once the page has gone on to another document.
        if (answer.typeId() != QMetaType::QVariantMap) {
            finish(read, tr("The page does not show the document any more."));
            return;
        }
        const QVariantMap state = answer.toMap();
        if (state.contains(QStringLiteral("failure"))) {
            finish(read, state.value(QStringLiteral("failure")).toString());
        } else if (state.contains(QStringLiteral("size"))) {
            read->size = state.value(QStringLiteral("size")).toLongLong();
            read->bytes.reserve(read->size);
            readPiece(read);
        } else {
            QTimer::singleShot(waitMs, this, [this, read] { waitForPage(read); });
        }
    });
}

void PagePdf::readPiece(const std::shared_ptr<Read> &read)
{
    if (read->bytes.size() == read->size) {
        finish(read, QString());
        return;
    }
    const qint64 length = qMin(pieceBytes, read->size - read->bytes.size());
    run(pieceScript(read->id, read->bytes.size(), length),
        [this, read, length](const QVariant &piece) {
            if (piece.typeId() != QMetaType::QByteArray || piece.toByteArray().size() != length) {
                finish(read, tr("The page does not show the document any more."));
                return;
            }
            read->bytes.append(piece.toByteArray());
            readPiece(read);
        });
}

void PagePdf::finish(const std::shared_ptr<Read> &read, const QString &failure)
{
    if (m_page)
        m_page->runJavaScript(forgetScript(read->id), QWebEngineScript::ApplicationWorld);
    if (!failure.isEmpty())
        read->bytes.clear();
    read->done(read->bytes, failure);
}

void PagePdf::readFromDisk(const QByteArray &path, const Bytes &done)
{
    // On a thread of its own, left behind if its mount never answers: the program does not
    // wait for it, and it touches nothing but what it shares here.
    auto read = std::make_shared<DiskRead>();
    std::thread([read, path] {
        readFile(path, *read);
        read->done.store(true, std::memory_order_release);
    }).detach();
    auto *wait = new QTimer(this);
    wait->setInterval(waitMs);
    connect(wait, &QTimer::timeout, this, [wait, read, done] {
        if (!read->done.load(std::memory_order_acquire))
            return;
        wait->stop();
        wait->deleteLater();
        QString failure;
        if (read->notAFile)
            failure = tr("It is not a file any more.");
        else if (read->error != 0)
            failure = qt_error_string(read->error);
        done(read->bytes, failure);
    });
    wait->start();
}
