/*
 * Turns the sandbox off only for effective user id 0.
 */
#include "platform/native/Sandbox.h"

namespace Sandbox {

bool mustTurnOff(uid_t effectiveUser)
{
    return effectiveUser == 0;
}

} // namespace Sandbox
