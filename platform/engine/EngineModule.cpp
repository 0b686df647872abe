// The entry of the engine's module, which the program loads once its window is on the screen:
// it starts the engine as the program chose and makes the engine's web view. The module shares
// no C++ object with the program: what it needs to start the engine comes as plain data.

#include "EngineStart.h"
#include "EngineStartParameters.h"
#include "EngineWebView.h"

extern "C" Q_DECL_EXPORT WebView *pavlonStartEngine(const EngineStartParameters *parameters)
{
    EngineStart::start(*parameters);
    return new EngineWebView;
}
