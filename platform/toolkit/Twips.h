#pragma once

class QWidget;

// Every place and size in Pavlon's layout is given in twips, 1/1440 inch. At the logical
// 96 dots per inch that Qt works in, 15 twips make one pixel; Qt's device-pixel ratio then
// scales for HiDPI screens.
namespace Twips {

constexpr double perPixel = 15.0;

int toPixels(double twips);
double fromPixels(int pixels);

// Places a control in its parent. Sizes below zero become zero.
void place(QWidget *control, double left, double top, double width, double height);
void move(QWidget *control, double left, double top);
void setWidth(QWidget *control, double width);
void setHeight(QWidget *control, double height);

double left(const QWidget *control);
double top(const QWidget *control);
double width(const QWidget *control);
double height(const QWidget *control);

} // namespace Twips
