#pragma once

#include "platform/native/ErrorPolicy.h"
#include "platform/native/FileLookup.h"
#include "platform/native/MessageBoxService.h"
#include "platform/native/ProgramStart.h"

#include <QList>
#include <QSet>
#include <QStringList>

// Stand-ins for the system's services that record what they are asked. The file lookup knows
// the files in `files`; the program start starts only the paths in `programs` and throws
// PlatformError for any other, as a real start does for a path that names no program.

class FakeFileLookup : public FileLookup
{
public:
    std::u16string matchingFile(const std::u16string &path, int attributes) override
    {
        asked.append(QString::fromStdU16String(path));
        filters.append(attributes);
        if (failing)
            throw PlatformError("file lookup failed");
        return files.contains(QString::fromStdU16String(path)) ? u"MSINFO32.EXE" : u"";
    }

    QSet<QString> files;
    bool failing = false;
    QStringList asked;
    QList<int> filters;
};

class FakeProgramStart : public ProgramStart
{
public:
    long start(const std::u16string &path, int windowStyle) override
    {
        started.append(QString::fromStdU16String(path));
        styles.append(windowStyle);
        if (!programs.contains(QString::fromStdU16String(path)))
            throw PlatformError("no such program");
        return 4242;
    }

    QSet<QString> programs;
    QStringList started;
    QList<int> styles;
};

class FakeMessageBox : public MessageBoxService
{
public:
    int show(const std::u16string &prompt, int buttons) override
    {
        shown.append(QString::fromStdU16String(prompt));
        buttonSets.append(buttons);
        return Ok;
    }

    QStringList shown;
    QList<int> buttonSets;
};
