/*
 * Writes one stderr line for each escaped handler failure, with its message when known.
 */
#include "platform/toolkit/ConnectHandler.h"

#include <cstdio>

void reportHandlerFailure(const char *what)
{
    if (what)
        std::fprintf(stderr, "pavlon: a handler failed: %s\n", what);
    else
        std::fprintf(stderr, "pavlon: a handler failed\n");
}
