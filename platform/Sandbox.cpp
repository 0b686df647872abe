/*
 * Adds --no-sandbox to the engine's flag variable when the effective user is root.
 */
#include "Sandbox.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <cstdio>
#include <unistd.h>

namespace Sandbox {

bool mustTurnOff(uid_t effectiveUser)
{
    return effectiveUser == 0;
}

void applyForThisProcess()
{
    if (!mustTurnOff(geteuid()))
        return;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Flags are compared whole after splitting on blanks, so the switch is never added twice;
    // trimmed() drops the leading blank when the variable was empty.
    if (!flags.split(' ').contains("--no-sandbox"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --no-sandbox").trimmed());
    std::fprintf(stderr, "pavlon: running as root, so the web engine's sandbox is off\n");
}

} // namespace Sandbox
