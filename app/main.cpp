#include "Application.h"
#include "EngineWebView.h"
#include "Sandbox.h"
#include "Starter.h"
#include "om.h"

#include <QLoggingCategory>

int main(int argc, char *argv[])
{
    Sandbox::applyForThisProcess();
    Application app(argc, argv);
    app.setWindowIcon(om::programIcon());
    // Its windows belong to the installed desktop entry, PAVLON_APP_ID.desktop.
    app.setDesktopFileName(QStringLiteral(PAVLON_APP_ID));
    // The engine prints its start-up parameters on this category; users need not see them.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext=false"));

    (new Starter([] { return new EngineWebView; }))->Load();
    const int status = app.exec();

    // Unload the windows that are still waiting to go, so that the engine shuts its helper
    // processes down before the program ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
