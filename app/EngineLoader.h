#pragma once

class EngineChoices;
class WebView;

// The engine's libraries take longer to load than the program's window takes to appear, so
// the program loads them only once the window is on the screen: they come with the engine's
// module, beside the program (<prefix>/lib/<architecture>/pavlon, as the build tree has it
// too).
namespace EngineLoader {

// Loads the module, starts the engine as the set-up says and makes the engine's web view.
// Throws PlatformError if the module cannot be loaded.
WebView *start(EngineChoices &engine);

} // namespace EngineLoader
