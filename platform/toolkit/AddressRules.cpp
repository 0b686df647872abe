#include "AddressRules.h"

#include <QFileInfo>

namespace {

// The path of a file: address on whatever host, as the engine reads it from this machine.
QString localPath(const QUrl &url)
{
    return url.path(QUrl::FullyDecoded);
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
    if (url.scheme() != QLatin1String("file"))
        return false;
    // Whatever the host: the engine reads file://localhost/, file://127.0.0.1/,
    // file://[::1]/, file://name.localhost/ and the other loopback spellings from this
    // machine, and other hosts lead to its error page anyway.
    const QFileInfo file(localPath(url));
    return file.exists() && !file.isFile() && !file.isDir();
}

bool refusesLocalFileFor(const QUrl &url, LocalFileUse use, const QUrl &page)
{
    if (url.scheme() != QLatin1String("file") || use == LocalFileUse::Page)
        return false;
    if (use == LocalFileUse::Content || page.scheme() != QLatin1String("file"))
        return true;
    // Both resolved, so that neither a link beside the page nor ".." leads out of its folder.
    const QFileInfo pageFile(localPath(page));
    const QString folder = pageFile.canonicalPath();
    const QFileInfo partFile(localPath(url));
    const QString part = partFile.canonicalFilePath();
    if (folder.isEmpty() || part.isEmpty())
        return true;
    if (partFile.canonicalPath() == folder)
        return false;
    // Browsers save a page's parts in the folder "<name>_files" beside it.
    const QString partsFolder =
        folder + QLatin1Char('/') + pageFile.completeBaseName() + QLatin1String("_files/");
    return !part.startsWith(partsFolder);
}

} // namespace AddressRules
