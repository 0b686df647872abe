#pragma once

#include <QStringList>

// A filter on the program's log: it drops the warnings that the program causes on purpose,
// which are no news for its user, and hands every other message to the handler before it.
namespace ExpectedWarnings {

// Leaves out these warnings, each a whole message, from here on. Once, before the application
// object: the filter reads them on every thread, without a lock.
void leaveOut(const QStringList &warnings);

} // namespace ExpectedWarnings
