#pragma once

#include "platform/native/ProgramStart.h"

#include <string>
#include <vector>

// Starts programs detached from Pavlon: by their exact full path as one unit, never through a
// shell, never looked for along PATH or from the current folder, never split on blanks. A
// started program gets the environment that Pavlon was started with (StartEnvironment) and
// no open descriptor but standard input, output and error. Pavlon does not wait for it, and
// a program that ends leaves nothing behind in the process table.
class DetachedProgramStart : public ProgramStart
{
public:
    long start(const std::u16string &path, int windowStyle) override;

    // The same with arguments, each passed to the program as one word, as is: for example the
    // desktop's opener with the address to open.
    long startWithArguments(const std::u16string &path,
                            const std::vector<std::u16string> &arguments,
                            int windowStyle = NormalWindowWithFocus);
};
