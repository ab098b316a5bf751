/*
 * Declares with extern linkage the strings defined in ShaderConstants.cpp, so every component
 * shares one copy of each rather than a copy per file. They are dynamically initialised objects,
 * so reading them from another file's static initialiser depends on the order in which files are
 * initialised, which C++ leaves unspecified.
 */
#pragma once

#include <string>

// The shared GLSL names and snippets. Generated programs and the code that looks
// up their uniforms take every identifier from here, so the two cannot drift apart.

extern const std::string GLSL_GEO_SUFFIX;
// Preprocessor words, with a trailing space where a name follows; GLSL_ENDIF and GLSL_ELSE have
// none.
extern const std::string GLSL_DEFINE;
extern const std::string GLSL_IFDEF;
extern const std::string GLSL_IFNDEF;
extern const std::string GLSL_ENDIF;
extern const std::string GLSL_ELSE;
// Newline, tab, semicolon and their join, used to end generated lines.
extern const std::string GLSL_ENDL;
extern const std::string GLSL_TAB;
extern const std::string GLSL_SEMI;
extern const std::string GLSL_SEMI_ENDL;
extern const std::string GLSL_EMPTY;
// Type and qualifier words, each ending in a space before the name.
extern const std::string GLSL_UNIFORM;
extern const std::string GLSL_OUT;
extern const std::string GLSL_IN;
extern const std::string GLSL_VEC4;
extern const std::string GLSL_VEC3;
extern const std::string GLSL_VEC2;
extern const std::string GLSL_MAT4;
extern const std::string GLSL_MAT3;
extern const std::string GLSL_FLOAT;
extern const std::string GLSL_INT;
// Generated declarations and location lookups both read these, so renaming one here renames it in
// both.
extern const std::string GL_UNIFORM_ID_MODEL_MATRIX;
extern const std::string GL_UNIFORM_ID_VIEW_MATRIX;
extern const std::string GL_UNIFORM_ID_PROJECTION_MATRIX;
extern const std::string GL_UNIFORM_ID_MVP;
extern const std::string GL_UNIFORM_ID_VP;
extern const std::string GL_UNIFORM_ID_DEPTH_OFFSET;
extern const std::string GL_UNIFORM_ID_TEXTURE_SAMPLER;
// numTextures is the int that the fragment bodies compare against to skip unused samplers.
extern const std::string GL_UNIFORM_ID_NUM_TEXTURES;
extern const std::string GL_UNIFORM_ID_NUM_LIGHTS;
extern const std::string GL_UNIFORM_ID_LIGHTS;
extern const std::string GL_UNIFORM_ID_DEPTH_MVP;
extern const std::string GL_UNIFORM_ID_SHADOW_MAP_SAMPLER;
extern const std::string GL_UNIFORM_ID_NUM_MATERIALS;
extern const std::string GL_UNIFORM_ID_MATERIALS;
extern const std::string GL_UNIFORM_ID_MATERIAL_TYPE;
extern const std::string GL_UNIFORM_ID_TINT_RED;
extern const std::string GL_UNIFORM_ID_TINT_GREEN;
extern const std::string GL_UNIFORM_ID_TINT_BLUE;
extern const std::string GL_UNIFORM_ID_HUE;
extern const std::string GL_UNIFORM_ID_SATURATION;
extern const std::string GL_UNIFORM_ID_VALUE;
extern const std::string GL_UNIFORM_ID_ALPHA;
extern const std::string GL_UNIFORM_ID_MASK_TEXTURE;
extern const std::string GL_UNIFORM_ID_TEXT_COLOR;
extern const std::string GL_UNIFORM_ID_TOON_LEVELS;
extern const std::string GL_UNIFORM_ID_TOON_TEXTURE;
extern const std::string GL_ATTRIBUTE_ID_VERTEX_POSITION;
extern const std::string GL_ATTRIBUTE_ID_VERTEX_COLOR;
extern const std::string GL_ATTRIBUTE_ID_VERTEX_NORMALS;
extern const std::string GL_ATTRIBUTE_ID_VERTEX_UVS;
// Output and stage-to-stage names; the texture and text fragment bodies sample at fragUV.
extern const std::string GL_OUT_OUT_COLOR;
extern const std::string GL_IN_OUT_FRAG_COLOR;
extern const std::string GL_IN_OUT_FRAG_UV;
extern const std::string GL_IN_OUT_SHADOW_COORD;
// Macro names that each component defines in its own text, available to #ifdef and #ifndef guards
// in the stages that follow.
extern const std::string SHADER_COMPONENT_TEXTURE;
extern const std::string SHADER_COMPONENT_WORLDSPACEUVS;
extern const std::string SHADER_COMPONENT_UV_OFFSET;
extern const std::string SHADER_COMPONENT_MASK_RENDER;
extern const std::string SHADER_COMPONENT_SHADOW;
extern const std::string SHADER_COMPONENT_LIGHT;
extern const std::string SHADER_COMPONENT_PHONG;
extern const std::string SHADER_COMPONENT_MATERIAL;
extern const std::string SHADER_COMPONENT_AMBIENT;
extern const std::string SHADER_COMPONENT_DIFFUSE;
extern const std::string SHADER_COMPONENT_BLINN;
extern const std::string SHADER_COMPONENT_VOXEL;
extern const std::string SHADER_COMPONENT_TINT;
extern const std::string SHADER_COMPONENT_HSV;
extern const std::string SHADER_COMPONENT_ALPHA;
extern const std::string SHADER_COMPONENT_TEXT;
extern const std::string SHADER_COMPONENT_NORMAL;
extern const std::string SHADER_COMPONENT_DEPTH;
extern const std::string SHADER_COMPONENT_SSAO;
extern const std::string SHADER_COMPONENT_MASK;
extern const std::string SHADER_COMPONENT_MVP;
extern const std::string SHADER_COMPONENT_DEPTH_OFFSET;
extern const std::string SHADER_COMPONENT_TOON;

// Declarations and the attenuation routine for lighting and material components;
// each struct block is guarded so a program may include it more than once.
extern const std::string SHADER_LIGHT_STRUCT;
// The attenuation snippet is a loop body: it writes surfaceToLight and attenuation and reads
// lights[i] and fragWorldPosition, all of which its includer must declare.
extern const std::string SHADER_LIGHT_DISTANCE_AND_ATTENUATION;
extern const std::string SHADER_MATERIAL_STRUCT;
