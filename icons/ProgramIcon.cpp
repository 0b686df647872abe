#include "icons/ProgramIcon.h"

#include <QDir>

QIcon programIcon()
{
    // The .ico's own picture, and renders of the same drawing at the icon theme's sizes for
    // the desktop and for screens with more than one pixel to a point.
    QIcon icon(QStringLiteral(":/programicon/pavlon.ico"));
    const QDir renders(QStringLiteral(":/programicon"));
    for (const QString &name : renders.entryList({QStringLiteral("pavlon-*.png")}))
        icon.addFile(renders.filePath(name));
    return icon;
}
