// Shaders: compiling and linking with the platform's prefix, errors as FILE:LINE, uniforms kept by
// name and set at each draw, and tracks named after a shader's uniforms.
#include "vrel/vrel-shader.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#elif defined(_WIN32)
#include "windows/win-gl.h"
#else
// glext.h declares the GL functions themselves only when this is defined before it is included.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <regex>

#include "modes/run-modes.h"
#include "vrel-platform.h"
#include "sync/track.h"
#include "sync/vrel-syncplayer.h"
#include "vrel-shader-include.h"
#include "vrel/vrel-draw.h"
#include "vrel/vrel-run.h"
#include "vrel/vrel-system.h"

#ifdef __EMSCRIPTEN__
// GLSL ES gives float in a fragment shader and sampler3D no default precision, so both are stated
// here. #version has to open the source, which is why the prefix is the first part handed to the
// compiler.
static const char* const SHADER_PREFIX = "#version 300 es\nprecision highp float;\nprecision mediump sampler3D;\n";
#else
static const char* const SHADER_PREFIX = "#version 330 core\n";
#endif

// Stands in when a shader has no vertex text. The position passes through without a matrix, and
// flatColour is the same colour as colour but not interpolated across the triangle.
static const char* const DEFAULT_VERTEX_SHADER = R"(
layout(location = 0) in vec4 vrel_Position; // clip space: the layer has applied its matrices
layout(location = 1) in vec4 vrel_Colour;
layout(location = 2) in vec2 vrel_TexCoord;
layout(location = 3) in vec3 vrel_Normal;   // as given, in object space
layout(location = 4) in vec3 vrel_EyePosition;
layout(location = 5) in vec3 vrel_EyeNormal;
uniform float vrel_PointSize;
out vec4 colour;
flat out vec4 flatColour;
out vec2 texCoord;
out vec3 normal;
out vec3 eyePosition;
out vec3 eyeNormal;
void main()
{
    gl_Position = vrel_Position;
    gl_PointSize = vrel_PointSize;
    colour = vrel_Colour;
    flatColour = vrel_Colour;
    texCoord = vrel_TexCoord;
    normal = vrel_Normal;
    eyePosition = vrel_EyePosition;
    eyeNormal = vrel_EyeNormal;
}
)";

// The values index KINDS, so a new kind goes at the same place in both, and needs a case in
// _Shader_SetUniform.
enum UniformKind {
    UniformFloat, UniformVec2, UniformVec3, UniformVec4, UniformInt, UniformIVec2, UniformIVec3, UniformIVec4,
    UniformMat3, UniformMat4, UniformTexture, UniformCubeMap, UniformTexture3D
};

// What checking and messages need to know of a kind. The setter's name is only for telling the
// user which call did not match.
struct KindInfo {
    const char* glslName;
    const char* setter;
    int components; // numbers an element
    // Picks the store, ints or floats, that holds the value. Samplers count as integers because
    // what is kept is the texture's name.
    bool integer;
    GLenum type;    // as glGetActiveUniform names it
};

// In the order of UniformKind, which _Shader_Kind relies on without a check.
static const KindInfo KINDS[] = {
    {"float", "Shader_SetFloat", 1, false, GL_FLOAT},          {"vec2", "Shader_SetVec2", 2, false, GL_FLOAT_VEC2},
    {"vec3", "Shader_SetVec3", 3, false, GL_FLOAT_VEC3},       {"vec4", "Shader_SetVec4", 4, false, GL_FLOAT_VEC4},
    {"int", "Shader_SetInt", 1, true, GL_INT},                 {"ivec2", "Shader_SetIVec2", 2, true, GL_INT_VEC2},
    {"ivec3", "Shader_SetIVec3", 3, true, GL_INT_VEC3},        {"ivec4", "Shader_SetIVec4", 4, true, GL_INT_VEC4},
    {"mat3", "Shader_SetMat3", 9, false, GL_FLOAT_MAT3},       {"mat4", "Shader_SetMat4", 16, false, GL_FLOAT_MAT4},
    {"sampler2D", "Shader_SetTexture", 1, true, GL_SAMPLER_2D},  {"samplerCube", "Shader_SetCubeMap", 1, true, GL_SAMPLER_CUBE},
    {"sampler3D", "Shader_SetTexture3D", 1, true, GL_SAMPLER_3D},
};

