/*
 * Counts the holders of a shared loadable. With autoRelease, the release that empties the count
 * deletes the object, so decrementAndDelete must be a holder's last call on it.
 */
#include "core/NodeResource.h"

NodeResource::NodeResource(bool autoRelease) : autoRelease(autoRelease) {
    nodeType |= NodeType::Resource;
    asNodeResource = this;
}

NodeResource::NodeResource(const NodeResource& other)
    : Node(other), NodeLoadable(other), referenceCount(0), autoRelease(other.autoRelease) {
    nodeType |= NodeType::Resource;
    asNodeResource = this;
}

NodeResource& NodeResource::operator=(const NodeResource& other) {
    NodeLoadable::operator=(other);
    autoRelease = other.autoRelease;
    return *this;
}

void NodeResource::incrementReferenceCount() {
    ++referenceCount;
}

void NodeResource::decrementAndDelete() {
    --referenceCount;
    // -1 arises when a resource nobody counted is released once; it goes all the same.
    if (autoRelease && (referenceCount == 0 || referenceCount == -1)) {
        delete this;
    }
}
