#include "app/EngineLoader.h"

#include "platform/native/ErrorPolicy.h"
#include "platform/toolkit/EngineChoices.h"

#include <QCoreApplication>
#include <QLibrary>

namespace EngineLoader {

WebView *start(EngineChoices &engine)
{
    using Entry = WebView *(*)(const EngineStartParameters *);
    // Where the module lies relative to the program, PAVLON_ENGINE_MODULE.
    QLibrary module(QCoreApplication::applicationDirPath() +
                    QStringLiteral("/" PAVLON_ENGINE_MODULE));
    const auto entry = reinterpret_cast<Entry>(module.resolve("pavlonStartEngine"));
    if (!entry)
        throw PlatformError(module.errorString().toStdString());
    // The module stays loaded until the program ends: its code runs as long as the engine.
    const EngineStartParameters parameters = engine.startParameters();
    return entry(&parameters);
}

} // namespace EngineLoader
