#pragma once

// The environment that the program was started with. The program changes its own as it sets
// itself up (the web engine's switches, the graphics driver's cache, and as root the engine's
// sandbox); the programs it starts get the one it was given instead, as if the desktop had
// started them. The program's entry captures it as its very first step.
class StartEnvironment
{
public:
    // Copies the environment as it is now. Only the first call copies; a program that never
    // calls it gets the environment as it is at the first use.
    static void capture();

#ifdef _WIN32
    // The copy as an environment block for CreateProcessW: NAME=value strings, each ending in
    // a NUL, and one more NUL after the last.
    static const wchar_t *block();
#else
    // The copy as NAME=value strings ending in a null pointer, for posix_spawn.
    static char *const *variables();
    // Copies these variables in place of the environment: a module of the program, which has
    // a copy of this class of its own, takes the program's copy with it.
    static void capture(char *const *variables);
#endif
};
