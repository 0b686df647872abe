/*
 * Locates a label's text by pixel difference. of compares grabs taken with and without the text.
 * unbounded measures the same text in a roomier copy of the label. box scales the contents
 * rectangle to device pixels for comparison.
 */
#include "tests/support/TextInk.h"

#include <QImage>
#include <QLabel>

namespace TextInk {

QRect of(QLabel *label)
{
    const QImage drawn = label->grab().toImage();
    const QString text = label->text();
    label->setText(QString());
    const QImage blank = label->grab().toImage();
    // Restored so the label is left as it was found.
    label->setText(text);
    QRect ink;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (drawn.pixel(x, y) != blank.pixel(x, y))
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

QRect unbounded(const QLabel *label, const QString &text)
{
    QLabel free(text);
    free.setFont(label->font());
    free.setAlignment(label->alignment());
    free.setWordWrap(label->wordWrap());
    free.setTextFormat(label->textFormat());
    // A label with a buddy shows its access key underlined rather than the "&".
    free.setBuddy(label->buddy());
    const QSize box = label->contentsRect().size();
    // Extra width is given only without wrapping, since a wrapping label would reflow into it.
    free.resize(box.width() + (label->wordWrap() ? 0 : 400), box.height() + 200);
    return of(&free);
}

QRect box(const QLabel *label)
{
    const QRect rect = label->contentsRect();
    const qreal ratio = label->devicePixelRatioF();
    return QRect((QPointF(rect.topLeft()) * ratio).toPoint(),
                 (QSizeF(rect.size()) * ratio).toSize());
}

} // namespace TextInk
