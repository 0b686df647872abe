#pragma once

#include "platform/toolkit/WebView.h"

#include <QSet>
#include <QStringList>

// A web view without an engine, for testing the window's logic. Every call is recorded as
// "Name" or "Name(argument)"; Busy and LocationName are set at will, and any call can be
// made to fail with PlatformError.
class FakeWebView : public WebView
{
    Q_OBJECT

public:
    explicit FakeWebView(QWidget *parent = nullptr);

    void Navigate(const QString &address) override;
    void GoBack() override;
    void GoForward() override;
    void GoHome() override;
    void GoSearch() override;
    void Refresh() override;
    void Stop() override;
    bool Busy() const override;
    QString LocationName() const override;

    QStringList calls;
    bool busy = false;
    QString locationName;
    // Names of the calls that throw ("GoBack", "Busy", ...).
    QSet<QString> failing;

    // Raises DownloadComplete, as the engine does when a load ends.
    void completeDownload() { emit DownloadComplete(); }

private:
    void record(const QString &name, const QString &call) const;
};
