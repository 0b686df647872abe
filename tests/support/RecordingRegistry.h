#pragma once

#include "platform/native/RegistryRoutines.h"

#include <set>
#include <string>
#include <vector>

// Passes every call on to another registry and records the keys opened, with the rights
// asked for, and which of them are still open.
class RecordingRegistry : public RegistryRoutines
{
public:
    explicit RecordingRegistry(RegistryRoutines &registry);

    struct Opening
    {
        std::string subKey;
        std::uint32_t access;
    };
    std::vector<Opening> openings;

    bool allClosed() const { return m_open.empty(); }

    std::int32_t openKey(Registry::Key key, const char *subKey, std::uint32_t options,
                         std::uint32_t access, Registry::Key *result) override;
    std::int32_t queryValue(Registry::Key key, const char *valueName, std::uint32_t *reserved,
                            std::uint32_t *type, unsigned char *data, std::uint32_t *size) override;
    std::int32_t closeKey(Registry::Key key) override;

private:
    RegistryRoutines &m_registry;
    std::multiset<Registry::Key> m_open;
};
