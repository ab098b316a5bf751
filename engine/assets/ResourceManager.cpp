/*
 * Runs the static resource list and the scenario default assets through load and unload as one
 * set; unload takes the two groups in the reverse of load's order, and destruct deletes the list
 * at shut-down.
 */
#include "assets/ResourceManager.h"

#include "assets/Asset.h"
#include "assets/Scenario.h"
#include "core/NodeResource.h"
#include "core/OwnedPointers.h"

std::vector<NodeResource*> ResourceManager::resources;

void ResourceManager::load() {
    for (NodeResource* resource : resources) {
        resource->load();
    }
    for (Asset* asset : Scenario::defaultAssets) {
        asset->load();
    }
}

void ResourceManager::unload() {
    for (Asset* asset : Scenario::defaultAssets) {
        asset->unload();
    }
    for (NodeResource* resource : resources) {
        resource->unload();
    }
}

void ResourceManager::destruct() {
    // Outright: holders that still count one must not use it afterwards.
    orva::deleteFromLast(resources);
}
