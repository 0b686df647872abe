#pragma once

#include <string>

// The program's own child processes, as the system lists them.
class ChildProcesses
{
public:
    // Ends at once every child process of this one that runs the program of this file name
    // (not a path): for helpers that hold nothing needing an orderly end. Does nothing where
    // the system does not list a process's children (elsewhere than on Linux).
    static void endRunning(const std::string &fileName);
};
