#include "Application.h"
#include "EngineWebView.h"
#include "Sandbox.h"
#include "StartEnvironment.h"
#include "Starter.h"
#include "om.h"

#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QWebEngineProfile>

int main(int argc, char *argv[])
{
    // Before anything below changes it: the programs that Pavlon starts get this one.
    StartEnvironment::capture();
    Sandbox::applyForThisProcess();
    // The program stores nothing, but the toolkit and the graphics driver keep compiled
    // shaders in the user's cache folder unless told not to.
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    if (!qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DISABLE"))
        qputenv("MESA_SHADER_CACHE_DISABLE", "true");
    // The engine makes folders under its profile's storage path even for a profile that
    // keeps nothing (the default one); a temporary folder that goes with the program keeps
    // them out of the user's data folder. It outlives the engine, which ends with app.
    QTemporaryDir engineScratch;
    Application app(argc, argv);
    app.setWindowIcon(om::programIcon());
    // Its windows belong to the installed desktop entry, PAVLON_APP_ID.desktop.
    app.setDesktopFileName(QStringLiteral(PAVLON_APP_ID));
    // The engine prints its start-up parameters on this category; users need not see them.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext=false"));
    if (engineScratch.isValid())
        QWebEngineProfile::defaultProfile()->setPersistentStoragePath(engineScratch.path());

    (new Starter([] { return new EngineWebView; }))->Load();
    const int status = app.exec();

    // Unload the windows that are still waiting to go, so that the engine shuts its helper
    // processes down before the program ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
