/*
 * Covers a web view with a child label that says why its page stopped and how to go on. showFor
 * picks the text by whether the process was killed, and a filter on the view's events keeps the
 * label the view's full size.
 */
#include "platform/engine/PageEndedNotice.h"

#include <QEvent>

PageEndedNotice::PageEndedNotice(QWidget *webView)
    : QLabel(webView)
{
    setObjectName(QStringLiteral("pageEndedNotice"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(true);
    setMargin(24);
    webView->installEventFilter(this);
}

void PageEndedNotice::showFor(bool killed)
{
    setText(killed ? tr("This page has stopped: its process was ended, perhaps because the "
                        "computer ran short of memory.\n\nPress Refresh to load it again, or "
                        "type an address.")
                   : tr("This page has stopped: its process ended unexpectedly.\n\nPress "
                        "Refresh to load it again, or type an address."));
    // Sized at once, since the filter only follows later resizes, and raised above the view's
    // other children so nothing hides it.
    setGeometry(parentWidget()->rect());
    raise();
    show();
}

bool PageEndedNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The event is passed on, not eaten, so the view still handles its own resize.
    return QLabel::eventFilter(watched, event);
}
