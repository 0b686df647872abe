/*
 * Builds a hidden start-up window whose Load creates the browser window with a web view from the
 * given factory, shows it, and then closes and deletes itself.
 */
#include "app/Starter.h"

#include "browser/Pavlon.h"
#include "platform/toolkit/Release.h"
#include "platform/toolkit/Twips.h"

Starter::Starter(WebViewFactory createWebView)
    : m_createWebView(std::move(createWebView))
{
    setObjectName(QStringLiteral("Starter"));
    setWindowTitle(QString::fromUtf8(Release::caption));
    resize(Twips::toPixels(4680), Twips::toPixels(3195));
    // Deletes the window when it closes, so the close() in Form_Load frees it.
    setAttribute(Qt::WA_DeleteOnClose);
}

void Starter::Load()
{
    Form_Load();
}

void Starter::Form_Load()
{
    // The factory runs here, and the browser window takes ownership of the web view it returns.
    auto *browser = new Pavlon(m_createWebView());
    browser->show();
    // Never shown, so closing unloads it without anything reaching the screen.
    close();
}
