#pragma once

#include <QRect>
#include <QString>

class QLabel;

// Where a label's text is drawn: the pixels it changes, for tests that check that a text fits
// its box.
namespace TextInk {

// The rectangle of the pixels that the label's text changes, in device pixels.
QRect of(QLabel *label);

// The text as the label draws it, in a plain label with the same font and layout but room to
// spare: below it, and to both sides unless it wraps.
QRect unbounded(const QLabel *label, const QString &text);

// The label's box (its contents rectangle) in device pixels, as ink is measured.
QRect box(const QLabel *label);

} // namespace TextInk
