#include "platform/core/Schemes.h"

#include <algorithm>
#include <iterator>

namespace Schemes {

namespace {

// A scheme's name, and what the program does with it (Property).
struct Scheme
{
    const char *name;
    int properties;
};

constexpr int typedAsAddress = TypedWithoutSlashes | TypedWithBlanks;

// Each scheme once, with all that the program does with it.
const Scheme table[] = {
    {"about", EngineLoads | typedAsAddress},
    {"blob", EngineLoads | TypedWithoutSlashes},
    {"chrome", EngineLoads | TypedWithoutSlashes},
    {"chrome-error", EngineLoads},
    {"data", EngineLoads | typedAsAddress},
    {"devtools", EngineLoads},
    {"file", EngineLoads | typedAsAddress},
    {"filesystem", EngineLoads},
    // Chromium stopped loading ftp: addresses (version 95); the engine hands them on to the
    // desktop.
    {"ftp", typedAsAddress},
    {"http", EngineLoads | typedAsAddress},
    {"https", EngineLoads | typedAsAddress},
    {"javascript", EngineLoads | TypedWithoutSlashes},
    {"mailto", TypedWithoutSlashes},
    {"qrc", EngineLoads | typedAsAddress},
    {"view-source", EngineLoads | typedAsAddress},
    {"ws", EngineLoads | TypedWithoutSlashes},
    {"wss", EngineLoads | TypedWithoutSlashes},
};

} // namespace

bool has(const QString &scheme, Property property)
{
    const QString name = scheme.toLower();
    const auto entry = std::find_if(std::begin(table), std::end(table),
                                    [&](const Scheme &s) { return name == QLatin1String(s.name); });
    return entry != std::end(table) && (entry->properties & property);
}

} // namespace Schemes
