#pragma once

#include <cstdint>
#include <string>

class NodeRenderable;
class NodeUpdatable;
class NodeChild;
class NodeResource;
class NodeLoadable;
class NodeUI;
class NodeShadable;
class Transform;
class MeshInterface;

// Type bits of Node::nodeType; each mix-in ORs in its own.
namespace NodeType {
constexpr std::int32_t Node = 0x01;
constexpr std::int32_t Renderable = 0x02;
constexpr std::int32_t Updatable = 0x04;
constexpr std::int32_t Child = 0x08;
constexpr std::int32_t Resource = 0x10;
constexpr std::int32_t Loadable = 0x20;
constexpr std::int32_t UI = 0x40;
constexpr std::int32_t Shadable = 0x80;
} // namespace NodeType

// Base of every engine object. Capabilities are reached through the facet
// pointers, which the mix-ins fill in during construction, never by casting.
class Node {
public:
    std::int32_t nodeType = NodeType::Node;
    std::string name = "UNNAMED";

    NodeRenderable* asNodeRenderable = nullptr;
    NodeUpdatable* asNodeUpdatable = nullptr;
    NodeChild* asNodeChild = nullptr;
    NodeResource* asNodeResource = nullptr;
    NodeLoadable* asNodeLoadable = nullptr;
    NodeUI* asNodeUI = nullptr;
    NodeShadable* asNodeShadable = nullptr;
    Transform* asTransform = nullptr;
    // Set by meshes, which the shader components recognise by it.
    MeshInterface* asMeshInterface = nullptr;

    Node() = default;
    // A copy is a new object: it takes the name, and its own mix-ins register
    // their facets again, so no pointer leads back into the original.
    Node(const Node& other);
    Node& operator=(const Node& other);
    virtual ~Node() = default;
};
