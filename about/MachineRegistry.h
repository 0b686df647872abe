#pragma once

#include "platform/native/RegistryRoutines.h"

#include <QString>

#include <memory>

// The machine's registry. On Windows it is the system's own; elsewhere it is the hive that
// is installed with Pavlon as a configuration file, read on first use so that nothing is read
// until a value is asked for.
class MachineRegistry : public RegistryRoutines
{
public:
    MachineRegistry();
    ~MachineRegistry() override;

    std::int32_t openKey(Registry::Key key, const char *subKey, std::uint32_t options,
                         std::uint32_t access, Registry::Key *result) override;
    std::int32_t queryValue(Registry::Key key, const char *valueName, std::uint32_t *reserved,
                            std::uint32_t *type, unsigned char *data, std::uint32_t *size) override;
    std::int32_t closeKey(Registry::Key key) override;

    // Where the program finds its hive: hivePath(its own folder).
    static QString hivePath();
    // Where a program in this folder, <prefix>/bin, finds its hive: pavlon/registry.reg in the
    // configuration folder that GNU gives the prefix. That is /etc for the prefix /usr, as the
    // package has it, and <root>/etc for <root>/usr (a staged or unpacked package);
    // <prefix>/etc for any other prefix, a build tree included. about/HiveFolder.cmake installs
    // the hive by the same rule.
    static QString hivePath(const QString &programFolder);

private:
    RegistryRoutines &routines();

    std::unique_ptr<RegistryRoutines> m_routines;
};
