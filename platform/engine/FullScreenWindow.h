#pragma once

#include <QPointer>
#include <QWidget>

class QWebEngineView;

// Shows a web view alone on the whole screen: while its page asks for it (a video's full
// screen button), or while the person wants it (F11). The view is lent, not copied: its page,
// history and state go with it, and it goes back to where it was when this closes. Escape and
// F11 leave full screen: a page's full screen by asking the page to end it, the person's at
// once. Closing this window (the window manager's close, Alt+F4) ends either at once.
class FullScreenWindow : public QWidget
{
    Q_OBJECT

public:
    enum class Reason { ThePageAsked, ThePersonAsked };

    // Owned by the web view's window, which stays as it was meanwhile.
    FullScreenWindow(QWebEngineView *view, Reason reason);
    ~FullScreenWindow() override;

    // A page may ask for full screen while the person has it, and then ends it.
    void setReason(Reason reason) { m_reason = reason; }
    void leave();

    // The place the view came from is going away: the view then goes with this window.
    void forgetHome() { m_home = nullptr; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<QWebEngineView> m_view;
    QPointer<QWidget> m_home;
    Reason m_reason;
};
