// vrel-shader: a show's own shaders for the drawing layer, from files or text, on OpenGL 3.3 core
// (the PC) and WebGL 2 (the browser) alike.
//
// A shader is written once, for both: the framework puts "#version 330 core" or "#version 300 es"
// with "precision highp float;" in front (a #version line of the file's own is set aside, and line
// numbers stay the file's own). Without a vertex shader of its own a shader takes the layer's
// default one, so most shaders are a fragment shader alone. What the layer hands them, by name:
//
//   vertex inputs  vrel_Position (vec4): in clip space, the layer has applied its matrices
//                  vrel_Colour (vec4), vrel_TexCoord (vec2)
//                  vrel_Normal (vec3): as given with Draw_Normal3f, in object space
//                  vrel_EyePosition (vec3), vrel_EyeNormal (vec3): the vertex's position and unit
//                  normal in eye space (the modelview's and its inverse transpose's), for lighting
//                  and fog; filled only for a shader whose text names them (or eyePosition,
//                  eyeNormal), zero for others
//   the default vertex shader's outputs, a fragment shader's inputs:
//                  colour (vec4), flat flatColour (vec4), texCoord (vec2), normal (vec3, object
//                  space), eyePosition (vec3), eyeNormal (vec3, unit length at the vertices)
//   uniforms       vrel_Texture (sampler2D: the layer's bound texture, unit 0),
//                  vrel_Resolution (vec2: the pixels of the viewport drawn into), vrel_Row (float:
//                  the sync row), vrel_Time (float: seconds of the program's clock),
//                  vrel_ModelView, vrel_Projection (mat4), vrel_NormalMatrix (mat3): the matrices of
//                  the moment the vertices were given; a shader that declares one of them has its
//                  batch end at every matrix change, so ask for them only when needed
//
// A small fragment shader:
//
//   in vec2 texCoord;
//   uniform float vrel_Time;
//   uniform float glow;               // set with Shader_SetFloat, or by a track "NAME:glow"
//   out vec4 fragmentColour;
//   void main() { fragmentColour = vec4(texCoord, 0.5 + 0.5 * sin(vrel_Time), 1.0) * glow; }
//
// #include "FILE" takes a file's text in: FILE beside the file that includes it (a shader made from
// text: in the current folder), or one of the framework's own snippets, compiled in: "vrel/noise.glsl"
// (vrel_hash, vrel_noise, vrel_fbm), "vrel/sdf.glsl" (vrel_sdCircle, vrel_sdBox, vrel_sdSphere,
// vrel_sdTorus, vrel_smoothUnion ...), "vrel/colour.glsl" (vrel_hsvToRgb, vrel_rgbToHsv,
// vrel_srgbToLinear, vrel_linearToSrgb). An error in an included file is told with that file and its
// line; Shader_GetFiles lists the included files, so author mode builds the shader again when one is
// saved. A missing include and an include loop are told at the #include's line.
//
// Tracks drive uniforms without code: a float uniform U of the shader named N takes, every frame, the
// value at the current row of the table's track "N:U" when the show has one (it overrides
// Shader_SetFloat's value).
//
// A shader that does not compile or link keeps its last good program and says why in the form
// FILE:LINE: message (Shader_GetError, and on standard error); one that never built draws with the
// layer's default shader.
#pragma once
#include <string>
#include <vector>

#include "vrel/vrel-types.h"

struct Shader;

// Making shaders (never freed). name: the shader's name, as tracks "NAME:UNIFORM" address it.
// vertexPath or vertexText null: the layer's default vertex shader.
Shader* Shader_Load(const char* name, const char* vertexPath, const char* fragmentPath);
Shader* Shader_FromText(const char* name, const char* vertexText, const char* fragmentText);
bool Shader_Reload(Shader* shader);              // from its files again; false (told why) keeps the last good program
bool Shader_IsGood(const Shader* shader);        // has a program to draw with
const std::string& Shader_GetError(const Shader* shader); // the latest failure, "" after a success
const char* Shader_GetName(const Shader* shader);
std::vector<std::string> Shader_GetFiles(const Shader* shader); // the files it was read from
const std::vector<Shader*>& Shader_LoadedFromFiles();          // every shader Shader_Load made, for tools that watch them

// Uniforms by name, kept by the shader and set on its program whenever it draws (and again after a
// reload); a name the program does not use is kept and ignored. A value changed while the shader is
// bound applies to what is drawn after the change only. The setter must fit the uniform's type in the
// shader (Shader_SetFloat for a float, Shader_SetInt for an int or bool, ...): one that does not is
// said once on standard error, naming the shader, the uniform and both types, and not sent.
void Shader_SetFloat(Shader* shader, const char* name, float value);
void Shader_SetVec2(Shader* shader, const char* name, float x, float y);
void Shader_SetVec3(Shader* shader, const char* name, float x, float y, float z);
void Shader_SetVec4(Shader* shader, const char* name, float x, float y, float z, float w);
void Shader_SetInt(Shader* shader, const char* name, int value);
void Shader_SetIVec2(Shader* shader, const char* name, int x, int y);
void Shader_SetIVec3(Shader* shader, const char* name, int x, int y, int z);
void Shader_SetIVec4(Shader* shader, const char* name, int x, int y, int z, int w);
void Shader_SetMat3(Shader* shader, const char* name, const float columnMajor[9]);
void Shader_SetMat4(Shader* shader, const char* name, const float columnMajor[16]);
void Shader_SetTexture(Shader* shader, const char* name, u32 texture); // a GL texture on a unit of its own (1 and up)
void Shader_SetCubeMap(Shader* shader, const char* name, u32 texture);  // a samplerCube's (vrel-image.h: CubeMap)
void Shader_SetTexture3D(Shader* shader, const char* name, u32 texture); // a sampler3D's (vrel-image.h: Texture3D)
// Arrays (palettes, kernels, beat tables): count elements of the uniform's type, from its first
// (a vec3 array takes 3 x count numbers); elements beyond the array's length are said and dropped.
void Shader_SetFloats(Shader* shader, const char* name, const float* values, int count);
void Shader_SetVec2s(Shader* shader, const char* name, const float* values, int count);
void Shader_SetVec3s(Shader* shader, const char* name, const float* values, int count);
void Shader_SetVec4s(Shader* shader, const char* name, const float* values, int count);
void Shader_SetInts(Shader* shader, const char* name, const int* values, int count);

// Drawing with a shader: Draw_UseShader (vrel-draw.h) binds it for what the layer draws next.

// The layer's side (not for shows).
unsigned _Shader_Compile(unsigned kind, const char* defines, const char* text, std::string* log);
unsigned _Shader_Link(unsigned vertex, unsigned fragment, std::string* log);
const char* _Shader_DefaultVertexText();
struct ShaderDrawContext {
    float pointSize;
    float resolution[2];
    const float* modelView;    // 16, column-major
    const float* projection;   // 16
    const float* normalMatrix; // 9
};
bool _Shader_Bind(Shader* shader, const ShaderDrawContext& context); // glUseProgram and every uniform; false when it has no program
bool _Shader_WantsEyeSpace(const Shader* shader);
bool _Shader_WantsMatrices(const Shader* shader);
