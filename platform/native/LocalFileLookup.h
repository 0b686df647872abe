#pragma once

#include "FileTest.h"

// The file-existence test of the local file system.
class LocalFileTest : public FileTest
{
public:
    std::u16string matchingFile(const std::u16string &path, int attributes) override;
};
