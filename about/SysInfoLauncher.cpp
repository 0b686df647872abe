#include "about/SysInfoLauncher.h"

#include "about/KeyValueReader.h"
#include "platform/native/FileLookup.h"
#include "platform/native/MessageBoxService.h"
#include "platform/native/ProgramStart.h"

const std::u16string SysInfoLauncher::unavailableMessage =
    u"System Information Is Unavailable At This Time";

namespace {

const std::int32_t localMachine = static_cast<std::int32_t>(0x80000002);
const char16_t toolPathKey[] = u"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const char16_t toolPathValue[] = u"PATH";
const char16_t toolDirectoryKey[] = u"SOFTWARE\\Microsoft\\Shared Tools Location";
const char16_t toolDirectoryValue[] = u"MSINFO";
const char16_t toolFileName[] = u"\\MSINFO32.EXE";

} // namespace

SysInfoLauncher::SysInfoLauncher(RegistryRoutines &registry, FileLookup &fileLookup,
                                 ProgramStart &programStart, MessageBoxService &messageBox)
    : m_registry(registry)
    , m_fileLookup(fileLookup)
    , m_programStart(programStart)
    , m_messageBox(messageBox)
{}

void SysInfoLauncher::StartSysInfo()
{
    try {
        if (startTool())
            return;
    } catch (...) {
        // A registry value without data, a file lookup or a start that fails: all of them
        // leave the user with the same message.
    }
    m_messageBox.show(unavailableMessage, MessageBoxService::OkOnly);
}

bool SysInfoLauncher::startTool()
{
    std::u16string SysInfoPath;
    // The full path is started as it stands: no file name added, no existence test.
    if (!lookUp(toolPathKey, toolPathValue, SysInfoPath)) {
        if (!lookUp(toolDirectoryKey, toolDirectoryValue, SysInfoPath))
            return false;
        // The directory and the file name meet as they are, even where that doubles a
        // backslash.
        if (m_fileLookup.matchingFile(SysInfoPath + toolFileName, FileLookup::NormalFiles).empty())
            return false;
        SysInfoPath += toolFileName;
    }
    m_programStart.start(SysInfoPath, ProgramStart::NormalWindowWithFocus);
    return true;
}

bool SysInfoLauncher::lookUp(const std::u16string &key, const std::u16string &value,
                             std::u16string &text)
{
    // The reader may rewrite the names it is given; these copies are thrown away.
    std::u16string keyName = key;
    std::u16string valueName = value;
    return KeyValueReader(m_registry).GetKeyValue(localMachine, keyName, valueName, text);
}
