/*
 * Serves as the registry by passing each open, query and close call to a backend built on first
 * use: the system registry on Windows, and elsewhere a hive loaded from an exported file. hivePath
 * works out where that file lies from the program's folder.
 */
#include "about/MachineRegistry.h"

#ifdef _WIN32
#include "platform/native/Advapi32Registry.h"
#else
#include "platform/native/RegistryExport.h"
#endif

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <iostream>

MachineRegistry::MachineRegistry() = default;
MachineRegistry::~MachineRegistry() = default;

QString MachineRegistry::hivePath()
{
    return hivePath(QCoreApplication::applicationDirPath());
}

QString MachineRegistry::hivePath(const QString &programFolder)
{
    const QString prefix = QDir::cleanPath(programFolder + QStringLiteral("/.."));
    // A prefix named usr loses those three letters: /usr/bin gives /etc and /stage/usr/bin gives
    // /stage/etc, while /opt/p/bin gives /opt/p/etc.
    const QString configuration = QFileInfo(prefix).fileName() == QLatin1String("usr")
                                      ? prefix.chopped(3) + QStringLiteral("etc")
                                      : prefix + QStringLiteral("/etc");
    return QDir::cleanPath(configuration + QStringLiteral("/pavlon/registry.reg"));
}

RegistryRoutines &MachineRegistry::routines()
{
    // Built on the first call only, so the hive is not read until a key is opened.
    if (!m_routines) {
#ifdef _WIN32
        m_routines = std::make_unique<Advapi32Registry>();
#else
        m_routines = std::make_unique<PortableHive>(
            RegistryExport::load(QFile::encodeName(hivePath()).toStdString(), std::cerr));
#endif
    }
    return *m_routines;
}

std::int32_t MachineRegistry::openKey(Registry::Key key, const char *subKey, std::uint32_t options,
                                      std::uint32_t access, Registry::Key *result)
{
    return routines().openKey(key, subKey, options, access, result);
}

std::int32_t MachineRegistry::queryValue(Registry::Key key, const char *valueName,
                                         std::uint32_t *reserved, std::uint32_t *type,
                                         unsigned char *data, std::uint32_t *size)
{
    return routines().queryValue(key, valueName, reserved, type, data, size);
}

std::int32_t MachineRegistry::closeKey(Registry::Key key)
{
    return routines().closeKey(key);
}
