/*
 * A transparent element, marked for a redraw at once, that places its children while its layout is
 * dirty.
 */
#include "ui/Layout.h"

Layout::Layout(BulletWorld* world) : NodeUI(world, false) {
    setBackgroundColor(0.0f, 0.0f, 0.0f, 0.0f);
    textureDirty = true;
}

void Layout::update(Step* step) {
    if (layoutDirty) {
        layoutChildren();
    }
    NodeUI::update(step);
}
