#include "platform/core/AddressRules.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/stat.h>

namespace {

bool isLocalFile(const QUrl &url)
{
    return url.scheme() == QLatin1String("file");
}

// The bytes of a file: address's path on whatever host, as the engine opens it on this
// machine: percent escapes decoded to bytes, so that a name that is not valid UTF-8 names the
// same file here as there. Dot segments go as they go in the engine's copy of the address.
QByteArray localPath(const QUrl &url)
{
    const QUrl normal = url.adjusted(QUrl::NormalizePathSegments);
    return QByteArray::fromPercentEncoding(normal.path(QUrl::FullyEncoded).toLatin1());
}

enum class Kind { Missing, FileOrFolder, Other, NoAnswer };

// Probes still waiting for a file system that does not answer. Each holds a thread until its
// mount answers; past this many, a file's kind is not asked any more.
std::atomic<int> unanswered{0};
constexpr int maxUnanswered = 16;

// stat() follows links as the engine does, and waits as long as the file system does: it runs
// on a thread of its own, which is left behind when it does not answer in time.
Kind kindOf(const QByteArray &path)
{
    // One stat()'s answer, shared by the caller that waits and the thread that asks.
    struct Probe
    {
        std::mutex mutex;
        std::condition_variable answered;
        bool done = false;
        Kind kind = Kind::NoAnswer;
    };
    if (unanswered.load() >= maxUnanswered)
        return Kind::NoAnswer;
    auto probe = std::make_shared<Probe>();
    ++unanswered;
    std::thread([probe, path] {
        struct stat info;
        Kind kind = Kind::Missing;
        if (::stat(path.constData(), &info) == 0)
            kind =
                S_ISREG(info.st_mode) || S_ISDIR(info.st_mode) ? Kind::FileOrFolder : Kind::Other;
        --unanswered;
        const std::lock_guard<std::mutex> lock(probe->mutex);
        probe->kind = kind;
        probe->done = true;
        probe->answered.notify_one();
    }).detach();
    std::unique_lock<std::mutex> lock(probe->mutex);
    probe->answered.wait_for(lock, std::chrono::milliseconds(AddressRules::kindAnswerMs),
                             [&probe] { return probe->done; });
    return probe->kind;
}

// The schemes of addresses that stay on this machine.
bool staysHere(const QUrl &url)
{
    static const QStringList schemes = {QStringLiteral("file"), QStringLiteral("data"),
                                        QStringLiteral("blob"), QStringLiteral("about"),
                                        QStringLiteral("filesystem")};
    return schemes.contains(url.scheme());
}

} // namespace

namespace AddressRules {

bool refusesLoad(const QUrl &address)
{
    // The engine shows the source of the address after "view-source:", and loads it first.
    // It shows a source of a source as a blank page, so deeper nesting only makes the
    // unwrapping long: such an address is refused.
    QUrl url = address;
    for (int nesting = 0; url.scheme() == QLatin1String("view-source"); ++nesting) {
        if (nesting == maxSourceNesting)
            return true;
        url = QUrl(url.path(QUrl::FullyEncoded));
    }
    const QString scheme = url.scheme();
    return scheme == QLatin1String("chrome") || scheme == QLatin1String("javascript");
}

bool refusesLocalFile(const QUrl &url)
{
    // Whatever the host: the engine reads file://localhost/, file://127.0.0.1/,
    // file://[::1]/, file://name.localhost/ and the other loopback spellings from this
    // machine, and other hosts lead to its error page anyway.
    if (!isLocalFile(url))
        return false;
    const QByteArray path = localPath(url);
    return !path.isEmpty() && kindOf(path) == Kind::Other;
}

QByteArray localFilePath(const QUrl &url)
{
    return isLocalFile(url) ? localPath(url) : QByteArray();
}

bool refusesLocalFileFor(const QUrl &url, LocalFileUse use, const QUrl &page)
{
    if (!isLocalFile(url) || use == LocalFileUse::Page)
        return false;
    // A part anywhere on the disk: the page can read it no more than what lies beside it,
    // since the engine gives all local files one origin.
    return use == LocalFileUse::Content || !isLocalFile(page);
}

bool refusesFromLocalPage(const QUrl &url, bool isNextPage, const QUrl &page, const QUrl &requester)
{
    return !isNextPage && !staysHere(url) && (isLocalFile(page) || isLocalFile(requester));
}

} // namespace AddressRules
