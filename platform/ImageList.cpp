/*
 * Loads pictures, masks the mask colour out of each, and hands them back by number.
 */
#include "ImageList.h"

#include <QBitmap>

ImageList::ImageList(QSize imageSize, QColor maskColor, QObject *parent)
    : QObject(parent)
    , m_imageSize(imageSize)
    , m_maskColor(maskColor)
{}

int ImageList::add(const QString &fileName)
{
    QPixmap picture(fileName);
    picture.setMask(picture.createMaskFromColor(m_maskColor, Qt::MaskInColor));
    m_pictures.append(picture);
    // The new size is the new picture's number, so numbering starts at 1.
    return m_pictures.size();
}

QPixmap ImageList::picture(int number) const
{
    // value() gives a null pixmap for any number out of range, 0 included.
    return m_pictures.value(number - 1);
}
