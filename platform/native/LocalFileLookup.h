#pragma once

#include "platform/native/FileLookup.h"

// The file lookup of the local file system.
class LocalFileLookup : public FileLookup
{
public:
    std::u16string matchingFile(const std::u16string &path, int attributes) override;
};
