#pragma once

#include <sys/types.h>

// The web engine's sandbox stays on, except for root: the engine refuses to start as root
// with its sandbox on. EngineChoices applies the rule.
namespace Sandbox {

bool mustTurnOff(uid_t effectiveUser);

} // namespace Sandbox
