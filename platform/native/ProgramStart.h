#pragma once

#include <string>

// Starts a program of its own, without waiting for it. Throws PlatformError when the program
// cannot be started.
class ProgramStart
{
public:
    virtual ~ProgramStart() = default;

    // Normal size and position, with the focus.
    static constexpr int NormalWindowWithFocus = 1;

    // Starts the program at exactly this path, with no arguments; returns its task number.
    virtual long start(const std::u16string &path, int windowStyle) = 0;
};