// What the program declares, for checking what a show sets.
struct ActiveUniform {
    std::string name; // without "[0]" for an array
    GLenum type;
    int size;         // elements
};

// A value set by the show, kept apart from any program so that it outlives a rebuild and may be
// set before the shader builds. Only the store that fits the kind is read; the other may hold
// leftovers of an earlier kind.
struct UniformValue {
    std::string name;
    UniformKind kind = UniformFloat;
    std::vector<float> floats;
    std::vector<int> ints; // integers and the texture's name
    int location = -1;     // in the current program; -1 where it does not use it or its type differs
    int elements = 1;      // as many as the program takes
    std::string told;      // the last mismatch said, so that it is said once
};

// A float uniform driven by a track. The track is held through a pointer to its pointer and read
// afresh at each draw, so it may still be null when it is found here.
struct TrackedUniform {
    int location;
    sync_track** track;
};

// The texts, the program built from them and the values set on it. A failed rebuild changes the
// error but not the program, so both can be present at once.
struct Shader {
    std::string name, vertexPath, fragmentPath; // paths "" for a shader made from text
    std::string vertexText, fragmentText;       // vertex "" for the default
    unsigned program = 0;
    std::string error;
    std::vector<UniformValue> uniforms;
    std::vector<TrackedUniform> tracked;
    int trackListVersion = -1;                  // the show's list of tracks the tracked uniforms were found in
    std::vector<ActiveUniform> active;
    // Locations in the current program, -1 where it does not use the uniform. GL ignores a value
    // sent to -1, so _Shader_Bind sends these without asking.
    int resolution = -1, row = -1, time = -1, texture = -1, pointSize = -1;
    int modelView = -1, projection = -1, normalMatrix = -1;
    bool wantsEye = false;
    std::vector<std::string> includedFiles;     // the files its texts included when it was last built
    std::string builtText;                      // both texts as last compiled, includes expanded
};

const char* _Shader_DefaultVertexText() { return DEFAULT_VERTEX_SHADER; }

// ---------------------------------------------------------------------------------------------
// Building

unsigned _Shader_Compile(unsigned kind, const char* defines, const char* text, std::string* log)
{
    unsigned shader = glCreateShader(kind);
    // #line keeps the driver's line numbers those of the text as written.
    const char* parts[] = {SHADER_PREFIX, defines, "#line 1\n", text};
    glShaderSource(shader, 4, parts, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    // The caller owns the returned shader. The log is written only on failure.
    if (compiled) return shader;
    // A longer log is cut to fit, which still leaves the first error, the one that gets reported.
    char driverLog[2048] = "";
    glGetShaderInfoLog(shader, sizeof(driverLog), nullptr, driverLog);
    *log = driverLog;
    glDeleteShader(shader);
    return 0;
}

unsigned _Shader_Link(unsigned vertex, unsigned fragment, std::string* log)
{
    unsigned program = glCreateProgram();
    // The stages stay the caller's to delete, whether or not the link succeeds.
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked) return program;
    char driverLog[2048] = "";
    glGetProgramInfoLog(program, sizeof(driverLog), nullptr, driverLog);
    *log = driverLog;
    glDeleteProgram(program);
    return 0;
}

