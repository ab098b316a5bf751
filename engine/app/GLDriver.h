#pragma once

namespace orva {

// Keeps the OpenGL driver modules that are loaded now in memory until the
// process ends, whatever unloads them later.
//
// Mesa's drivers keep a few blocks alive through their own globals for the
// life of the module (its software driver a small heap it sets up at the first
// texture upload). glfwTerminate closes the display and with it unloads the
// driver: the globals vanish while the blocks stay, and LeakSanitizer reports
// them as leaks of a module it can no longer name, so no suppression can pick
// them out. Kept loaded, the driver still holds them and nothing is reported.
// Shut-down calls this right before glfwTerminate; nothing is lost, as a
// driver once loaded is only loaded again by the next start-up.
void keepGLDriverLoaded();

} // namespace orva
