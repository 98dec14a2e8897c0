// The engine demo: one scene that shows every widget at work (images with fill modes, text with
// line breaks, a button that counts clicks, a slider, a toggle, a layout row, an animator,
// particles, a scrolling material). The binary starts it until the game has scenes of its own;
// the driver tests and the window test play it.
#pragma once

namespace engine {

class App;

inline constexpr const char* kDemoSceneName = "Demo";

// Registers the demo scene with the app's scene manager and adds its "demo" dump section.
void register_demo_scene(App& app);

}  // namespace engine
