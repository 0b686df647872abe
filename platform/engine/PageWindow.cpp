#include "PageWindow.h"

#include "EnginePage.h"
#include "PageKeys.h"
#include "WindowTitle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineView>

#include <algorithm>

namespace {
// The share of the screen that a window takes when the page asked for no size.
constexpr double unaskedShare = 0.6;
} // namespace

PageWindow::PageWindow(QWebEngineProfile *profile, PageWindows *windows)
    : m_view(new QWebEngineView(this))
{
    setObjectName(QStringLiteral("pageWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
    m_view->setPage(new EnginePage(m_view, profile, windows, m_view));
    m_keys = new PageKeys(m_view, this);
    createKeys();

    connect(m_view, &QWebEngineView::titleChanged, this,
            [this](const QString &title) { setWindowTitle(WindowTitle::literal(title)); });
    // The engine asks only when a script may close the window: the one that opened it, or
    // the page in it.
    connect(m_view->page(), &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
}

void PageWindow::createKeys()
{
    // As the browser window's: Ctrl+W closes this window, Ctrl+Q every window, which ends the
    // program. A page cannot keep these.
    auto *closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
    auto *quitKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(quitKey, &QShortcut::activated, qApp, &QApplication::closeAllWindows);
}

QWebEnginePage *PageWindow::page() const
{
    return m_view->page();
}

void PageWindow::openFor(QWebEngineNewWindowRequest &request, const QWidget *opener)
{
    // A script's window.open('') or of about:blank, which the engine names about:blank#blocked:
    // the opener writes what it shows.
    const QUrl url = request.requestedUrl();
    const bool written =
        url.isEmpty() || url.adjusted(QUrl::RemoveFragment) == QUrl(QStringLiteral("about:blank"));
    if (!written)
        placeAsRequested(request.requestedGeometry(), opener);
    // The opener keeps its hold on what it opened: it may write into it, talk to it and close
    // it.
    request.openIn(page());
    show();
    if (written)
        holdSizeUntilLoaded();
}

void PageWindow::holdSizeUntilLoaded()
{
    // The engine (Qt WebEngine 6.4) ends the program when the web view of a page that an
    // opener wrote, and that has never been loaded from an address, changes its size after it
    // first showed. Such a window keeps the size that it showed with until its page loads one.
    m_sizeHeld = true;
    setMinimumSize(size());
    setMaximumSize(size());
    connect(m_view, &QWebEngineView::urlChanged, this, [this](const QUrl &url) {
        if (!m_sizeHeld || url.isEmpty())
            return;
        m_sizeHeld = false;
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    });
}

void PageWindow::placeAsRequested(const QRect &requested, const QWidget *opener)
{
    const QWidget *openerWindow = opener ? opener->window() : nullptr;
    const QScreen *screen =
        openerWindow ? openerWindow->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    // This window's frame is not there before it shows; the opener's window has the frame
    // that the window manager gives this one too.
    const QSize frame = openerWindow
                            ? openerWindow->frameGeometry().size() - openerWindow->geometry().size()
                            : QSize();
    QSize size = requested.size();
    if (size.isEmpty())
        size = (QSizeF(available.size()) * unaskedShare).toSize();
    size = size.boundedTo(available.size() - frame);
    resize(size);
    const QSize outer = size + frame;
    // Where the page asked, or in the middle of its opener.
    const QRect around = openerWindow ? openerWindow->frameGeometry() : available;
    const QPoint topLeft = requested.isEmpty()
                               ? around.center() - QPoint(outer.width(), outer.height()) / 2
                               : requested.topLeft();
    // The frame's top-left corner, as move() takes it, so that the whole window shows.
    move(std::clamp(topLeft.x(), available.left(), available.right() + 1 - outer.width()),
         std::clamp(topLeft.y(), available.top(), available.bottom() + 1 - outer.height()));
}

void PageWindow::keyPressEvent(QKeyEvent *event)
{
    // The keys that the page did not keep come here from the web view.
    if (!m_keys->press(event))
        QWidget::keyPressEvent(event);
}
