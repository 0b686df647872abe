#pragma once

#include "RegistryRoutines.h"

#include <QString>

#include <memory>

// The machine's registry. On Windows it is the system's own; elsewhere it is the hive that
// is installed with Pavlon, <prefix>/share/pavlon/registry.reg beside <prefix>/bin/pavlon,
// read on first use so that nothing is read until a value is asked for.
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

    // Where the installed program finds its hive.
    static QString hivePath();

private:
    RegistryRoutines &routines();

    std::unique_ptr<RegistryRoutines> m_routines;
};
