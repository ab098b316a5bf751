/*
 * Copying carries only the name; the type bits and facet pointers stay as each object built them.
 */
#include "core/Node.h"

Node::Node(const Node& other) : name(other.name) {}

Node& Node::operator=(const Node& other) {
    name = other.name;
    return *this;
}
