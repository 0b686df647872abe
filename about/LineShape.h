#pragma once

#include <QColor>
#include <QWidget>

// A horizontal line drawn on its parent, as the dialog's etched rule is made of: it runs from
// left to right (the right end excluded) at top, and a wider line grows downwards from there.
// It takes no focus and no mouse input.
class LineShape : public QWidget
{
    Q_OBJECT

public:
    LineShape(QColor color, int borderWidth, QWidget *parent);

    // Ends and height in twips, from the parent's top-left corner.
    void setEnds(double left, double right, double top);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    int m_borderWidth;
};
