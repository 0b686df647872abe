#pragma once

#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>

class FindWindow;
class QKeyEvent;
class QWebEngineView;
class QWidget;

// The keys that people press in any browser, for one web view and the window it is in: reload
// (F5, Ctrl+R; past the cache with Shift+F5, Ctrl+Shift+R), back and forward (Alt+Left,
// Alt+Right), zoom (Ctrl+plus or Ctrl+=, Ctrl+minus, Ctrl+0, and Ctrl with the wheel, on the
// same steps), full screen (F11), the page's source in a window of its own (Ctrl+U), finding
// (Ctrl+F, F3, Shift+F3) and printing (Ctrl+P), and Escape stops a load. None of them starts
// the browser window's busy watch: they are the view's own, as a followed link is.
//
// They work wherever the focus is in the window. In the page, the page may keep a key for
// itself as it may in other browsers: the view hands back what the page did not take, and the
// window passes it to press(). On the window's other controls (the address box) they come
// after the keys that the control itself edits with.
class PageKeys : public QObject
{
    Q_OBJECT

public:
    // The shortcuts belong to host, a widget of the window that holds the view.
    PageKeys(QWebEngineView *view, QWidget *host);

    // A key that the page did not keep; true if it was one of these, and done.
    bool press(const QKeyEvent *event);

    // The zoom steps that the keys and the wheel go through, from 25 % to 500 %.
    static const QList<qreal> &zoomSteps();
    // The step after factor in that direction (1 in, -1 out), or factor at either end.
    static qreal nextZoom(qreal factor, int direction);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Command {
        Reload,
        ReloadPastCache,
        Back,
        Forward,
        ZoomIn,
        ZoomOut,
        ZoomReset,
        FullScreen,
        Source,
        Find,
        FindNext,
        FindPrevious,
        Print,
    };
    // One key combination and the command that it carries out.
    struct Key
    {
        QKeyCombination keys;
        Command command;
    };
    static const QList<Key> &keys();

    static std::optional<Command> commandFor(const QKeyEvent *event);
    void createStopKey(QWidget *host);
    void carryOut(Command command);
    void zoom(int direction);
    FindWindow *findWindow();

    QWebEngineView *m_view;
    QWidget *m_host;
    QPointer<FindWindow> m_find;
};
