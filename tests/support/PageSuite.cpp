/*
 * beginCase builds each case afresh: a new server, the dialog answerer cleared and restarted, a
 * new window over the engine view and a new save folder. endCase releases only the window. The
 * remaining steps hand this window to EnginePages helpers.
 */
#include "tests/support/PageSuite.h"

#include "platform/engine/EngineWebView.h"
#include "tests/support/EnginePages.h"

#include <QWebEngineView>
#include <QtTest>

void PageSuite::beginCase()
{
    server = std::make_unique<LoopbackServer>();
    answers.forget();
    answers.start();
    window = std::make_unique<Pavlon>(new EngineWebView);
    // Closing must not delete the window, as the unique_ptr alone owns it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    saved = std::make_unique<QTemporaryDir>();
}

void PageSuite::endCase()
{
    window.reset();
}

void PageSuite::open(const QString &address)
{
    EnginePages::type(window.get(), address);
}

void PageSuite::openAndWait(const QByteArray &path, const QString &title)
{
    QVERIFY(EnginePages::openAndWait(window.get(), server->url(path), title));
}

void PageSuite::clickPage(Qt::MouseButton button)
{
    EnginePages::click(engineView(), button);
}

QWebEngineView *PageSuite::engineView() const
{
    return EnginePages::view(window.get());
}

QString PageSuite::pageTitle() const
{
    return engineView()->title();
}
