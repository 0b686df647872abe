/*
 * Converts between twips and pixels at perPixel and places or measures Qt widgets in twips.
 * Conversions to pixels round to the nearest pixel and clamp sizes at zero, while reads give back
 * exact multiples of fifteen.
 */
#include "platform/toolkit/Twips.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Twips {

int toPixels(double twips)
{
    // std::lround rounds halves away from zero: 22 twips give 1.47 and so 1 pixel, 23 give 1.53
    // and so 2, and -7.5 gives -0.5 and so -1.
    return static_cast<int>(std::lround(twips / perPixel));
}

double fromPixels(int pixels)
{
    return pixels * perPixel;
}

static int sizeToPixels(double twips)
{
    // A negative width or height such as -30 twips, which is -2 pixels, becomes 0.
    return std::max(0, toPixels(twips));
}

void place(QWidget *control, double left, double top, double width, double height)
{
    control->setGeometry(toPixels(left), toPixels(top), sizeToPixels(width), sizeToPixels(height));
}

void move(QWidget *control, double left, double top)
{
    control->move(toPixels(left), toPixels(top));
}

void setWidth(QWidget *control, double width)
{
    control->resize(sizeToPixels(width), control->height());
}

void setHeight(QWidget *control, double height)
{
    control->resize(control->width(), sizeToPixels(height));
}

double left(const QWidget *control)
{
    return fromPixels(control->x());
}

double top(const QWidget *control)
{
    return fromPixels(control->y());
}

double width(const QWidget *control)
{
    // A width placed as 100 twips becomes 7 pixels and reads back as 105 twips.
    return fromPixels(control->width());
}

double height(const QWidget *control)
{
    return fromPixels(control->height());
}

} // namespace Twips
