#pragma once

#include <QDialog>

// The About dialog: the product's title, release label, icon, contact line and disclaimer,
// with OK and System Info.
class om : public QDialog
{
    Q_OBJECT

public:
    explicit om(QWidget *owner);
};
