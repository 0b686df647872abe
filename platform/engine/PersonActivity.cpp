#include "platform/engine/PersonActivity.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

PersonActivity::PersonActivity(FirstRequest first, QObject *parent)
    : QObject(parent)
    , m_mayRequest(first == FirstRequest::Granted)
{
    // The page draws into widgets that the engine makes anew as the page changes processes:
    // input is recognised by where it goes.
    qApp->installEventFilter(this);
}

void PersonActivity::watch(QWidget *view)
{
    m_view = view;
}

bool PersonActivity::takeRequest()
{
    return std::exchange(m_mayRequest, false);
}

bool PersonActivity::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
        if (m_view && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isEnabled() && (widget == m_view || m_view->isAncestorOf(widget)))
                m_mayRequest = true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
