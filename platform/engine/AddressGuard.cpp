#include "platform/engine/AddressGuard.h"

#include "platform/core/AddressRules.h"

namespace {

AddressRules::LocalFileUse useOf(QWebEngineUrlRequestInfo::ResourceType type)
{
    switch (type) {
    case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
        return AddressRules::LocalFileUse::Page;
    case QWebEngineUrlRequestInfo::ResourceTypeImage:
    case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
    case QWebEngineUrlRequestInfo::ResourceTypeScript:
    case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
    case QWebEngineUrlRequestInfo::ResourceTypeMedia:
    case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
        return AddressRules::LocalFileUse::Part;
    default:
        return AddressRules::LocalFileUse::Content;
    }
}

} // namespace

void AddressGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QUrl url = info.requestUrl();
    const auto type = info.resourceType();
    const bool nextPage = type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
    // The first party is the page in the window, which asks for everything its frames load;
    // the initiator is the page that asked (for a WebSocket, the page in the window too). The
    // engine judges a page's other requests for the web by itself, but not its WebSockets.
    if (AddressRules::refusesLocalFile(url) ||
        AddressRules::refusesLocalFileFor(url, useOf(type), info.firstPartyUrl()) ||
        AddressRules::refusesFromLocalPage(url, nextPage, info.firstPartyUrl(), info.initiator()))
        info.block(true);
}
