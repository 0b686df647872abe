/*
 * Implements the fake web view: each navigation call passes through record, and any call named in
 * failing throws PlatformError. Busy and LocationName are not recorded; they return their fields
 * or throw.
 */
#include "tests/support/FakeWebView.h"

#include "platform/native/ErrorPolicy.h"

FakeWebView::FakeWebView(QWidget *parent)
    : WebView(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void FakeWebView::record(const QString &name, const QString &call) const
{
    // Appended before the check, so a failing call still shows in calls; const_cast lets record
    // stay const.
    const_cast<FakeWebView *>(this)->calls.append(call);
    if (failing.contains(name))
        throw PlatformError(name.toStdString() + " failed");
}

void FakeWebView::Navigate(const QString &address)
{
    record(QStringLiteral("Navigate"), QStringLiteral("Navigate(%1)").arg(address));
}

void FakeWebView::GoBack()
{
    record(QStringLiteral("GoBack"), QStringLiteral("GoBack"));
}
void FakeWebView::GoForward()
{
    record(QStringLiteral("GoForward"), QStringLiteral("GoForward"));
}
void FakeWebView::GoHome()
{
    record(QStringLiteral("GoHome"), QStringLiteral("GoHome"));
}
void FakeWebView::GoSearch()
{
    record(QStringLiteral("GoSearch"), QStringLiteral("GoSearch"));
}
void FakeWebView::Refresh()
{
    record(QStringLiteral("Refresh"), QStringLiteral("Refresh"));
}
void FakeWebView::Stop()
{
    record(QStringLiteral("Stop"), QStringLiteral("Stop"));
}

bool FakeWebView::Busy() const
{
    if (failing.contains(QStringLiteral("Busy")))
        throw PlatformError("Busy failed");
    return busy;
}

QString FakeWebView::LocationName() const
{
    if (failing.contains(QStringLiteral("LocationName")))
        throw PlatformError("LocationName failed");
    return locationName;
}
