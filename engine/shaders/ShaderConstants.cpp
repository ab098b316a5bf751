/*
 * Defines the GLSL keywords, identifier names, component macros and prebuilt snippets that the
 * shader components concatenate into program text. The small pieces come first, so the assembled
 * ones at the end can be built from them during static initialisation. The assembled pieces are
 * the guarded light and material declarations and the light attenuation routine.
 */
#include "shaders/ShaderConstants.h"

// One translation unit in declaration order: every assembled text is built after
// the constants it reads.

const std::string GLSL_GEO_SUFFIX = "Geo";
// The keyword pieces end in a space so a name can be appended directly: GLSL_DEFINE +
// SHADER_COMPONENT_TINT gives #define SHADER_COMPONENT_TINT.
const std::string GLSL_DEFINE = "#define ";
const std::string GLSL_IFDEF = "#ifdef ";
const std::string GLSL_IFNDEF = "#ifndef ";
const std::string GLSL_ENDIF = "#endif";
const std::string GLSL_ELSE = "#else";
// Generated GLSL uses plain newlines, and preprocessor lines such as #define must each end with
// one.
const std::string GLSL_ENDL = "\n";
const std::string GLSL_TAB = "\t";
const std::string GLSL_SEMI = ";";
// Built from the two pieces above, so it must stay after them; it ends most generated statements.
const std::string GLSL_SEMI_ENDL = GLSL_SEMI + GLSL_ENDL;
// Components with nothing to add to a stage return this.
const std::string GLSL_EMPTY = "";
const std::string GLSL_UNIFORM = "uniform ";
const std::string GLSL_OUT = "out ";
const std::string GLSL_IN = "in ";
const std::string GLSL_VEC4 = "vec4 ";
const std::string GLSL_VEC3 = "vec3 ";
const std::string GLSL_VEC2 = "vec2 ";
const std::string GLSL_MAT4 = "mat4 ";
const std::string GLSL_MAT3 = "mat3 ";
const std::string GLSL_FLOAT = "float ";
const std::string GLSL_INT = "int ";
// These names must match the uniforms that the generated programs declare, since components look
// up their locations by the same strings.
const std::string GL_UNIFORM_ID_MODEL_MATRIX = "modelMat";
const std::string GL_UNIFORM_ID_VIEW_MATRIX = "viewMat";
const std::string GL_UNIFORM_ID_PROJECTION_MATRIX = "projectionMat";
const std::string GL_UNIFORM_ID_MVP = "MVP";
const std::string GL_UNIFORM_ID_VP = "VP";
const std::string GL_UNIFORM_ID_DEPTH_OFFSET = "depthOffset";
// The sampler array and texture count names that the texture and text components both declare and
// look up.
const std::string GL_UNIFORM_ID_TEXTURE_SAMPLER = "textureSampler";
const std::string GL_UNIFORM_ID_NUM_TEXTURES = "numTextures";
const std::string GL_UNIFORM_ID_NUM_LIGHTS = "numLights";
const std::string GL_UNIFORM_ID_LIGHTS = "lights";
const std::string GL_UNIFORM_ID_DEPTH_MVP = "depthMVP";
const std::string GL_UNIFORM_ID_SHADOW_MAP_SAMPLER = "shadowMapSampler";
const std::string GL_UNIFORM_ID_NUM_MATERIALS = "numMaterials";
const std::string GL_UNIFORM_ID_MATERIALS = "materials";
// Concatenates to materials[].materialType.
const std::string GL_UNIFORM_ID_MATERIAL_TYPE = GL_UNIFORM_ID_MATERIALS + "[].materialType";
const std::string GL_UNIFORM_ID_TINT_RED = "tintRed";
const std::string GL_UNIFORM_ID_TINT_GREEN = "tintGreen";
const std::string GL_UNIFORM_ID_TINT_BLUE = "tintBlue";
const std::string GL_UNIFORM_ID_HUE = "hue";
const std::string GL_UNIFORM_ID_SATURATION = "saturation";
const std::string GL_UNIFORM_ID_VALUE = "value";
const std::string GL_UNIFORM_ID_ALPHA = "alpha";
const std::string GL_UNIFORM_ID_MASK_TEXTURE = "maskTex";
const std::string GL_UNIFORM_ID_TEXT_COLOR = "textColor";
const std::string GL_UNIFORM_ID_TOON_LEVELS = "toonLevels";
const std::string GL_UNIFORM_ID_TOON_TEXTURE = "toonTexture";
const std::string GL_ATTRIBUTE_ID_VERTEX_POSITION = "aVertexPosition";
const std::string GL_ATTRIBUTE_ID_VERTEX_COLOR = "aVertexColor";
const std::string GL_ATTRIBUTE_ID_VERTEX_NORMALS = "aVertexNormals";
const std::string GL_ATTRIBUTE_ID_VERTEX_UVS = "aVertexUVs";
// outColor is the output that each outColorText multiplies or adds to.
const std::string GL_OUT_OUT_COLOR = "outColor";
const std::string GL_IN_OUT_FRAG_COLOR = "fragColor";
const std::string GL_IN_OUT_FRAG_UV = "fragUV";
const std::string GL_IN_OUT_SHADOW_COORD = "shadowCoord";
// Each component writes a #define of its own name into its stages, so a later component can test
// for it. The text component does this with SHADER_COMPONENT_TEXTURE to skip a second sampler
// declaration.
const std::string SHADER_COMPONENT_TEXTURE = "SHADER_COMPONENT_TEXTURE";
const std::string SHADER_COMPONENT_WORLDSPACEUVS = "SHADER_COMPONENT_WORLDSPACEUVS";
const std::string SHADER_COMPONENT_UV_OFFSET = "SHADER_COMPONENT_UV_OFFSET";
const std::string SHADER_COMPONENT_MASK_RENDER = "SHADER_COMPONENT_MASK_RENDER";
const std::string SHADER_COMPONENT_SHADOW = "SHADER_COMPONENT_SHADOW";
const std::string SHADER_COMPONENT_LIGHT = "SHADER_COMPONENT_LIGHT";
const std::string SHADER_COMPONENT_PHONG = "SHADER_COMPONENT_PHONG";
const std::string SHADER_COMPONENT_MATERIAL = "SHADER_COMPONENT_MATERIAL";
const std::string SHADER_COMPONENT_AMBIENT = "SHADER_COMPONENT_AMBIENT";
const std::string SHADER_COMPONENT_DIFFUSE = "SHADER_COMPONENT_DIFFUSE";
const std::string SHADER_COMPONENT_BLINN = "SHADER_COMPONENT_BLINN";
const std::string SHADER_COMPONENT_VOXEL = "SHADER_COMPONENT_VOXEL";
const std::string SHADER_COMPONENT_TINT = "SHADER_COMPONENT_TINT";
const std::string SHADER_COMPONENT_HSV = "SHADER_COMPONENT_HSV";
const std::string SHADER_COMPONENT_ALPHA = "SHADER_COMPONENT_ALPHA";
const std::string SHADER_COMPONENT_TEXT = "SHADER_COMPONENT_TEXT";
const std::string SHADER_COMPONENT_NORMAL = "SHADER_COMPONENT_NORMAL";
const std::string SHADER_COMPONENT_DEPTH = "SHADER_COMPONENT_DEPTH";
const std::string SHADER_COMPONENT_SSAO = "SHADER_COMPONENT_SSAO";
const std::string SHADER_COMPONENT_MASK = "SHADER_COMPONENT_MASK";
const std::string SHADER_COMPONENT_MVP = "SHADER_COMPONENT_MVP";
const std::string SHADER_COMPONENT_DEPTH_OFFSET = "SHADER_COMPONENT_DEPTH_OFFSET";
const std::string SHADER_COMPONENT_TOON = "SHADER_COMPONENT_TOON";

