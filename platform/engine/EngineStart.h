#pragma once

struct EngineStartParameters;

// The step that starts the web engine as EngineChoices chose, once the application object is
// made and before any web view: it applies the drawing path, keeps the file dialogs' state in
// the scratch folder, shows pages to assistive technology and sets up the default profile,
// which starts the engine. The program takes it in the engine's module (EngineModule.cpp); the
// suites on the real engine and the benchmark's baseline take it directly, so that all run
// the same engine.
namespace EngineStart {

void start(const EngineStartParameters &parameters);

} // namespace EngineStart
