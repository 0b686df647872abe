/*
 * Turns picture files into masked pixmaps at their own size and at twice it, and hands them out by
 * number from 1. add keeps the two lists in step, so one index into m_pictures and m_doubled names
 * one picture, and icon joins the pair. The doubling works on the image before masking, and since
 * every output pixel copies an input pixel, the mask colour marks the same shapes at both sizes.
 */
#include "platform/toolkit/ImageList.h"

#include <QBitmap>

#include <algorithm>

ImageList::ImageList(QSize imageSize, QColor maskColor, QObject *parent)
    : QObject(parent)
    , m_imageSize(imageSize)
    , m_maskColor(maskColor)
{}

int ImageList::add(const QString &fileName)
{
    const QImage picture(fileName);
    m_pictures.append(masked(picture));
    QPixmap doubledPicture = masked(doubled(picture));
    doubledPicture.setDevicePixelRatio(2);
    m_doubled.append(doubledPicture);
    // The number is the new count, so the first picture added is number 1.
    return m_pictures.size();
}

QPixmap ImageList::masked(const QImage &picture) const
{
    QPixmap pixmap = QPixmap::fromImage(picture);
    pixmap.setMask(pixmap.createMaskFromColor(m_maskColor, Qt::MaskInColor));
    return pixmap;
}

QPixmap ImageList::picture(int number) const
{
    // value gives a null pixmap for a number out of range, such as 0 or one past the last.
    return m_pictures.value(number - 1);
}

QIcon ImageList::icon(int number) const
{
    // An out-of-range number gives an empty icon instead of reaching at().
    if (number < 1 || number > m_pictures.size())
        return QIcon();
    QIcon icon(m_pictures.at(number - 1));
    icon.addPixmap(m_doubled.at(number - 1));
    return icon;
}

QImage ImageList::doubled(const QImage &picture)
{
    // One format for reading and writing, so neighbours compare as plain QRgb values and are
    // written back unchanged.
    const QImage in = picture.convertToFormat(QImage::Format_ARGB32);
    QImage out(in.size() * 2, QImage::Format_ARGB32);
    const int right = in.width() - 1;
    const int bottom = in.height() - 1;
    // Beyond the edge a picture repeats its edge pixels.
    const auto at = [&](int x, int y) {
        return in.pixel(std::clamp(x, 0, right), std::clamp(y, 0, bottom));
    };
    for (int y = 0; y < in.height(); ++y) {
        for (int x = 0; x < in.width(); ++x) {
            const QRgb centre = at(x, y);
            const QRgb above = at(x, y - 1);
            const QRgb below = at(x, y + 1);
            const QRgb left = at(x - 1, y);
            const QRgb rightOf = at(x + 1, y);
            QRgb topLeft = centre, topRight = centre, bottomLeft = centre, bottomRight = centre;
            // A corner changes only where neither the column nor the row through the pixel is one
            // colour. With left and above red, and centre, below and right white, only topLeft
            // turns red.
            if (above != below && left != rightOf) {
                if (left == above)
                    topLeft = left;
                if (above == rightOf)
                    topRight = rightOf;
                if (left == below)
                    bottomLeft = left;
                if (below == rightOf)
                    bottomRight = rightOf;
            }
            // Each source pixel fills the 2×2 block at twice its coordinates.
            out.setPixel(2 * x, 2 * y, topLeft);
            out.setPixel(2 * x + 1, 2 * y, topRight);
            out.setPixel(2 * x, 2 * y + 1, bottomLeft);
            out.setPixel(2 * x + 1, 2 * y + 1, bottomRight);
        }
    }
    return out;
}
