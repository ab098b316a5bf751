/*
 * Tracks the Transform parents a node hangs under and derives its ancestry, depth and world
 * position from them, climbing above the chosen parent through each Transform's first parent.
 * Adding or removing a parent marks the world matrix dirty. printHierarchy writes one indented
 * line per node to standard output.
 */
#include "core/NodeChild.h"

#include "core/Log.h"
#include "core/Transform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

NodeChild::NodeChild() {
    nodeType |= NodeType::Child;
    asNodeChild = this;
}

NodeChild::NodeChild(const NodeChild& other) : Node(other), worldPosition(other.worldPosition) {
    nodeType |= NodeType::Child;
    asNodeChild = this;
}

NodeChild& NodeChild::operator=(const NodeChild& other) {
    Node::operator=(other);
    return *this;
}

bool NodeChild::hasAncestor(Transform* t) {
    if (t == nullptr) {
        return false;
    }
    for (Transform* parent : parents) {
        // The search follows every parent of every ancestor, so it ends only where no Transform is
        // its own ancestor.
        if (parent == t || parent->hasAncestor(t)) {
            return true;
        }
    }
    return false;
}

void NodeChild::addParent(Transform* t) {
    parents.push_back(t);
    markWorldMatrixDirty();
}

void NodeChild::removeParent(Transform* t) {
    // Searching from the back removes the most recent of duplicate entries;
    // std::next(found).base() turns the reverse iterator into one for the same element.
    auto found = std::find(parents.rbegin(), parents.rend(), t);
    if (found != parents.rend()) {
        parents.erase(std::next(found).base());
        markWorldMatrixDirty();
    }
}

Transform* NodeChild::firstParent() {
    if (parents.empty()) {
        // Log::warn ends the program when throwOnWarning is set, so callers see nullptr only
        // otherwise.
        Log::warn("The list of parents was empty - Return nullptr");
        return nullptr;
    }
    return parents.front();
}

void NodeChild::markWorldMatrixDirty() {
    worldMatrixDirty = true;
}

glm::vec3 NodeChild::getWorldPos(unsigned parentIndex) {
    if (parentIndex >= parents.size()) {
        return glm::vec3(0.0f);
    }
    // Transforms that sit at their parent's origin add nothing: climb past them.
    Transform* t = parents[parentIndex];
    // Example: parent A at the origin under B at (2,0,0) under root R. The loop passes A and stops
    // at B, giving R's world matrix applied to (2,0,0).
    while (!t->parents.empty() && t->translationVector == glm::vec3(0.0f)) {
        t = t->parents.front();
    }
    // A root's own translation is its world position, even when that is zero.
    if (t->parents.empty()) {
        worldPosition = t->translationVector;
    } else {
        worldPosition = glm::vec3(t->parents.front()->getWorldMatrix() * glm::vec4(t->translationVector, 1.0f));
    }
    return worldPosition;
}

void NodeChild::printHierarchy(unsigned depth, bool last, std::vector<unsigned>& openLevels) {
    // Code page 437 box drawing: corner, tee, horizontal and vertical bars.
    std::string line;
    // Each level adds two characters. The deepest level draws the branch; earlier levels draw a
    // bar where openLevels lists them as still having siblings to come, and blanks otherwise.
    for (unsigned level = 1; level <= depth; ++level) {
        if (level == depth) {
            line += last ? '\xC0' : '\xC3';
            line += '\xC4';
        } else if (std::find(openLevels.begin(), openLevels.end(), level) != openLevels.end()) {
            line += '\xB3';
            line += ' ';
        } else {
            line += "  ";
        }
    }
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle returns memory from malloc, hence std::free; if demangling fails, the mangled
    // name is printed.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    line += (status == 0 && demangled) ? demangled.get() : mangled;
    char address[32];
    // The address of the whole object, the same whichever part prints it.
    std::snprintf(address, sizeof(address), " %p\n", dynamic_cast<const void*>(this));
    line += address;
    std::fputs(line.c_str(), stdout);
}

unsigned NodeChild::calculateDepth(unsigned parentIndex) {
    if (parentIndex >= parents.size()) {
        return 0;
    }
    unsigned depth = 1;
    // Counts one for the chosen parent and one more per step up through first parents: a root
    // parent gives 1, a parent under a root gives 2.
    for (Transform* t = parents[parentIndex]; !t->parents.empty(); t = t->parents.front()) {
        ++depth;
    }
    return depth;
}
