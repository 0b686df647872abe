#include "om.h"

om::om(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("om"));
    setWindowTitle(QStringLiteral("About Pavlon Alpha II"));
}