// The driver's first error as FILE:LINE: message, FILE the shader's own or an included one (its
// line numbers say which). Mesa writes "0:12(5): error: ...", the browser's ANGLE "ERROR: 0:12: ...";
// a log without a line number is kept whole after the shader's own file.
static std::string _Shader_Located(const ExpandedShader& expanded, const std::string& log)
{
    static const std::regex located(R"((?:ERROR: )?\d+:(\d+)(?:\(\d+\))?: (?:error: )?([^\n]*))");
    std::smatch match;
    if (std::regex_search(log, match, located)) return ShaderInclude_Where(expanded, std::stol(match[1].str())) + ": " + match[2].str();
    std::string firstLine = log.substr(0, log.find('\n'));
    return expanded.files[0] + ": " + (firstLine.empty() ? "does not build" : firstLine);
}

static std::string _Shader_FileOf(const Shader* shader, bool vertex)
{
    const std::string& path = vertex ? shader->vertexPath : shader->fragmentPath;
    if (!path.empty()) return path;
    // A shader made from text has no path, so its name stands for one: "glow (fragment shader):12:
    // ...".
    return shader->name + (vertex ? " (vertex shader)" : " (fragment shader)");
}

static bool _Shader_Fail(Shader* shader, const std::string& error)
{
    // Only the error is replaced. The program is left alone, and the returned false lets a caller
    // fail and report in one statement.
    shader->error = error;
    fprintf(stderr, "%s%s\n", error.c_str(), shader->program != 0 ? " (the last good shader stays)" : "");
    return false;
}

static const KindInfo& _Shader_Kind(UniformKind kind) { return KINDS[kind]; }

static const char* _Shader_TypeName(GLenum type)
{
    for (const KindInfo& kind : KINDS)
        if (kind.type == type) return kind.glslName;
    // bool is not in KINDS since it has no setter of its own; Shader_SetInt serves it.
    if (type == GL_BOOL) return "bool";
    return "another type";
}

static const ActiveUniform* _Shader_Active(const Shader* shader, const std::string& name)
{
    for (const ActiveUniform& active : shader->active)
        if (active.name == name) return &active;
    // Null also for a uniform that is declared but not used, because the compiler drops those from
    // the program.
    return nullptr;
}

static void _Shader_ListActive(Shader* shader)
{
    shader->active.clear();
    GLint count = 0;
    glGetProgramiv(shader->program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256] = "";
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(shader->program, static_cast<GLuint>(i), sizeof(name), nullptr, &size, &type, name);
        std::string plain = name;
        // GL reports an array of 8 as "lights[0]" with size 8, while the setters are given
        // "lights". Without the cut the two would not match.
        if (plain.size() > 3 && plain.compare(plain.size() - 3, 3, "[0]") == 0) plain.resize(plain.size() - 3);
        shader->active.push_back({plain, type, size});
    }
}

// Found again whenever the show's tracks change: a table may bring a track for a uniform at any time.
static void _Shader_FindTracks(Shader* shader)
{
    shader->tracked.clear();
    // Noted so that _Shader_Bind searches again only when the show's list has a new version.
    shader->trackListVersion = RunModes_TrackListVersion();
    for (const ActiveUniform& active : shader->active) {
        // A track gives one number at a row, so only a single float can follow it.
        if (active.type != GL_FLOAT) continue;
        // The track is named after both: uniform "amount" of shader "glow" follows "glow:amount".
        const vrel_CompiledTrack* track = vrel_FindCompiledTrack((shader->name + ":" + active.name).c_str());
        if (track != nullptr) shader->tracked.push_back({glGetUniformLocation(shader->program, active.name.c_str()), track->track});
    }
}

