#pragma once

#include <QWebEngineUrlRequestInterceptor>

// Keeps from the engine the requests that would stall it instead of showing a page: local
// files that AddressRules refuses are blocked, and the engine shows its error page for them.
class AddressGuard : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
};
