/*
 * Escapes the modified-marker placeholder in a page name for titles.
 */
#include "platform/toolkit/WindowTitle.h"

namespace WindowTitle {

QString literal(QString name)
{
    return name.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}

} // namespace WindowTitle
