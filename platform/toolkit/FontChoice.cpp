#include "platform/toolkit/FontChoice.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>

#include <algorithm>

namespace FontChoice {

bool fits(const QFont &font, const QLabel *label, const QString &text)
{
    const QRectF box = label->contentsRect();
    // Measured on the label, so with the resolution it draws at.
    const QFontMetricsF metrics(font, label);
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QRectF lines = metrics.boundingRect(QRectF(0, 0, box.width(), 1e6), flags, text);
    // Below the last baseline only the ink counts: a text without descenders may use the
    // room that the line keeps for them.
    const qreal inkBelow = std::max<qreal>(0, metrics.tightBoundingRect(text).bottom());
    const qreal height = lines.height() - metrics.descent() + inkBelow;
    return lines.width() <= box.width() && height <= box.height();
}

QString faceName(const QFont &font)
{
    const QString family = QFontInfo(font).family();
    const qsizetype foundry = family.indexOf(QLatin1String(" ["));
    return foundry < 0 ? family : family.left(foundry);
}

QFont fitting(const QStringList &faces, qreal points, QFont::Weight weight, const QList<Fit> &fits)
{
    QStringList installed;
    for (const QString &face : faces) {
        if (QFontDatabase::hasFamily(face))
            installed.append(face);
    }
    if (installed.isEmpty())
        installed.append(QFont().family());
    const auto fontOf = [weight](const QString &face, qreal size) {
        QFont font(face);
        font.setPointSizeF(size);
        font.setWeight(weight);
        return font;
    };
    const auto allFit = [&fits](const QFont &font) {
        return std::all_of(fits.cbegin(), fits.cend(), [&font](const Fit &fit) {
            return std::all_of(fit.texts.cbegin(), fit.texts.cend(), [&](const QString &text) {
                return FontChoice::fits(font, fit.label, text);
            });
        });
    };
    // Every face at the size asked for, then each smaller size in quarter points.
    for (qreal size = points; size >= minimumPoints; size -= 0.25) {
        for (const QString &face : std::as_const(installed)) {
            const QFont font = fontOf(face, size);
            if (allFit(font))
                return font;
        }
    }
    return fontOf(installed.first(), minimumPoints);
}

} // namespace FontChoice
