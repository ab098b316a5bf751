#pragma once

#include "splash/Scene_Splash.h"

// The maker's splash: its logo springs into place from below the picture's
// frame and slides out again over the second half.
class Scene_Splash_MarrowKite : public Scene_Splash {
public:
    explicit Scene_Splash_MarrowKite(Game* game);

    // The texture row at the plane's top edge at this progress.
    static float slideAt(float progress);
};