// Where the value goes in the program, once its type is checked against the program's own: a
// mismatch (Shader_SetFloat on a vec3) is said once and the value not sent, where GL would refuse it
// at every draw and leave the uniform 0.
static void _Shader_LocateUniform(Shader* shader, UniformValue* uniform)
{
    // Cleared first, so every early return below leaves the value unsent.
    uniform->location = -1;
    const ActiveUniform* active = shader->program != 0 ? _Shader_Active(shader, uniform->name) : nullptr;
    if (active == nullptr) return; // kept, and ignored while the program does not use it
    const KindInfo& kind = _Shader_Kind(uniform->kind);
    // GL takes integers for a bool uniform, so that one difference in type is let through.
    bool fits = active->type == kind.type || (active->type == GL_BOOL && uniform->kind == UniformInt);
    if (!fits) {
        std::string said = std::string("shader ") + shader->name + ": uniform " + uniform->name + " is a " +
                           _Shader_TypeName(active->type) +
                           (active->size > 1 ? " array" : "") + ", and " + kind.setter + " gives a " + kind.glslName +
                           ": the value is not set";
        // The whole message is compared, so a mismatch of another type after a reload is said
        // anew.
        if (uniform->told != said) fprintf(stderr, "%s\n", said.c_str());
        uniform->told = said;
        return;
    }
    // Numbers kept divided by numbers an element: 12 floats set as vec3 are 4 elements. If the
    // program's array has 3, elements becomes 3 and the fourth is left out.
    int given = static_cast<int>((kind.integer ? uniform->ints.size() : uniform->floats.size()) / static_cast<size_t>(kind.components));
    uniform->elements = std::min(given, active->size);
    if (given > active->size) {
        std::string said = std::string("shader ") + shader->name + ": uniform " + uniform->name + " holds " + std::to_string(active->size) +
                           " elements; the first " + std::to_string(active->size) + " of the " + std::to_string(given) + " given are set";
        if (uniform->told != said) fprintf(stderr, "%s\n", said.c_str());
        uniform->told = said;
    }
    uniform->location = glGetUniformLocation(shader->program, uniform->name.c_str());
}

static void _Shader_Locate(Shader* shader)
{
    // Has to come first: the uniforms below are checked against this list, and _Shader_FindTracks
    // goes through it too. Locations belong to one program, so all of them are looked up again
    // after each link.
    _Shader_ListActive(shader);
    for (UniformValue& uniform : shader->uniforms) _Shader_LocateUniform(shader, &uniform);
    shader->resolution = glGetUniformLocation(shader->program, "vrel_Resolution");
    shader->row = glGetUniformLocation(shader->program, "vrel_Row");
    shader->time = glGetUniformLocation(shader->program, "vrel_Time");
    shader->texture = glGetUniformLocation(shader->program, "vrel_Texture");
    shader->pointSize = glGetUniformLocation(shader->program, "vrel_PointSize");
    shader->modelView = glGetUniformLocation(shader->program, "vrel_ModelView");
    shader->projection = glGetUniformLocation(shader->program, "vrel_Projection");
    shader->normalMatrix = glGetUniformLocation(shader->program, "vrel_NormalMatrix");
    static const std::regex eyeSpace(R"(\b(vrel_EyePosition|vrel_EyeNormal|eyePosition|eyeNormal)\b)");
    // The text is searched because eyePosition and eyeNormal are stage inputs, which the list of
    // active uniforms does not show. A mention in a comment counts as well.
    shader->wantsEye = std::regex_search(shader->builtText, eyeSpace);
    _Shader_FindTracks(shader);
}

static bool _Shader_IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// A stage's text with its includes expanded; the files it included are kept for tools that watch
// them (the framework's own snippets are compiled in: nothing to watch).
static bool _Shader_Expand(Shader* shader, bool vertex, const std::string& text, ExpandedShader* expanded)
{
    bool fromFile = !(vertex ? shader->vertexPath : shader->fragmentPath).empty();
    bool done = ShaderInclude_Expand(ShaderInclude_Prepared(text), _Shader_FileOf(shader, vertex), fromFile, expanded);
    // Starts at 1 because entry 0 is the shader's own file. This runs even when the expansion
    // failed, so the files read up to that point are still listed.
    for (size_t i = 1; i < expanded->files.size(); ++i)
        if (ShaderInclude_Snippet(expanded->files[i]) == nullptr) shader->includedFiles.push_back(expanded->files[i]);
    return done;
}

