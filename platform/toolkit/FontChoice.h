#pragma once

#include <QFont>
#include <QList>
#include <QStringList>

class QLabel;

// Fonts chosen by measuring, so that a text fits the box that the layout gives it. Faces are
// tried in the order given, each at the size asked for; a smaller size, down to
// minimumPoints, is the last resort. A face that is not installed is passed over.
namespace FontChoice {

constexpr qreal minimumPoints = 7;

// A label and the texts it is to show, measured against its box (its contents rectangle) as
// it lays its text out: on one line, or wrapped at word boundaries.
struct Fit
{
    const QLabel *label;
    QStringList texts;
};

// The first face and size in which every text of every label fits; at minimumPoints in the
// first installed face if none does. Where none of the faces is installed, the toolkit's
// default face stands in for them.
QFont fitting(const QStringList &faces, qreal points, QFont::Weight weight, const QList<Fit> &fits);

// Whether the text's ink lies inside the label's box in this font.
bool fits(const QFont &font, const QLabel *label, const QString &text);

// A face's name without the foundry that the toolkit may add ("Nimbus Sans [urw]").
QString faceName(const QFont &font);

} // namespace FontChoice
