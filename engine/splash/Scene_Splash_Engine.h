#pragma once

#include "splash/Scene_Splash.h"

// The engine's splash: its logo rolls in like a film strip settling in the
// gate, flickering, and rolls away again at the end.
class Scene_Splash_Engine : public Scene_Splash {
public:
    explicit Scene_Splash_Engine(Game* game);

    // The picture's alpha at this progress, before the flicker.
    static float alphaAt(float progress);
    // The texture row at the plane's top edge at this progress, before the jitter.
    static float rollAt(float progress);
};
