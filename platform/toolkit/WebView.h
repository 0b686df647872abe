#pragma once

#include <QString>
#include <QWidget>

// The dynamic property, true, of a dialog in which a page asks the person something (an
// alert, a sign-in, where to save a file): owned by the page's window and modal for the page
// alone, it keeps neither the window's menu nor its close box from the person.
inline constexpr char pageQuestionProperty[] = "pageQuestion";

// The web view that the browser window embeds. The engine does all fetching, rendering and
// history keeping; the window sends it commands, reads Busy and LocationName, and listens
// for DownloadComplete. A command the engine cannot carry out throws PlatformError.
class WebView : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    virtual void Navigate(const QString &address) = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void GoHome() = 0;
    virtual void GoSearch() = 0;
    virtual void Refresh() = 0;
    virtual void Stop() = 0;

    // True while a load is in progress, from the command that started it to its end.
    virtual bool Busy() const = 0;
    // The name of the page shown: what the window uses as its title.
    virtual QString LocationName() const = 0;

signals:
    // Raised whenever a load ends: finished, failed or stopped.
    void DownloadComplete();
};
