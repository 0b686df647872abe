#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// A window's client area. Controls aligned to the top stack from the top in the order they
// were aligned, each as wide as the area; every other control keeps the place it is given.
// After each change of size the area emits resized(), which drives the window's resize rule.
class ClientArea : public QWidget
{
    Q_OBJECT

public:
    explicit ClientArea(QWidget *parent = nullptr);

    void alignTop(QWidget *control);

    // The client area in twips.
    double ScaleWidth() const;
    double ScaleHeight() const;

signals:
    void resized();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void stackAligned();

    QList<QPointer<QWidget>> m_topAligned;
};