// One stage compiled from its expanded text; 0 (told) when it does not compile.
static unsigned _Shader_CompileStage(Shader* shader, bool vertex, const std::string& text)
{
    ExpandedShader expanded;
    if (!_Shader_Expand(shader, vertex, text, &expanded)) {
        _Shader_Fail(shader, expanded.error);
        return 0;
    }
    // Appended before compiling, so both stages gather here and _Shader_Build must clear it first.
    shader->builtText += expanded.text;
    std::string log;
    unsigned stage = _Shader_Compile(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, "", expanded.text.c_str(), &log);
    // The expanded text's file list is what turns the driver's line numbers back into file names,
    // so it has to outlive the compile.
    if (stage == 0) _Shader_Fail(shader, _Shader_Located(expanded, log));
    return stage;
}

// Builds the shader's texts into a new program; the old one stays unless the new one builds.
static bool _Shader_Build(Shader* shader)
{
    // Both are refilled stage by stage below; without clearing them each reload would add to the
    // last one's.
    shader->includedFiles.clear();
    shader->builtText.clear();
    // Tested before includes are expanded, so a text made of nothing but #include lines is not
    // empty.
    if (_Shader_IsBlank(shader->fragmentText)) return _Shader_Fail(shader, _Shader_FileOf(shader, false) + ": the shader is empty");
    unsigned vertex = shader->vertexText.empty() ? _Shader_CompileStage(shader, true, DEFAULT_VERTEX_SHADER)
                                                 : _Shader_CompileStage(shader, true, shader->vertexText);
    if (vertex == 0) return false;
    if (shader->vertexText.empty()) shader->builtText.clear(); // the default's outputs say nothing of what the shader reads
    unsigned fragment = _Shader_CompileStage(shader, false, shader->fragmentText);
    if (fragment == 0) {
        // A shader that was never linked has no other owner, so it is deleted here.
        glDeleteShader(vertex);
        return false;
    }
    std::string log;
    unsigned program = _Shader_Link(vertex, fragment, &log);
    // Deleting a shader attached to a program only marks it, and it goes when the program does.
    // After a failed link the program is already gone and the stages are freed at once.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    // A link error belongs to both stages; it is reported under the fragment shader's file.
    // _Shader_Located needs at least one entry in files.
    ExpandedShader ownFile;
    ownFile.files = {_Shader_FileOf(shader, false)};
    if (program == 0) return _Shader_Fail(shader, _Shader_Located(ownFile, log));
    // Reached only with a new program in hand, so until here a failure leaves the old one drawing.
    if (shader->program != 0) glDeleteProgram(shader->program);
    shader->program = program;
    shader->error.clear();
    // After the program is replaced, since all lookups are made in shader->program.
    _Shader_Locate(shader);
    return true;
}

static bool _Shader_ReadTexts(Shader* shader)
{
    // Both files are read into locals and kept only when both succeed, so a failed read does not
    // leave a new vertex text beside an old fragment text.
    std::string vertexText, fragmentText;
    if (!shader->vertexPath.empty() && !ShaderInclude_ReadFile(shader->vertexPath, &vertexText))
        return _Shader_Fail(shader, shader->vertexPath + ": cannot be read" + Platform_MissingFileHint());
    if (!ShaderInclude_ReadFile(shader->fragmentPath, &fragmentText))
        return _Shader_Fail(shader, shader->fragmentPath + ": cannot be read" + Platform_MissingFileHint());
    shader->vertexText = vertexText;
    shader->fragmentText = fragmentText;
    return true;
}

static std::vector<Shader*>& _Shader_FromFiles()
{
    // Made at the first call, so a shader can be loaded while other statics are still being set
    // up.
    static std::vector<Shader*> shaders;
    return shaders;
}

const std::vector<Shader*>& Shader_LoadedFromFiles() { return _Shader_FromFiles(); }

Shader* Shader_Load(const char* name, const char* vertexPath, const char* fragmentPath)
{
    Shader* shader = new Shader();
    shader->name = name != nullptr ? name : "";
    shader->vertexPath = vertexPath != nullptr ? vertexPath : "";
    shader->fragmentPath = fragmentPath != nullptr ? fragmentPath : "";
    if (_Shader_ReadTexts(shader)) _Shader_Build(shader);
    // Listed even when it did not build, so that it can be found and reloaded later. The caller
    // gets a shader either way and asks Shader_IsGood whether it can draw.
    _Shader_FromFiles().push_back(shader);
    return shader;
}

