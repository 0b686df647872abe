#include "AddressGuard.h"

#include <QFileInfo>

bool AddressGuard::refusesLoad(const QUrl &url)
{
    const QString scheme = url.scheme();
    // The engine shows the source of the address after "view-source:", and loads it first.
    if (scheme == QLatin1String("view-source"))
        return refusesLoad(QUrl(url.path(QUrl::FullyEncoded)));
    return scheme == QLatin1String("chrome") || scheme == QLatin1String("javascript");
}

bool AddressGuard::refusesLocalFile(const QUrl &url)
{
    if (url.scheme() != QLatin1String("file"))
        return false;
    // The engine reads file://localhost/ from this machine as well.
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
        return false;
    const QFileInfo file(url.path(QUrl::FullyDecoded));
    return file.exists() && !file.isFile() && !file.isDir();
}

void AddressGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (refusesLocalFile(info.requestUrl()))
        info.block(true);
}
