#pragma once

// What the program hands the engine's start step (EngineStart) when it starts the engine:
// plain data, so that it crosses the C entry of the engine's module, which shares no C++
// object with the program (each has a copy of the program's code of its own). EngineChoices
// fills it; its pointers stay valid as long as that EngineChoices.
struct EngineStartParameters
{
    // The program's own engine switches ("--name" or "--name=value"), ending in a null
    // pointer. The application's arguments carry them already; the engine takes none from
    // there when its variable for a user's own switches is set, so they go there too.
    const char *const *switches;
    // Whether the toolkit's scene graph, which draws the web view, draws in software: the
    // engine follows it.
    bool drawInSoftware;
    // The program's scratch folder, which goes when the program ends; null when none could
    // be made.
    const char *scratchFolder;
    // The environment that the program was started with, NAME=value strings ending in a null
    // pointer (StartEnvironment::variables()): the programs that pages start get it too.
    char *const *startEnvironment;
};
