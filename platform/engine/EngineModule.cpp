// The entry of the engine's module, which the program loads once its window is on the screen:
// it starts the engine as the set-up says and makes the engine's web view.

#include "EngineSetup.h"
#include "EngineWebView.h"
#include "StartEnvironment.h"

// startEnvironment: the program's StartEnvironment::variables(), which the programs that the
// engine's pages start get as well.
extern "C" Q_DECL_EXPORT WebView *pavlonStartEngine(EngineSetup *engine,
                                                    char *const *startEnvironment)
{
    StartEnvironment::capture(startEnvironment);
    engine->completeWithApplication();
    return new EngineWebView;
}
