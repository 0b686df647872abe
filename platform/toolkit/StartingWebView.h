#pragma once

#include "platform/toolkit/WebView.h"

#include <QList>

#include <functional>

// The web view as the window has it while the engine starts: it takes the place, the size and
// the focus of the engine's view, so that the window is on the screen, drawn, before the
// engine's libraries are even loaded. The engine starts once the window has been drawn.
//
// A command given meanwhile is kept, in order, and carried out on the engine's view when it is
// there, as the view carries it out then: one that fails there fails as it would have, which
// the window's handlers ignore. Busy is true from the first such command until the engine's
// view has them all; Stop drops them. From then on every call goes to the engine's view.
class StartingWebView : public WebView
{
    Q_OBJECT

public:
    // Makes the engine's view; throws PlatformError, or returns none, if the engine cannot
    // start.
    using ViewFactory = std::function<WebView *()>;
    // How the engine's view will draw. A window draws with OpenGL from the start only if it
    // holds a view that draws with OpenGL when it is first shown; later, the toolkit would
    // have to replace it by another.
    enum class Drawing { Raster, OpenGL };

    explicit StartingWebView(ViewFactory createView, Drawing drawing = Drawing::Raster,
                             QWidget *parent = nullptr);

    void Navigate(const QString &address) override;
    void GoBack() override;
    void GoForward() override;
    void GoHome() override;
    void GoSearch() override;
    void Refresh() override;
    void Stop() override;
    bool Busy() const override;
    QString LocationName() const override;

    // Starts the engine now unless it has started; the first drawing of this view does it
    // otherwise.
    void start();
    // The engine's view, once it is there.
    WebView *engineView() const { return m_view; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    using Command = std::function<void(WebView *)>;
    void give(Command command);

    ViewFactory m_createView;
    WebView *m_view = nullptr;
    QList<Command> m_waiting;
    bool m_startRequested = false;
    bool m_failed = false;
};
