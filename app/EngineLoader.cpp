#include "EngineLoader.h"

#include "ErrorPolicy.h"
#include "StartEnvironment.h"

#include <QCoreApplication>
#include <QLibrary>

namespace EngineLoader {

WebView *start(EngineSetup &engine)
{
    using Entry = WebView *(*)(EngineSetup *, char *const *);
    // Where the module lies relative to the program, PAVLON_ENGINE_MODULE.
    QLibrary module(QCoreApplication::applicationDirPath() +
                    QStringLiteral("/" PAVLON_ENGINE_MODULE));
    const auto entry = reinterpret_cast<Entry>(module.resolve("pavlonStartEngine"));
    if (!entry)
        throw PlatformError(module.errorString().toStdString());
    // The module stays loaded until the program ends: its code runs as long as the engine.
    // The module has its own copy of the program's shared code; it takes the environment
    // that the program captured at its start.
    return entry(&engine, StartEnvironment::variables());
}

} // namespace EngineLoader