Shader* Shader_FromText(const char* name, const char* vertexText, const char* fragmentText)
{
    Shader* shader = new Shader();
    shader->name = name != nullptr ? name : "";
    shader->vertexText = vertexText != nullptr ? vertexText : "";
    shader->fragmentText = fragmentText != nullptr ? fragmentText : "";
    // Not added to the list of shaders from files.
    _Shader_Build(shader);
    return shader;
}

bool Shader_Reload(Shader* shader)
{
    // A shader made from text has nothing of its own to read again, but building it still reads
    // its included files anew.
    if (shader->fragmentPath.empty()) return _Shader_Build(shader);
    return _Shader_ReadTexts(shader) && _Shader_Build(shader);
}

// Takes null. The getters below do not and need a real shader.
bool Shader_IsGood(const Shader* shader) { return shader != nullptr && shader->program != 0; }
const std::string& Shader_GetError(const Shader* shader) { return shader->error; }
const char* Shader_GetName(const Shader* shader) { return shader->name.c_str(); }

std::vector<std::string> Shader_GetFiles(const Shader* shader)
{
    std::vector<std::string> files;
    if (!shader->vertexPath.empty()) files.push_back(shader->vertexPath);
    if (!shader->fragmentPath.empty()) files.push_back(shader->fragmentPath);
    // The two stages may include the same file, or one stage may include it twice; it is returned
    // once.
    for (const std::string& included : shader->includedFiles)
        if (std::find(files.begin(), files.end(), included) == files.end()) files.push_back(included);
    return files;
}

// ---------------------------------------------------------------------------------------------
// Uniforms

// The shader's record of the uniform, made at the first set.
static UniformValue* _Shader_Uniform(Shader* shader, const char* name)
{
    for (UniformValue& uniform : shader->uniforms)
        if (uniform.name == name) return &uniform;
    UniformValue fresh;
    fresh.name = name;
    shader->uniforms.push_back(fresh);
    // The pointer is good until the next new uniform, which may move the whole list.
    return &shader->uniforms.back();
}

// Keeps the values; a value that changes while the shader draws ends the batch drawn with the old one.
template <typename T>
static void _Shader_Keep(Shader* shader, const char* name, UniformKind kind, const T* values, int count,
                         std::vector<T> UniformValue::*store)
{
    if (shader == nullptr || name == nullptr || values == nullptr || count < 0) return;
    UniformValue* uniform = _Shader_Uniform(shader, name);
    std::vector<T>& kept = uniform->*store;
    // The sizes are compared before std::equal, which would otherwise read past the end of values.
    bool same = uniform->kind == kind && kept.size() == static_cast<size_t>(count) && std::equal(kept.begin(), kept.end(), values);
    if (same) return;
    // Has to come before the values change: what is waiting to be drawn still needs the old ones.
    _Draw_UniformsChanging(shader);
    // Worked out while the old kind and size are still there. The location and the element count
    // depend on these two alone, so a plain change of value skips the lookup.
    bool relocate = uniform->kind != kind || kept.size() != static_cast<size_t>(count);
    uniform->kind = kind;
    kept.assign(values, values + count);
    if (relocate) _Shader_LocateUniform(shader, uniform);
}

// The two overloads choose the store by the argument's type; its value is not used.
static std::vector<float> UniformValue::*_Shader_StoreOf(float) { return &UniformValue::floats; }
static std::vector<int> UniformValue::*_Shader_StoreOf(int) { return &UniformValue::ints; }

