/*
 * Registers open as the desktop URL handler for each given scheme while the object lives, noting
 * each URL it receives as text.
 */
#include "tests/support/OpenerWatch.h"

#include <QDesktopServices>

OpenerWatch::OpenerWatch(const QStringList &schemes)
    : m_schemes(schemes)
{
    for (const QString &scheme : m_schemes)
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

OpenerWatch::~OpenerWatch()
{
    for (const QString &scheme : m_schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void OpenerWatch::open(const QUrl &url)
{
    m_opened.append(url.toString());
}
