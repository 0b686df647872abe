#include "platform/engine/PageWindow.h"

#include "platform/engine/EnginePage.h"
#include "platform/engine/PageKeys.h"
#include "platform/toolkit/WindowTitle.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineView>

#include <algorithm>
#include <memory>

namespace {

// The share of the screen that a window takes when the page asked for no size.
constexpr double unaskedShare = 0.6;

// Screen readers know a top-level widget as a filler; this one is a window.
QAccessibleInterface *accessibleWindow(const QString &, QObject *object)
{
    auto *window = qobject_cast<PageWindow *>(object);
    return window ? new QAccessibleWidget(window, QAccessible::Window) : nullptr;
}

// What a script's window.open('') or of about:blank asks for; the engine names it
// about:blank#blocked. The opener writes what such a window shows.
bool isBlank(const QUrl &url)
{
    return url.isEmpty() ||
           url.adjusted(QUrl::RemoveFragment) == QUrl(QStringLiteral("about:blank"));
}

} // namespace

PageWindow::PageWindow(QWebEngineProfile *profile, PageWindows *windows)
    : m_view(new QWebEngineView(this))
{
    static const bool accessible = (QAccessible::installFactory(accessibleWindow), true);
    Q_UNUSED(accessible);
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

void PageWindow::openFor(QWebEngineNewWindowRequest &request, const QWidget *opener,
                         const QUrl &openerAddress)
{
    // The opener keeps its hold on what it opened: it may write into it, talk to it and close
    // it.
    const QRect requested = request.requestedGeometry();
    const bool written = isBlank(request.requestedUrl());
    request.openIn(page());
    const QPointer<const QWidget> openerWindow(opener);
    const auto show = [this, requested, openerWindow] {
        placeAsRequested(requested, openerWindow);
        QWidget::show();
    };
    if (written)
        loadWhatTheOpenerWrote(openerAddress, show);
    else
        show();
}

void PageWindow::openAlone(const QUrl &url, const QRect &requestedGeometry, const QWidget *opener)
{
    placeAsRequested(requestedGeometry, opener);
    m_view->load(url);
    show();
}

void PageWindow::loadWhatTheOpenerWrote(const QUrl &openerAddress, std::function<void()> then)
{
    // Qt WebEngine 6.4 ends the program when the web view of a page that its opener wrote, and
    // that has never been loaded, gets a size. So the window shows only once its page has been
    // loaded: from what the opener wrote, with the opener's address as its base, which keeps
    // the two of one origin, as they were. The page's scripts run again as it loads; what the
    // opener writes later goes into the loaded page. An opener that loads an address into the
    // window by itself meanwhile (a notebook's New) has it loaded that way instead.
    const QPointer<PageWindow> self(this);
    QWebEnginePage *page = m_view->page();
    auto loadedByTheOpener = std::make_shared<bool>(false);
    // Writing into the page starts a load as well, of no address.
    const auto watch =
        connect(page, &QWebEnginePage::loadingChanged, this,
                [loadedByTheOpener](const QWebEngineLoadingInfo &loading) {
                    if (loading.status() == QWebEngineLoadingInfo::LoadStartedStatus &&
                        !isBlank(loading.url()))
                        *loadedByTheOpener = true;
                });
    page->runJavaScript(
        QStringLiteral("(document.doctype ? new XMLSerializer().serializeToString(document.doctype)"
                       " : '') + document.documentElement.outerHTML"),
        [self, page, openerAddress, then, loadedByTheOpener, watch](const QVariant &written) {
            if (!self)
                return;
            disconnect(watch);
            if (*loadedByTheOpener && !page->isLoading()) {
                then();
                return;
            }
            connect(page, &QWebEnginePage::loadFinished, self, then, Qt::SingleShotConnection);
            if (!*loadedByTheOpener)
                page->setHtml(written.toString(), openerAddress);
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
