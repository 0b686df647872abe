#include "Application.h"
#include "EngineSetup.h"
#include "EngineWebView.h"
#include "StartEnvironment.h"
#include "Starter.h"
#include "om.h"

int main(int argc, char *argv[])
{
    // Before anything below changes it: the programs that Pavlon starts get this one.
    StartEnvironment::capture();
    EngineSetup engine(argc, argv);
    Application app(engine.argc(), engine.argv());
    app.setWindowIcon(om::programIcon());
    // Its windows belong to the installed desktop entry, PAVLON_APP_ID.desktop.
    app.setDesktopFileName(QStringLiteral(PAVLON_APP_ID));
    engine.completeWithApplication();

    (new Starter([] { return new EngineWebView; }))->Load();
    const int status = app.exec();

    // Unload the windows that are still waiting to go, so that the engine shuts its helper
    // processes down before the program ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
