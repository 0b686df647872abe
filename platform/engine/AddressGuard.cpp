#include "AddressGuard.h"

#include "AddressRules.h"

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
    // The first party is the page in the window, which asks for everything its frames load.
    if (AddressRules::refusesLocalFile(url) ||
        AddressRules::refusesLocalFileFor(url, useOf(info.resourceType()), info.firstPartyUrl()))
        info.block(true);
}
