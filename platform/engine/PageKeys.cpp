#include "platform/engine/PageKeys.h"

#include "platform/engine/EnginePage.h"
#include "platform/engine/FindWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QWebEngineView>

#include <algorithm>

namespace {

// Two factors that differ by less than this are the same step.
constexpr qreal sameStep = 0.001;

// The key as the table writes it: the keypad's keys as the main ones, and the plus and equal
// keys whether or not Shift was needed to reach them on the keyboard's layout.
QKeyCombination normalised(QKeyCombination keys)
{
    Qt::KeyboardModifiers modifiers = keys.keyboardModifiers() & ~Qt::KeypadModifier;
    const Qt::Key key = keys.key();
    if (key == Qt::Key_Plus || key == Qt::Key_Equal)
        modifiers &= ~Qt::ShiftModifier;
    return QKeyCombination(modifiers, key);
}

} // namespace

PageKeys::PageKeys(QWebEngineView *view, QWidget *host)
    : QObject(host)
    , m_view(view)
    , m_host(host)
{
    createStopKey(host);
    // The keys on the window's other controls, and Ctrl with the wheel in the widget that the
    // page draws into, which the engine makes anew when the page moves to another process.
    qApp->installEventFilter(this);
}

const QList<PageKeys::Key> &PageKeys::keys()
{
    static const QList<Key> table = {
        {Qt::Key_F5, Command::Reload},
        {Qt::CTRL | Qt::Key_R, Command::Reload},
        {Qt::SHIFT | Qt::Key_F5, Command::ReloadPastCache},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_R, Command::ReloadPastCache},
        {Qt::ALT | Qt::Key_Left, Command::Back},
        {Qt::ALT | Qt::Key_Right, Command::Forward},
        {Qt::CTRL | Qt::Key_Plus, Command::ZoomIn},
        {Qt::CTRL | Qt::Key_Equal, Command::ZoomIn},
        {Qt::CTRL | Qt::Key_Minus, Command::ZoomOut},
        {Qt::CTRL | Qt::Key_0, Command::ZoomReset},
        {Qt::Key_F11, Command::FullScreen},
        {Qt::CTRL | Qt::Key_U, Command::Source},
        {Qt::CTRL | Qt::Key_F, Command::Find},
        {Qt::Key_F3, Command::FindNext},
        {Qt::SHIFT | Qt::Key_F3, Command::FindPrevious},
        {Qt::CTRL | Qt::Key_P, Command::Print},
    };
    return table;
}

void PageKeys::createStopKey(QWidget *host)
{
    // The engine never hands Escape back, so it stops a load before the page sees the key;
    // while nothing loads, Escape is the page's.
    auto *stopKey = new QShortcut(QKeySequence(Qt::Key_Escape), host, nullptr, nullptr,
                                  Qt::WidgetWithChildrenShortcut);
    stopKey->setEnabled(false);
    connect(stopKey, &QShortcut::activated, m_view,
            [this] { m_view->triggerPageAction(QWebEnginePage::Stop); });
    connect(m_view, &QWebEngineView::loadStarted, stopKey,
            [stopKey] { stopKey->setEnabled(true); });
    connect(m_view, &QWebEngineView::loadFinished, stopKey,
            [stopKey] { stopKey->setEnabled(false); });
}

bool PageKeys::press(const QKeyEvent *event)
{
    const auto command = commandFor(event);
    if (!command)
        return false;
    carryOut(*command);
    return true;
}

std::optional<PageKeys::Command> PageKeys::commandFor(const QKeyEvent *event)
{
    const QKeyCombination pressed =
        normalised(QKeyCombination(event->modifiers(), Qt::Key(event->key())));
    const auto key = std::find_if(keys().cbegin(), keys().cend(),
                                  [pressed](const Key &k) { return k.keys == pressed; });
    if (key == keys().cend())
        return std::nullopt;
    return key->command;
}

bool PageKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType() ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::Wheel))
        return QObject::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    const bool inPage = m_view->isAncestorOf(widget);
    if (event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        if (!inPage || !(wheel->modifiers() & Qt::ControlModifier))
            return false;
        const int delta = wheel->angleDelta().y();
        if (delta != 0)
            zoom(delta > 0 ? 1 : -1);
        return true;
    }
    // A key for another control of the window. In the page they come back through press()
    // once the page has left them.
    if (inPage || widget == m_view || widget->window() != m_host->window())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const auto command = commandFor(key);
    if (!command)
        return false;
    // The control's own keys come first (the address box edits with Ctrl+U on X11), as they
    // would before a shortcut: it says so when asked as the toolkit asks.
    QKeyEvent ownKey(QEvent::ShortcutOverride, key->key(), key->modifiers(), key->text(),
                     key->isAutoRepeat(), ushort(key->count()));
    ownKey.ignore();
    QCoreApplication::sendEvent(widget, &ownKey);
    if (ownKey.isAccepted())
        return false;
    carryOut(*command);
    return true;
}

void PageKeys::navigate(QWebEnginePage::WebAction action)
{
    // The person's navigation: it ends the page's open questions first.
    QPointer<QWebEngineView> view(m_view);
    static_cast<EnginePage *>(m_view->page())->personNavigates([view, action] {
        if (view)
            view->triggerPageAction(action);
    });
}

void PageKeys::carryOut(Command command)
{
    auto *page = static_cast<EnginePage *>(m_view->page());
    switch (command) {
    case Command::Reload:
        navigate(QWebEnginePage::Reload);
        break;
    case Command::ReloadPastCache:
        navigate(QWebEnginePage::ReloadAndBypassCache);
        break;
    case Command::Back:
        navigate(QWebEnginePage::Back);
        break;
    case Command::Forward:
        navigate(QWebEnginePage::Forward);
        break;
    case Command::ZoomIn:
        zoom(1);
        break;
    case Command::ZoomOut:
        zoom(-1);
        break;
    case Command::ZoomReset:
        m_view->setZoomFactor(1.0);
        break;
    case Command::FullScreen:
        page->toggleViewFullScreen();
        break;
    case Command::Source:
        m_view->triggerPageAction(QWebEnginePage::ViewSource);
        break;
    case Command::Find:
        findWindow()->present();
        break;
    case Command::FindNext:
        findWindow()->findNext(true);
        break;
    case Command::FindPrevious:
        findWindow()->findNext(false);
        break;
    case Command::Print:
        page->print();
        break;
    }
}

const QList<qreal> &PageKeys::zoomSteps()
{
    static const QList<qreal> steps = {0.25, 0.33, 0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                       1.25, 1.5,  1.75, 2.0,  2.5,  3.0, 4.0, 5.0};
    return steps;
}

qreal PageKeys::nextZoom(qreal factor, int direction)
{
    const QList<qreal> &steps = zoomSteps();
    if (direction > 0) {
        const auto above = std::find_if(steps.cbegin(), steps.cend(),
                                        [factor](qreal step) { return step > factor + sameStep; });
        return above == steps.cend() ? std::max(factor, steps.last()) : *above;
    }
    const auto below = std::find_if(steps.crbegin(), steps.crend(),
                                    [factor](qreal step) { return step < factor - sameStep; });
    return below == steps.crend() ? std::min(factor, steps.first()) : *below;
}

void PageKeys::zoom(int direction)
{
    m_view->setZoomFactor(nextZoom(m_view->zoomFactor(), direction));
}

FindWindow *PageKeys::findWindow()
{
    if (!m_find)
        m_find = new FindWindow(m_view);
    return m_find;
}
