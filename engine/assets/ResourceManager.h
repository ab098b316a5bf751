#pragma once

#include "core/Node.h"

#include <vector>

class NodeResource;

// The process-wide list of long-lived resources, loaded, unloaded and finally
// deleted together, with the engine's default assets.
class ResourceManager : public Node {
public:
    // Owned from registration on; a game appends to it directly.
    static std::vector<NodeResource*> resources;

    // Every resource first to last, then the default assets.
    static void load();
    // The default assets, then every resource first to last.
    static void unload();
    // Deletes every resource, last first, whatever its count; leaves the list empty.
    static void destruct();
};
