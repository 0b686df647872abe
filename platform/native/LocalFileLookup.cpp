#include "platform/native/LocalFileLookup.h"

#include "platform/native/ErrorPolicy.h"

#include <filesystem>
#include <system_error>

std::u16string LocalFileLookup::matchingFile(const std::u16string &path, int attributes)
{
    if (attributes != NormalFiles)
        throw PlatformError("file lookup: only normal files can be looked for");
    if (path.empty())
        return std::u16string();

    const std::filesystem::path file(path);
    // A path that is not absolute would be looked for from whatever folder Pavlon runs in.
    if (!file.is_absolute())
        return std::u16string();
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    // A path that leads nowhere is a plain "no"; anything else that stops the look is a
    // failure of the test itself.
    if (error && error != std::errc::no_such_file_or_directory &&
        error != std::errc::not_a_directory) {
        throw PlatformError("file lookup: " + file.string() + ": " + error.message());
    }
    if (!std::filesystem::is_regular_file(status))
        return std::u16string();
    return file.filename().u16string();
}
