// The entry of the engine's module, which the program loads once its window is on the screen:
// it starts the engine as the program chose and makes the engine's web view. The module shares
// no C++ object with the program: what it needs to start the engine comes as plain data.

#include "platform/engine/EngineStart.h"
#include "platform/engine/EngineWebView.h"
#include "platform/toolkit/EngineStartParameters.h"

extern "C" Q_DECL_EXPORT WebView *pavlonStartEngine(const EngineStartParameters *parameters)
{
    EngineStart::start(*parameters);
    return new EngineWebView;
}
