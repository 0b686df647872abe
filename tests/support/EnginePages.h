#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QString>
#include <QVariant>

class PageWindow;
class Pavlon;
class QWebEngineView;
class QWidget;

// What the engine suites do to the browser window and the pages on the real engine, as a
// person would: type an address, wait for a page to be drawn, click it.
namespace EnginePages {

// A page whose whole area is one button, so that a click anywhere presses it; extra follows
// the button in the body.
QByteArray buttonPage(const QByteArray &title, const QByteArray &onClick,
                      const QByteArray &extra = QByteArray());

// Types the address into the browser window's address box and presses Enter.
void type(Pavlon *window, const QString &address);
// And waits until the page has loaded under that title, the busy watch has ended, and the
// page has been drawn; false if not within the time.
bool openAndWait(Pavlon *window, const QString &address, const QString &title);

// The engine's web view in this window.
QWebEngineView *view(const QWidget *window);
// The windows of their own that pages have open now.
QList<PageWindow *> pageWindows();

// Waits until the page of the view has drawn a frame: the engine routes a click to a page only
// then. False if it has not within the time.
bool waitUntilDrawn(QWebEngineView *view, int timeoutMs = 5000);

// Clicks the page of the view with this button, at this point of the view (its middle when
// none is given).
void click(QWebEngineView *view, Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint());

// The result of a script run in the page of the view; an invalid value if none came in time.
QVariant evaluate(QWebEngineView *view, const QString &script, int timeoutMs = 5000);

} // namespace EnginePages
