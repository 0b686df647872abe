#pragma once

#include <QList>
#include <QString>
#include <QTemporaryDir>

// What System Info finds on this machine during a test: the registry hive that the program
// reads, and in place of the system information tool a harmless script that notes its
// process id and ends. Each setting rewrites the hive; an About dialog reads it once, when
// System Info is first pressed.
class SysInfoFixture
{
public:
    enum class Registry {
        ToolPath,      // the first value names the tool: it is started
        ToolDirectory, // only the second value, naming the tool's folder: it is started
        MissingTool,   // the first value names a file that does not exist: the message
        NoValues,      // neither value: the message
        Malformed,     // a hive that cannot be read: the message
    };
    static constexpr int registryKinds = 5;

    SysInfoFixture();
    ~SysInfoFixture();

    bool isValid() const { return m_valid; }
    void setRegistry(Registry kind);
    static bool startsTool(Registry kind);

    // The processes that the tool ran as, in the order they started.
    QList<qint64> toolStarts() const;

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};
