#include "FullScreenWindow.h"

#include <QCloseEvent>
#include <QLayout>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

FullScreenWindow::FullScreenWindow(QWebEngineView *view, QObject *page)
    : QWidget(view->window(), Qt::Window)
    , m_view(view)
    , m_home(view->parentWidget())
{
    setObjectName(QStringLiteral("fullScreenWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(view->window()->windowTitle());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    view->show();

    auto *leave = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(leave, &QShortcut::activated, page,
            [view] { view->triggerPageAction(QWebEnginePage::ExitFullScreen); });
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
    }
}

void FullScreenWindow::closeEvent(QCloseEvent *event)
{
    // Closed from outside the page: hidden, it would keep the view, and the browser window would
    // stay blank. The page is told, and the view goes home now, whether the page answers or not.
    event->accept();
    if (m_view)
        m_view->triggerPageAction(QWebEnginePage::ExitFullScreen);
    deleteLater();
}
