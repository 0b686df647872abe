#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>

// A numbered list of equally sized pictures that other controls draw from. Pixels of the
// mask colour are drawn transparent. Pictures are numbered from 1 and have no keys.
class ImageList : public QObject
{
    Q_OBJECT

public:
    ImageList(QSize imageSize, QColor maskColor, QObject *parent = nullptr);

    // Adds a picture from a file or resource; returns its number.
    int add(const QString &fileName);

    QPixmap picture(int number) const;
    // The picture for a control to draw: as it is, and doubled for screens with two pixels
    // to a point.
    QIcon icon(int number) const;
    QSize imageSize() const { return m_imageSize; }

    // Doubles a picture of few colours the Scale2x way: each pixel becomes four, and a corner
    // of the four takes the colour of the two neighbours it touches where they agree. Slopes
    // stay steps of one pixel instead of growing into stairs, and no colour is added, so a
    // mask colour still marks exactly what it marked.
    static QImage doubled(const QImage &picture);

private:
    QPixmap masked(const QImage &picture) const;

    QSize m_imageSize;
    QColor m_maskColor;
    QList<QPixmap> m_pictures;
    QList<QPixmap> m_doubled;
};
