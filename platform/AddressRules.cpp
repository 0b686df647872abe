#include "AddressRules.h"

#include <QFileInfo>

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
    const QFileInfo file(url.path(QUrl::FullyDecoded));
    return file.exists() && !file.isFile() && !file.isDir();
}

} // namespace AddressRules
