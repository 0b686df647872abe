#include "platform/toolkit/StartingWebView.h"

#include "platform/native/ErrorPolicy.h"

#include <QOpenGLWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <exception>
#include <utility>

StartingWebView::StartingWebView(ViewFactory createView, Drawing drawing, QWidget *parent)
    : WebView(parent)
    , m_createView(std::move(createView))
{
    // It holds the focus for the engine's view, which gets it when it comes.
    setFocusPolicy(Qt::StrongFocus);
    // The colour of an empty page.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A view that draws with OpenGL, never shown: the toolkit makes the window for it.
    if (drawing == Drawing::OpenGL)
        (new QOpenGLWidget(this))->hide();
}

void StartingWebView::paintEvent(QPaintEvent *event)
{
    WebView::paintEvent(event);
    // The window has been drawn once this drawing is on its way to the screen; the engine
    // starts right after, and the user sees the window meanwhile.
    if (!m_startRequested) {
        m_startRequested = true;
        QTimer::singleShot(0, this, &StartingWebView::start);
    }
}

void StartingWebView::start()
{
    m_startRequested = true;
    if (m_view || m_failed)
        return;
    try {
        m_view = m_createView();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "pavlon: the web engine did not start: %s\n", error.what());
    }
    if (!m_view) {
        m_failed = true;
        m_waiting.clear();
        return;
    }
    layout()->addWidget(m_view);
    connect(m_view, &WebView::DownloadComplete, this, &WebView::DownloadComplete);
    // Where the focus is here, it moves on to the engine's view.
    setFocusProxy(m_view);
    m_view->show();
    for (const Command &command : std::exchange(m_waiting, {})) {
        try {
            command(m_view);
        } catch (const std::exception &) {
            // As a failing command does when the engine's view is there: the handler that gave
            // it ignores the failure, and the busy watch ends at its next tick.
        }
    }
}

void StartingWebView::give(Command command)
{
    if (m_view)
        command(m_view);
    else if (m_failed)
        throw PlatformError("the web engine did not start");
    else
        m_waiting.append(std::move(command));
}

void StartingWebView::Navigate(const QString &address)
{
    give([address](WebView *view) { view->Navigate(address); });
}

void StartingWebView::GoBack()
{
    give([](WebView *view) { view->GoBack(); });
}

void StartingWebView::GoForward()
{
    give([](WebView *view) { view->GoForward(); });
}

void StartingWebView::GoHome()
{
    give([](WebView *view) { view->GoHome(); });
}

void StartingWebView::GoSearch()
{
    give([](WebView *view) { view->GoSearch(); });
}

void StartingWebView::Refresh()
{
    give([](WebView *view) { view->Refresh(); });
}

void StartingWebView::Stop()
{
    // Loads that have not begun are cancelled by not beginning them.
    if (m_view)
        m_view->Stop();
    else
        m_waiting.clear();
}

bool StartingWebView::Busy() const
{
    return m_view ? m_view->Busy() : !m_waiting.isEmpty();
}

QString StartingWebView::LocationName() const
{
    // An engine's view that has shown no page has no name for it.
    return m_view ? m_view->LocationName() : QString();
}
