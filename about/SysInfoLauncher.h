#pragma once

#include <string>

class FileLookup;
class MessageBoxService;
class ProgramStart;
class RegistryRoutines;

// Finds the system information tool through the registry and starts it, or tells the user
// that it is unavailable. Two values name it, both under HKEY_LOCAL_MACHINE: the tool's full
// path, or else the directory that holds MSINFO32.EXE.
class SysInfoLauncher
{
public:
    SysInfoLauncher(RegistryRoutines &registry, FileLookup &fileLookup, ProgramStart &programStart,
                    MessageBoxService &messageBox);

    // Every failure on the way ends in the one message; nothing reaches the caller.
    void StartSysInfo();

    static const std::u16string unavailableMessage;

private:
    // Starts the tool; false when the registry names none that exists.
    bool startTool();
    bool lookUp(const std::u16string &key, const std::u16string &value, std::u16string &text);

    RegistryRoutines &m_registry;
    FileLookup &m_fileLookup;
    ProgramStart &m_programStart;
    MessageBoxService &m_messageBox;
};
