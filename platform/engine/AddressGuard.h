#pragma once

#include <QWebEngineUrlRequestInterceptor>

// Keeps from the engine the local files that AddressRules refuses: those that would stall it
// instead of showing a page, and those that a page may not have (local pages stay to
// themselves). The engine shows its error page for a blocked page, and a page sees a blocked
// part or read fail as a missing file.
class AddressGuard : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
};
