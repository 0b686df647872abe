/*
 * Draws a solid bar as a child widget: the ends given in twips become a pixel rectangle as tall as
 * the border width.
 */
#include "about/LineShape.h"

#include "platform/toolkit/Twips.h"

#include <QPainter>

LineShape::LineShape(QColor color, int borderWidth, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_borderWidth(borderWidth)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void LineShape::setEnds(double left, double right, double top)
{
    const int x = Twips::toPixels(left);
    // The width is right minus left after each is converted, so the pixel at right is not covered.
    setGeometry(x, Twips::toPixels(top), Twips::toPixels(right) - x, m_borderWidth);
}

void LineShape::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_color);
}
