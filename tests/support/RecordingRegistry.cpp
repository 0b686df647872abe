/*
 * Forwards every call to another registry. openKey logs each subkey, with null logged as empty,
 * and its access; it tracks the handle on success. closeKey forgets one copy of the handle, then
 * forwards. queryValue passes straight through.
 */
#include "tests/support/RecordingRegistry.h"

RecordingRegistry::RecordingRegistry(RegistryRoutines &registry)
    : m_registry(registry)
{}

std::int32_t RecordingRegistry::openKey(Registry::Key key, const char *subKey,
                                        std::uint32_t options, std::uint32_t access,
                                        Registry::Key *result)
{
    openings.push_back({subKey ? subKey : "", access});
    const std::int32_t status = m_registry.openKey(key, subKey, options, access, result);
    // A multiset, so a handle returned twice needs two closes before allClosed holds.
    if (status == Registry::Success)
        m_open.insert(*result);
    return status;
}

std::int32_t RecordingRegistry::queryValue(Registry::Key key, const char *valueName,
                                           std::uint32_t *reserved, std::uint32_t *type,
                                           unsigned char *data, std::uint32_t *size)
{
    return m_registry.queryValue(key, valueName, reserved, type, data, size);
}

std::int32_t RecordingRegistry::closeKey(Registry::Key key)
{
    const auto open = m_open.find(key);
    if (open != m_open.end())
        m_open.erase(open);
    // An untracked handle is still passed on to be closed.
    return m_registry.closeKey(key);
}
