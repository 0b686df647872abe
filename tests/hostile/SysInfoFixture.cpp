#include "tests/hostile/SysInfoFixture.h"

#include "about/MachineRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool writeFile(const QString &path, const QByteArray &contents,
               QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(contents) == contents.size() && file.setPermissions(permissions);
}

QByteArray hive(const QByteArray &body)
{
    return "Windows Registry Editor Version 5.00\r\n\r\n" + body;
}

// A hive with one text value under HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft.
QByteArray hiveWithValue(const QByteArray &key, const QByteArray &name, const QByteArray &text)
{
    return hive("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\" + key + "]\r\n\"" + name + "\"=\"" +
                text + "\"\r\n");
}

} // namespace

SysInfoFixture::SysInfoFixture()
{
    // The second value names a folder; the tool is looked for as folder + "\MSINFO32.EXE",
    // which on this system is a file beside the folder with a backslash in its name.
    const QByteArray script = "#!/bin/sh\n"
                              "# Stands in for the system information tool: notes it ran, ends.\n"
                              "echo $$ >>'" +
                              QFile::encodeName(m_dir.filePath("started")) + "'\n";
    const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    m_valid = m_dir.isValid() && QDir(m_dir.path()).mkpath("tools") &&
              writeFile(m_dir.filePath("tool"), script, executable) &&
              writeFile(m_dir.filePath("tools\\MSINFO32.EXE"), script, executable) &&
              QDir().mkpath(QFileInfo(MachineRegistry::hivePath()).path());
}

SysInfoFixture::~SysInfoFixture()
{
    QFile::remove(MachineRegistry::hivePath());
}

bool SysInfoFixture::startsTool(Registry kind)
{
    return kind == Registry::ToolPath || kind == Registry::ToolDirectory;
}

void SysInfoFixture::setRegistry(Registry kind)
{
    const QByteArray dir = QFile::encodeName(m_dir.path());
    QByteArray contents;
    switch (kind) {
    case Registry::ToolPath:
        contents = hiveWithValue("Shared Tools\\MSINFO", "PATH", dir + "/tool");
        break;
    case Registry::ToolDirectory:
        contents = hiveWithValue("Shared Tools Location", "MSINFO", dir + "/tools");
        break;
    case Registry::MissingTool:
        contents = hiveWithValue("Shared Tools\\MSINFO", "PATH", dir + "/no-such-tool");
        break;
    case Registry::NoValues:
        contents = hive(QByteArray());
        break;
    case Registry::Malformed:
        contents = "not a registry export\r\n[HKEY_LOCAL_MACHINE\r\n\"PATH\"=hex:zz\r\n";
        break;
    }
    writeFile(MachineRegistry::hivePath(), contents);
}

QList<qint64> SysInfoFixture::toolStarts() const
{
    QList<qint64> pids;
    QFile started(m_dir.filePath("started"));
    if (started.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : started.readAll().split('\n')) {
            if (!line.isEmpty())
                pids.append(line.toLongLong());
        }
    }
    return pids;
}
