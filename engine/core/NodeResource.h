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
    NodeResource(const NodeResource& other);
    NodeResource& operator=(const NodeResource& other) = default;

    void incrementReferenceCount();
    // May delete this object: the caller must not touch it afterwards.
    void decrementAndDelete();
};
