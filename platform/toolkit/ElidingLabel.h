#pragma once

#include <QLabel>

// A one-line label that never draws over its box's border: a text too wide for the box is
// cut short with an ellipsis. The label keeps the whole text as its text, which is what
// screen readers read.
class ElidingLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

    // The text as drawn.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
