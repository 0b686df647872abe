#pragma once

#include <string>

// The program's own child processes, as the system lists them.
class ChildProcesses
{
public:
    // Ends at once every child process of this one that runs the program of this file name
    // (not a path): for helpers that hold nothing needing an orderly end. Never signals another
    // process, even one that took an ended child's number. Does nothing where the system does
    // not list a process's children or hold a process by a descriptor (elsewhere than on
    // Linux, and Linux before 5.3).
    static void endRunning(const std::string &fileName);
};
