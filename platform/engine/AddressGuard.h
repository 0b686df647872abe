#pragma once

#include <QWebEngineUrlRequestInterceptor>

// Keeps from the engine what AddressRules refuses: local files that would stall it instead of
// showing a page, local files that a page may not have, and whatever a local page would send
// off this machine. The engine shows its error page for a blocked page, and a page sees a
// blocked part or read fail as a missing file or a network error.
class AddressGuard : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
};