// Expands to a block guarded by SHADER_COMPONENT_LIGHT that declares the Light struct, a
// 32-element lights array and numLights; a second copy in one program reduces to nothing.
const std::string SHADER_LIGHT_STRUCT =
    "#ifndef " + SHADER_COMPONENT_LIGHT + GLSL_ENDL +
    "#define " + SHADER_COMPONENT_LIGHT + GLSL_ENDL +
    "struct Light{\n"
    "\tint type;\n"
    "\tvec3 position;\n"
    "\tvec3 intensities;\n"
    "\tfloat ambientCoefficient;\n"
    "\tfloat attenuation;\n"
    "\tfloat cutoff;\n"
    "\tfloat coneAngle;\n"
    "\tvec3  coneDirection;\n"
    "};\n"
    "uniform Light " + GL_UNIFORM_ID_LIGHTS + "[" + std::to_string(32) + "]" + GLSL_SEMI_ENDL +
    "uniform int " + GL_UNIFORM_ID_NUM_LIGHTS + GLSL_SEMI_ENDL +
    "#endif\n";

// The routine uses i, surfaceToLight, attenuation and fragWorldPosition without declaring them, so
// the surrounding loop must declare them. Type 1 treats position as a direction, and other types
// attenuate by distance. With cutoff 10, distance 5 and attenuation 1, 1 - 5/10 = 0.5, which
// squared gives 0.25. With no cutoff, attenuation 0.1 and distance 3 give 1/(1 + 0.9), about 0.53.
// Any angle from coneDirection wider than coneAngle degrees then sets attenuation to 0.
const std::string SHADER_LIGHT_DISTANCE_AND_ATTENUATION =
    "if(lights[i].type == 1){" + GLSL_ENDL +
    GLSL_TAB + "//DIRECTIONAL" + GLSL_ENDL +
    GLSL_TAB + "surfaceToLight = normalize(lights[i].position)" + GLSL_SEMI_ENDL +
    GLSL_TAB + "attenuation = lights[i].attenuation" + GLSL_SEMI_ENDL +
    "} else {" + GLSL_ENDL +
    GLSL_TAB + "//POINT" + GLSL_ENDL +
    GLSL_TAB + "surfaceToLight = normalize(lights[i].position - fragWorldPosition)" + GLSL_SEMI_ENDL +
    GLSL_TAB + "//attenuation" + GLSL_ENDL +
    GLSL_TAB + "float distanceToLight = length(lights[i].position - fragWorldPosition)" + GLSL_SEMI_ENDL +
    GLSL_TAB + "if(lights[i].cutoff > 0){" + GLSL_ENDL +
    GLSL_TAB + GLSL_TAB + "distanceToLight = min(distanceToLight, lights[i].cutoff)" + GLSL_SEMI_ENDL +
    GLSL_TAB + GLSL_TAB + "attenuation = 1.0 - distanceToLight / lights[i].cutoff" + GLSL_SEMI_ENDL +
    GLSL_TAB + GLSL_TAB + "attenuation = pow(lights[i].attenuation * attenuation, 2)" + GLSL_SEMI_ENDL +
    GLSL_TAB + "}else{" + GLSL_ENDL +
    GLSL_TAB + GLSL_TAB + "attenuation = 1.0 / (1.0 + lights[i].attenuation * pow(distanceToLight, 2))" + GLSL_SEMI_ENDL +
    GLSL_TAB + "}" + GLSL_ENDL +
    GLSL_TAB + GLSL_TAB + "//SPOTLIGHT" + GLSL_ENDL +
    GLSL_TAB + GLSL_TAB +
    "float lightToSurfaceAngle = degrees(acos(dot(-surfaceToLight, normalize(lights[i].coneDirection))))" +
    GLSL_SEMI_ENDL +
    GLSL_TAB + GLSL_TAB + "if(lightToSurfaceAngle > lights[i].coneAngle){" + GLSL_ENDL +
    GLSL_TAB + GLSL_TAB + GLSL_TAB + "attenuation = 0.0;" + GLSL_ENDL +
    GLSL_TAB + GLSL_TAB + "}" + GLSL_ENDL +
    "}";

// The material block, guarded by SHADER_COMPONENT_MATERIAL, declares five Material entries with
// shininess and specular colour, plus numMaterials.
const std::string SHADER_MATERIAL_STRUCT =
    "#ifndef " + SHADER_COMPONENT_MATERIAL +
    "\n#define " + SHADER_COMPONENT_MATERIAL +
    "\nstruct Material{\n"
    "\tfloat shininess;\n"
    "\tvec3 specularColor;\n"
    "};\n"
    "uniform Material " + GL_UNIFORM_ID_MATERIALS + "[" + std::to_string(5) + "]" + GLSL_SEMI_ENDL +
    "uniform int " + GL_UNIFORM_ID_NUM_MATERIALS + GLSL_SEMI_ENDL +
    "#endif\n";
