/*
 * Helpers that drive the real browser window and engine through the user interface, finding
 * widgets by object name or by type. openAndWait is type followed by two waits, so it depends on
 * the title, the busy timer and a drawn frame all arriving within their times. Scripts run with
 * runJavaScript, whose answers come back through callbacks, so the waits keep their result in
 * shared state.
 */
#include "tests/support/EnginePages.h"

#include "browser/Pavlon.h"
#include "platform/engine/PageWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <memory>
#include <optional>

namespace EnginePages {

QByteArray buttonPage(const QByteArray &title, const QByteArray &onClick, const QByteArray &extra)
{
    // The html, body and button all take 100% height, so the button covers the page and a click at
    // its centre presses it.
    return "<!DOCTYPE html><html><head><title>" + title +
           "</title><style>html,body{margin:0;height:100%}button{width:100%;height:100%}"
           "</style></head><body><button id=b onclick=\"" +
           onClick + "\">press</button>" + extra + "</body></html>";
}

void type(Pavlon *window, const QString &address)
{
    auto *edit = window->findChild<QComboBox *>("cboAddress");
    // Cleared first, so the typed address replaces any earlier one instead of being added to it.
    edit->clearEditText();
    QTest::keyClicks(edit, address);
    QTest::keyClick(edit, Qt::Key_Return);
}

bool openAndWait(Pavlon *window, const QString &address, const QString &title)
{
    type(window, address);
    auto *watch = window->findChild<QTimer *>("timTimer");
    // Gives up after 15000 ms if the title has not become the expected one or the timer is still
    // running.
    return QTest::qWaitFor([&] { return window->windowTitle() == title && !watch->isActive(); },
                           15000) &&
           waitUntilDrawn(view(window));
}

QWebEngineView *view(const QWidget *window)
{
    return window->findChild<QWebEngineView *>();
}

QList<PageWindow *> pageWindows()
{
    QList<PageWindow *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *pageWindow = qobject_cast<PageWindow *>(widget);
        // Hidden page windows are left out.
        if (pageWindow && pageWindow->isVisible())
            windows.append(pageWindow);
    }
    return windows;
}

bool waitUntilDrawn(QWebEngineView *view, int timeoutMs)
{
    auto drawn = std::make_shared<bool>(false);
    // The script waits for one animation frame and then a zero timeout, so it finishes only after
    // that frame has been produced.
    view->page()->runJavaScript(
        QStringLiteral("new Promise(done => requestAnimationFrame(() => setTimeout(done, 0)))"),
        [drawn](const QVariant &) { *drawn = true; });
    if (!QTest::qWaitFor([&drawn] { return *drawn; }, timeoutMs))
        return false;
    // And a moment for the frame to reach the widget that takes the mouse.
    QTest::qWait(100);
    return true;
}

void click(QWebEngineView *view, Qt::MouseButton button, QPoint at)
{
    // The engine takes the mouse in the widget that the page draws into.
    QWidget *target = view->focusProxy() ? view->focusProxy() : view;
    QTest::mouseClick(target, button, {}, at.isNull() ? target->rect().center() : at);
}

QVariant evaluate(QWebEngineView *view, const QString &script, int timeoutMs)
{
    // Kept by the callback too, which may come after this has given up.
    auto answer = std::make_shared<std::optional<QVariant>>();
    view->page()->runJavaScript(script, [answer](const QVariant &value) { *answer = value; });
    if (!QTest::qWaitFor([&answer] { return answer->has_value(); }, timeoutMs))
        return QVariant();
    return **answer;
}

void press(QWidget *dialog, QDialogButtonBox::StandardButton which)
{
    if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
        // QMessageBox's standard button values match QDialogButtonBox's, so the cast picks the
        // same button.
        box->button(QMessageBox::StandardButton(which))->click();
        return;
    }
    dialog->findChild<QDialogButtonBox *>()->button(which)->click();
}

QStringList entriesIn(const QString &folder)
{
    // Hidden and system entries are counted too, but not . and ..
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace EnginePages
