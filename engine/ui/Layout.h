#pragma once

#include "ui/NodeUI.h"

// A transparent element whose job is to place its child elements, which it
// does in every update that finds its layout dirty.
class Layout : public NodeUI {
public:
    // Mouse picking is off.
    explicit Layout(BulletWorld* world);

    // Sets the translations of the children's wrappers.
    virtual void layoutChildren() = 0;

    // Places the children first, with the sizes they had before this step's
    // re-evaluation, then updates as any element.
    void update(Step* step) override;
};
