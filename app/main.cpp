#include "app/EngineLoader.h"
#include "app/QuitSignals.h"
#include "app/Starter.h"
#include "icons/ProgramIcon.h"
#include "platform/native/StartEnvironment.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/EngineChoices.h"
#include "platform/toolkit/StartingWebView.h"

namespace {

// From the toolkit's start until everything of the run has gone: the windows, the engine with
// its helper processes, and the temporary folders.
int run(int argc, char *argv[], QuitSignals &quitSignals)
{
    EngineChoices engine(argc, argv);
    Application app(engine.argc(), engine.argv());
    app.setWindowIcon(programIcon());
    // Its windows belong to the installed desktop entry, PAVLON_APP_ID.desktop.
    app.setDesktopFileName(QStringLiteral(PAVLON_APP_ID));
    quitSignals.watch();

    // The window is on the screen before the engine starts; its web view starts the engine.
    const auto drawing = engine.webViewDrawsWithOpenGL() ? StartingWebView::Drawing::OpenGL
                                                         : StartingWebView::Drawing::Raster;
    (new Starter([&engine, drawing] {
        return new StartingWebView([&engine] { return EngineLoader::start(engine); }, drawing);
    }))->Load();
    const int status = app.exec();

    // Unload the windows that are still waiting to go, so that the engine shuts its helper
    // processes down before the program ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    // Before anything below changes it: the programs that Pavlon starts get this one.
    StartEnvironment::capture();
    // Then at once, so that from here on a signal ends the program cleanly.
    QuitSignals quitSignals;
    const int status = run(argc, argv, quitSignals);
    quitSignals.endAsReceived();
    return status;
}
