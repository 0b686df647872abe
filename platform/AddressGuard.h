#pragma once

#include <QWebEngineUrlRequestInterceptor>

// Keeps from the engine what would end or stall it instead of showing a page.
//
// Loads: the engine runs its chrome: debugging addresses as commands when they are typed
// (chrome://crash, chrome://hang, chrome://inducebrowsercrashforrealz end or hang a page, the
// graphics process or the whole program), and runs a javascript: address inside the page shown,
// where a script that never ends hangs that page's process so that no later load of the site
// ever ends. Neither is a page; they are refused.
//
// Requests: opening a named pipe waits for a writer and a device may never answer, which
// leaves the load busy for good. Local files that are neither regular files nor folders are
// blocked, and the engine shows its error page for them.
class AddressGuard : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    static bool refusesLoad(const QUrl &url);
    static bool refusesLocalFile(const QUrl &url);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
};
