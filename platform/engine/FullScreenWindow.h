#pragma once

#include <QPointer>
#include <QWidget>

class QWebEngineView;

// Shows a web view alone on the whole screen while its page asks for it (a video's full
// screen button). The view is lent, not copied: its page, history and state go with it, and
// it goes back to where it was when this closes. Escape asks the page to leave full screen;
// so does closing this window (the window manager's close, Alt+F4), which also ends it.
class FullScreenWindow : public QWidget
{
    Q_OBJECT

public:
    // Owned by the web view's window, which stays as it was meanwhile.
    FullScreenWindow(QWebEngineView *view, QObject *page);
    ~FullScreenWindow() override;

    // The place the view came from is going away: the view then goes with this window.
    void forgetHome() { m_home = nullptr; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<QWebEngineView> m_view;
    QPointer<QWidget> m_home;
};
