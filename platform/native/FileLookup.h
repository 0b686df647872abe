#pragma once

#include <string>

// Whether a file exists. Throws PlatformError when the question cannot be answered.
class FileLookup
{
public:
    virtual ~FileLookup() = default;

    // The attribute filter for normal files: no directories.
    static constexpr int NormalFiles = 0;

    // The file's name when path names a file that the filter admits; empty otherwise.
    virtual std::u16string matchingFile(const std::u16string &path, int attributes) = 0;
};
