#pragma once

#include "ProgramStart.h"

// Starts programs detached from Pavlon: by their exact path as one unit, never through a
// shell and never split on blanks, with no arguments. Pavlon does not wait for them, and a
// program that ends leaves nothing behind in the process table.
class DetachedProgramStart : public ProgramStart
{
public:
    long start(const std::u16string &path, int windowStyle) override;
};
