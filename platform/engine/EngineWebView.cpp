#include "platform/engine/EngineWebView.h"

#include "platform/core/AddressRules.h"
#include "platform/core/TypedAddress.h"
#include "platform/engine/EnginePage.h"
#include "platform/engine/PageKeys.h"
#include "platform/native/ErrorPolicy.h"

#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {
// How long a requested load counts as busy while the engine has not reported its start.
constexpr qint64 startGraceMs = 2000;
} // namespace

EngineWebView::EngineWebView(QWidget *parent)
    : WebView(parent)
    , m_view(new QWebEngineView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
    // What the engine leaves to its host (new windows, downloads, sign-ins, a page's dialogs)
    // is the page's.
    m_view->setPage(new EnginePage(this, QWebEngineProfile::defaultProfile(), nullptr, this));
    m_keys = new PageKeys(m_view, this);
    // The page draws into a child widget of the view that the engine adds when the page
    // starts, which it does by itself only once the view is on screen. Where that widget draws
    // with OpenGL, the toolkit then has to replace the window already shown by an OpenGL one,
    // and the window loses its state (maximized) and the keys typed meanwhile. Asking for the
    // page's history starts the page now, without loading anything, so that the window is an
    // OpenGL one from the start.
    m_view->history()->count();

    connect(m_view, &QWebEngineView::loadStarted, this, [this] {
        m_loading = true;
        m_requested.invalidate();
    });
    connect(m_view, &QWebEngineView::loadFinished, this, [this] {
        m_loading = false;
        m_requested.invalidate();
        emit DownloadComplete();
    });
}

QUrl EngineWebView::homeUrl()
{
    return QUrl(QStringLiteral("qrc:/pages/home.html"));
}

QUrl EngineWebView::searchUrl()
{
    return QUrl(QStringLiteral("qrc:/pages/search.html"));
}

void EngineWebView::Navigate(const QString &address)
{
    const QUrl url = TypedAddress::toUrl(address);
    if (AddressRules::refusesLoad(url))
        throw PlatformError("the engine runs this address as a command, not a page");
    // The engine hands a typed address of another scheme (mailto:) to nobody; the page asks.
    if (!EnginePage::engineHandlesScheme(url.scheme())) {
        EnginePage *page = enginePage();
        page->personNavigates([page, url] { page->offerToOpenOutside(url); });
        return;
    }
    load(url);
}

void EngineWebView::GoBack()
{
    if (!m_view->history()->canGoBack())
        throw PlatformError("there is no earlier page");
    expectLoad();
    navigate([](QWebEngineView *view) { view->back(); });
}

void EngineWebView::GoForward()
{
    if (!m_view->history()->canGoForward())
        throw PlatformError("there is no later page");
    expectLoad();
    navigate([](QWebEngineView *view) { view->forward(); });
}

void EngineWebView::GoHome()
{
    load(homeUrl());
}

void EngineWebView::GoSearch()
{
    load(searchUrl());
}

void EngineWebView::Refresh()
{
    if (m_view->url().isEmpty())
        throw PlatformError("there is no page to load again");
    expectLoad();
    navigate([](QWebEngineView *view) { view->reload(); });
}

void EngineWebView::Stop()
{
    m_requested.invalidate();
    m_view->stop();
}

bool EngineWebView::Busy() const
{
    return m_loading || (m_requested.isValid() && m_requested.elapsed() < startGraceMs);
}

QString EngineWebView::LocationName() const
{
    return m_view->title();
}

void EngineWebView::keyPressEvent(QKeyEvent *event)
{
    // The engine hands back the keys that the page did not take.
    if (!m_keys->press(event))
        WebView::keyPressEvent(event);
}

void EngineWebView::load(const QUrl &url)
{
    expectLoad();
    navigate([url](QWebEngineView *view) { view->load(url); });
}

void EngineWebView::navigate(const std::function<void(QWebEngineView *)> &command)
{
    // Carried out once the questions that the page has open have ended.
    QPointer<QWebEngineView> view(m_view);
    enginePage()->personNavigates([view, command] {
        if (view)
            command(view);
    });
}

EnginePage *EngineWebView::enginePage() const
{
    return static_cast<EnginePage *>(m_view->page());
}

void EngineWebView::expectLoad()
{
    m_requested.start();
}
