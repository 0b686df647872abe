#include "platform/engine/FullScreenWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

FullScreenWindow::FullScreenWindow(QWebEngineView *view, Reason reason)
    : QWidget(view->window(), Qt::Window)
    , m_view(view)
    , m_home(view->parentWidget())
    , m_reason(reason)
{
    setObjectName(QStringLiteral("fullScreenWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(view->window()->windowTitle());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    view->show();

    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_F11}) {
        auto *leaveKey = new QShortcut(QKeySequence(key), this);
        connect(leaveKey, &QShortcut::activated, this, &FullScreenWindow::leave);
    }
    showFullScreen();
    activateWindow();
    view->setFocus();
}

FullScreenWindow::~FullScreenWindow()
{
    hide();
    if (!m_view)
        return;
    // Back where it came from: the web view's own layout places it again.
    if (m_home) {
        m_view->setParent(m_home);
        if (m_home->layout())
            m_home->layout()->addWidget(m_view);
        m_view->show();
        m_view->window()->activateWindow();
        m_view->setFocus();
    }
}

void FullScreenWindow::keyPressEvent(QKeyEvent *event)
{
    // What the page did not take comes here from the view.
    if ((event->key() == Qt::Key_Escape || event->key() == Qt::Key_F11) &&
        event->modifiers() == Qt::NoModifier) {
        leave();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FullScreenWindow::closeEvent(QCloseEvent *event)
{
    // Closed from outside the page (the window manager's close, Alt+F4, Exit): hidden, it
    // would keep the view, and the browser window would stay blank. The page is told, and the
    // view goes home now, whether the page answers or not.
    event->accept();
    if (m_reason == Reason::ThePageAsked && m_view)
        m_view->triggerPageAction(QWebEnginePage::ExitFullScreen);
    deleteLater();
}

void FullScreenWindow::leave()
{
    // The page ends its full screen, and then asks this window to go.
    if (m_reason == Reason::ThePageAsked && m_view)
        m_view->triggerPageAction(QWebEnginePage::ExitFullScreen);
    else
        deleteLater();
}