// elements of the kind's size (a vec3 is three numbers).
template <typename T> static void _Shader_Set(Shader* shader, const char* name, UniformKind kind, const T* values, int elements)
{
    // Elements become numbers here: 4 elements of vec3 are 12 floats. A negative count stays
    // negative and is dropped by _Shader_Keep.
    _Shader_Keep(shader, name, kind, values, elements * _Shader_Kind(kind).components, _Shader_StoreOf(T()));
}

template <typename T> static void _Shader_SetOne(Shader* shader, const char* name, UniformKind kind, std::initializer_list<T> values)
{
    // The list must hold as many numbers as the kind has components, since that many are read.
    // They are copied before the call ends.
    _Shader_Set(shader, name, kind, values.begin(), 1);
}

void Shader_SetFloat(Shader* shader, const char* name, float value) { _Shader_SetOne(shader, name, UniformFloat, {value}); }
void Shader_SetVec2(Shader* shader, const char* name, float x, float y) { _Shader_SetOne(shader, name, UniformVec2, {x, y}); }
void Shader_SetVec3(Shader* shader, const char* name, float x, float y, float z) { _Shader_SetOne(shader, name, UniformVec3, {x, y, z}); }
void Shader_SetVec4(Shader* shader, const char* name, float x, float y, float z, float w)
{
    _Shader_SetOne(shader, name, UniformVec4, {x, y, z, w});
}
void Shader_SetInt(Shader* shader, const char* name, int value) { _Shader_SetOne(shader, name, UniformInt, {value}); }
void Shader_SetIVec2(Shader* shader, const char* name, int x, int y) { _Shader_SetOne(shader, name, UniformIVec2, {x, y}); }
void Shader_SetIVec3(Shader* shader, const char* name, int x, int y, int z) { _Shader_SetOne(shader, name, UniformIVec3, {x, y, z}); }
void Shader_SetIVec4(Shader* shader, const char* name, int x, int y, int z, int w)
{
    _Shader_SetOne(shader, name, UniformIVec4, {x, y, z, w});
}
void Shader_SetMat3(Shader* shader, const char* name, const float columnMajor[9])
{
    // Kept in column order and sent untransposed.
    _Shader_Set(shader, name, UniformMat3, columnMajor, 1);
}
void Shader_SetMat4(Shader* shader, const char* name, const float columnMajor[16])
{
    _Shader_Set(shader, name, UniformMat4, columnMajor, 1);
}
void Shader_SetFloats(Shader* shader, const char* name, const float* values, int count)
{
    _Shader_Set(shader, name, UniformFloat, values, count);
}
void Shader_SetVec2s(Shader* shader, const char* name, const float* values, int count)
{
    _Shader_Set(shader, name, UniformVec2, values, count);
}
void Shader_SetVec3s(Shader* shader, const char* name, const float* values, int count)
{
    // count is in vectors, not floats: a count of 4 reads 12 floats.
    _Shader_Set(shader, name, UniformVec3, values, count);
}
void Shader_SetVec4s(Shader* shader, const char* name, const float* values, int count)
{
    _Shader_Set(shader, name, UniformVec4, values, count);
}
void Shader_SetInts(Shader* shader, const char* name, const int* values, int count)
{
    _Shader_Set(shader, name, UniformInt, values, count);
}

void Shader_SetTexture(Shader* shader, const char* name, u32 texture)
{
    // What is kept is the texture's name. Its unit is chosen at each bind, so the order of sets
    // does not matter to the show.
    _Shader_SetOne(shader, name, UniformTexture, {static_cast<int>(texture)});
}
void Shader_SetCubeMap(Shader* shader, const char* name, u32 texture)
{
    _Shader_SetOne(shader, name, UniformCubeMap, {static_cast<int>(texture)});
}
void Shader_SetTexture3D(Shader* shader, const char* name, u32 texture)
{
    _Shader_SetOne(shader, name, UniformTexture3D, {static_cast<int>(texture)});
}

// ---------------------------------------------------------------------------------------------
// Drawing

bool _Shader_WantsEyeSpace(const Shader* shader) { return Shader_IsGood(shader) && shader->wantsEye; }

