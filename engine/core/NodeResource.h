#pragma once

#include "core/NodeLoadable.h"

#include <cstdint>

// A shared, reference-counted loadable. Holders count it; with autoRelease it
// deletes itself at the release that brings the count to 0 or -1.
class NodeResource : public virtual NodeLoadable, public virtual Node {
public:
    std::int32_t referenceCount = 0;
    bool autoRelease;

    explicit NodeResource(bool autoRelease);
    // The count belongs to this object's own holders: a copy starts uncounted
    // and assignment keeps the count it had.
    NodeResource(const NodeResource& other);
    NodeResource& operator=(const NodeResource& other);

    void incrementReferenceCount();
    // May delete this object: the caller must not touch it afterwards.
    void decrementAndDelete();
};
