#pragma once

#include <QColor>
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
    int count() const { return m_pictures.size(); }
    QSize imageSize() const { return m_imageSize; }
    QColor maskColor() const { return m_maskColor; }

private:
    QSize m_imageSize;
    QColor m_maskColor;
    QList<QPixmap> m_pictures;
};
