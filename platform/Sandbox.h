#pragma once

#include <sys/types.h>

// The web engine's sandbox stays on, except for root: the engine refuses to start as root
// with its sandbox on.
namespace Sandbox {

bool mustTurnOff(uid_t effectiveUser);

// Turns the sandbox off for the engine when the program runs as root, with one warning on
// stderr. Must run before the engine starts.
void applyForThisProcess();

} // namespace Sandbox
