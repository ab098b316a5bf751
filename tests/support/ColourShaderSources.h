#pragma once

// GLSL 150 stages for tests that draw raw meshes: positions are clip
// coordinates and each fragment takes its vertex's colour.
extern const char* const vertexColourSource;
extern const char* const passColourSource;
