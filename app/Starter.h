#pragma once

#include <QWidget>

#include <functional>

class WebView;

// The hidden start-up window. Its Load opens the browser window and then unloads itself; it
// is never shown.
class Starter : public QWidget
{
    Q_OBJECT

public:
    using WebViewFactory = std::function<WebView *()>;

    explicit Starter(WebViewFactory createWebView);

    // Runs the Load handler: the toolkit loads this window first.
    void Load();

private:
    void Form_Load();

    WebViewFactory m_createWebView;
};
