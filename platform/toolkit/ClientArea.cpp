/*
 * Stacks top-aligned controls at full width whenever one is aligned or the area resizes, then
 * signals the resize; the area's size reads out in twips.
 */
#include "platform/toolkit/ClientArea.h"

#include "platform/toolkit/Twips.h"

ClientArea::ClientArea(QWidget *parent)
    : QWidget(parent)
{}

void ClientArea::alignTop(QWidget *control)
{
    m_topAligned.append(control);
    stackAligned();
}

double ClientArea::ScaleWidth() const
{
    return Twips::fromPixels(width());
}

double ClientArea::ScaleHeight() const
{
    return Twips::fromPixels(height());
}

void ClientArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    stackAligned();
    emit resized();
}

void ClientArea::stackAligned()
{
    int y = 0;
    for (QWidget *control : std::as_const(m_topAligned)) {
        // A deleted control's QPointer is null; skipping it lets the controls below close up.
        if (!control)
            continue;
        control->setGeometry(0, y, width(), control->height());
        y += control->height();
    }
}
