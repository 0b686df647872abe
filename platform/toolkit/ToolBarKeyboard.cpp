#include "platform/toolkit/ToolBarKeyboard.h"

#include <QKeyEvent>
#include <QToolBar>
#include <QToolButton>

ToolBarKeyboard::ToolBarKeyboard(QToolBar *toolBar)
    : QObject(toolBar)
    , m_toolBar(toolBar)
{
    // The toolbar takes the tab stop and hands the focus on to its current button, which is
    // the only button that the tab order sees.
    m_toolBar->setFocusPolicy(Qt::TabFocus);
    const QList<QToolButton *> all = buttons();
    for (QToolButton *button : all) {
        button->setFocusPolicy(Qt::NoFocus);
        button->installEventFilter(this);
    }
    if (!all.isEmpty())
        makeCurrent(all.first());
}

QList<QToolButton *> ToolBarKeyboard::buttons() const
{
    QList<QToolButton *> result;
    for (QAction *action : m_toolBar->actions()) {
        if (auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(action)))
            result.append(button);
    }
    return result;
}

void ToolBarKeyboard::makeCurrent(QToolButton *button)
{
    if (m_toolBar->focusProxy() == button)
        return;
    if (auto *previous = qobject_cast<QToolButton *>(m_toolBar->focusProxy()))
        previous->setFocusPolicy(Qt::NoFocus);
    button->setFocusPolicy(Qt::TabFocus);
    m_toolBar->setFocusProxy(button);
}

void ToolBarKeyboard::moveFocus(QToolButton *from, int step)
{
    QList<QToolButton *> usable;
    for (QToolButton *button : buttons()) {
        if (button->isVisible() && button->isEnabled())
            usable.append(button);
    }
    const int at = usable.indexOf(from);
    if (at < 0 || usable.size() < 2)
        return;
    // Past either end the focus comes round to the other end.
    QToolButton *next = usable.at((at + step + usable.size()) % usable.size());
    makeCurrent(next);
    next->setFocus(Qt::TabFocusReason);
}

bool ToolBarKeyboard::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QToolButton *>(watched);
    if (!button)
        return false;
    if (event->type() == QEvent::FocusIn) {
        makeCurrent(button);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    const bool mirrored = m_toolBar->layoutDirection() == Qt::RightToLeft;
    switch (key->key()) {
    case Qt::Key_Left:
        moveFocus(button, mirrored ? 1 : -1);
        return true;
    case Qt::Key_Right:
        moveFocus(button, mirrored ? -1 : 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // As a click: the button's action is triggered and the toolbar reports it.
        button->click();
        return true;
    default:
        // Space is the button's own: it presses the button down and clicks on release.
        return false;
    }
}
