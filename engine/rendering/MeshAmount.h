#pragma once

#include <cstdint>

// What meshes hold: how many there are (each with its own GL objects) and the
// bytes of their vertices and indices, in memory and as much again on the card.
struct MeshAmount {
    std::uint64_t meshes = 0;
    std::uint64_t bytes = 0;

    MeshAmount& operator+=(const MeshAmount& other) {
        meshes += other.meshes;
        bytes += other.bytes;
        return *this;
    }
};
