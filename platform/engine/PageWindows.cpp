#include "platform/engine/PageWindows.h"

#include "platform/engine/PageWindow.h"

PageWindows::~PageWindows()
{
    // Closed as the window manager would close them, then gone at once: the engine's profile
    // must not outlive the pages, and the program ends when its last window closes.
    for (const QPointer<PageWindow> &window : std::as_const(m_windows)) {
        if (window) {
            window->close();
            delete window;
        }
    }
}

PageWindow *PageWindows::open(QWebEngineProfile *profile)
{
    auto *window = new PageWindow(profile, this);
    m_windows.removeAll(nullptr);
    m_windows.append(window);
    return window;
}

QList<PageWindow *> PageWindows::windows() const
{
    QList<PageWindow *> open;
    for (const QPointer<PageWindow> &window : m_windows) {
        if (window)
            open.append(window);
    }
    return open;
}