bool _Shader_WantsMatrices(const Shader* shader)
{
    // True when at least one of the three has a place in the program; a null or unbuilt shader
    // gives false.
    return Shader_IsGood(shader) && (shader->modelView >= 0 || shader->projection >= 0 || shader->normalMatrix >= 0);
}

// Sends one value to the program in use. The caller has made sure the location is not -1 and
// passes the next free texture unit, which moves on only for textures.
static void _Shader_SetUniform(const UniformValue& uniform, int* textureUnit)
{
    // One of these two may be null or stale; the kind decides which is read.
    const float* f = uniform.floats.data();
    const int* i = uniform.ints.data();
    GLint at = uniform.location;
    GLsizei n = uniform.elements;
    switch (uniform.kind) {
    case UniformFloat: glUniform1fv(at, n, f); break;
    case UniformVec2: glUniform2fv(at, n, f); break;
    case UniformVec3: glUniform3fv(at, n, f); break;
    case UniformVec4: glUniform4fv(at, n, f); break;
    case UniformInt: glUniform1iv(at, n, i); break;
    case UniformIVec2: glUniform2iv(at, n, i); break;
    case UniformIVec3: glUniform3iv(at, n, i); break;
    case UniformIVec4: glUniform4iv(at, n, i); break;
    case UniformMat3: glUniformMatrix3fv(at, n, GL_FALSE, f); break;
    case UniformMat4: glUniformMatrix4fv(at, n, GL_FALSE, f); break;
    case UniformTexture:
    case UniformCubeMap:
    case UniformTexture3D:
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(*textureUnit));
        glBindTexture(uniform.kind == UniformTexture ? GL_TEXTURE_2D : uniform.kind == UniformCubeMap ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_3D,
                      static_cast<GLuint>(i[0]));
        // Back to unit 0, so that a texture bound later by other code does not replace the one
        // just bound here.
        glActiveTexture(GL_TEXTURE0);
        // The sampler is given the unit, not the texture's name. The first texture gets 1, the
        // next 2.
        glUniform1i(at, (*textureUnit)++);
        break;
    }
}

bool _Shader_Bind(Shader* shader, const ShaderDrawContext& context)
{
    // Returns before touching GL, so the program in use stays as it was.
    if (!Shader_IsGood(shader)) return false;
    glUseProgram(shader->program);
    glUniform2f(shader->resolution, context.resolution[0], context.resolution[1]);
    double row = _SyncPlayer_GetSingleton()->currentRow; // 0 before a show sets its player up
    glUniform1f(shader->row, static_cast<float>(row));
    glUniform1f(shader->time, vrel_GetElapsedSeconds());
    // vrel_Texture reads unit 0, so the shader's own textures are numbered from 1.
    glUniform1i(shader->texture, 0);
    glUniform1f(shader->pointSize, context.pointSize);
    glUniformMatrix4fv(shader->modelView, 1, GL_FALSE, context.modelView);
    glUniformMatrix4fv(shader->projection, 1, GL_FALSE, context.projection);
    glUniformMatrix3fv(shader->normalMatrix, 1, GL_FALSE, context.normalMatrix);
    int textureUnit = 1;
    // A texture the program does not use is skipped here and takes up no unit.
    for (const UniformValue& uniform : shader->uniforms)
        if (uniform.location >= 0) _Shader_SetUniform(uniform, &textureUnit);
    // Done at the draw, so tracks that appear after the build are picked up without a reload.
    if (shader->trackListVersion != RunModes_TrackListVersion()) _Shader_FindTracks(shader);
    // Comes after the set values, so a track wins over a Shader_SetFloat on the same uniform.
    for (const TrackedUniform& tracked : shader->tracked) {
        const sync_track* track = *tracked.track;
        // A track that is missing or has no keys sends nothing, which leaves the set value in
        // force. The row is passed as a double; only the result is narrowed.
        if (track != nullptr && track->num_keys > 0) glUniform1f(tracked.location, static_cast<float>(sync_get_val(track, row)));
    }
    return true;
}
