// Shaders: compiling and linking with the platform's prefix, errors as FILE:LINE, uniforms kept by
// name and set at each draw, and tracks named after a shader's uniforms.
#include "vrel/vrel-shader.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#endif

#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

#include "modes/run-modes.h"
#include "vrel-platform.h"
#include "sync/track.h"
#include "sync/vrel-syncplayer.h"
#include "vrel/vrel-run.h"
#include "vrel/vrel-system.h"

#ifdef __EMSCRIPTEN__
static const char* const SHADER_PREFIX = "#version 300 es\nprecision highp float;\n";
#else
static const char* const SHADER_PREFIX = "#version 330 core\n";
#endif

static const char* const DEFAULT_VERTEX_SHADER = R"(
layout(location = 0) in vec4 vrel_Position; // clip space: the layer has applied its matrices
layout(location = 1) in vec4 vrel_Colour;
layout(location = 2) in vec2 vrel_TexCoord;
layout(location = 3) in vec3 vrel_Normal;
uniform float vrel_PointSize;
out vec4 colour;
flat out vec4 flatColour;
out vec2 texCoord;
out vec3 normal;
void main()
{
    gl_Position = vrel_Position;
    gl_PointSize = vrel_PointSize;
    colour = vrel_Colour;
    flatColour = vrel_Colour;
    texCoord = vrel_TexCoord;
    normal = vrel_Normal;
}
)";

enum UniformKind { UniformFloat, UniformVec2, UniformVec3, UniformVec4, UniformMat4, UniformTexture };

struct UniformValue {
    std::string name;
    UniformKind kind;
    float values[16];
    u32 texture;
    int location; // in the current program; -1 where it does not use it
};

struct TrackedUniform {
    int location;
    sync_track** track;
};

struct Shader {
    std::string name, vertexPath, fragmentPath; // paths "" for a shader made from text
    std::string vertexText, fragmentText;       // vertex "" for the default
    unsigned program = 0;
    std::string error;
    std::vector<UniformValue> uniforms;
    std::vector<TrackedUniform> tracked;
    int trackListVersion = -1;                  // the show's list of tracks the tracked uniforms were found in
    int resolution = -1, row = -1, time = -1, texture = -1, pointSize = -1;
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
    if (compiled) return shader;
    char driverLog[2048] = "";
    glGetShaderInfoLog(shader, sizeof(driverLog), nullptr, driverLog);
    *log = driverLog;
    glDeleteShader(shader);
    return 0;
}

unsigned _Shader_Link(unsigned vertex, unsigned fragment, std::string* log)
{
    unsigned program = glCreateProgram();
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

// The driver's first error as FILE:LINE: message. Mesa writes "0:12(5): error: ...", the browser's
// ANGLE "ERROR: 0:12: ..."; a log without a line number is kept whole after FILE.
static std::string _Shader_Located(const std::string& file, const std::string& log)
{
    static const std::regex located(R"((?:ERROR: )?\d+:(\d+)(?:\(\d+\))?: (?:error: )?([^\n]*))");
    std::smatch match;
    if (std::regex_search(log, match, located)) return file + ":" + match[1].str() + ": " + match[2].str();
    std::string firstLine = log.substr(0, log.find('\n'));
    return file + ": " + (firstLine.empty() ? "does not build" : firstLine);
}

static std::string _Shader_FileOf(const Shader* shader, bool vertex)
{
    const std::string& path = vertex ? shader->vertexPath : shader->fragmentPath;
    if (!path.empty()) return path;
    return shader->name + (vertex ? " (vertex shader)" : " (fragment shader)");
}

static bool _Shader_Fail(Shader* shader, const std::string& error)
{
    shader->error = error;
    fprintf(stderr, "%s%s\n", error.c_str(), shader->program != 0 ? " (the last good shader stays)" : "");
    return false;
}

// Found again whenever the show's tracks change: a table may bring a track for a uniform at any time.
static void _Shader_FindTracks(Shader* shader)
{
    shader->tracked.clear();
    shader->trackListVersion = RunModes_TrackListVersion();
    GLint count = 0;
    glGetProgramiv(shader->program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(shader->program, static_cast<GLuint>(i), sizeof(name), nullptr, &size, &type, name);
        if (type != GL_FLOAT) continue;
        const vrel_CompiledTrack* track = vrel_FindCompiledTrack((shader->name + ":" + name).c_str());
        if (track != nullptr) shader->tracked.push_back({glGetUniformLocation(shader->program, name), track->track});
    }
}

static void _Shader_Locate(Shader* shader)
{
    for (UniformValue& uniform : shader->uniforms) uniform.location = glGetUniformLocation(shader->program, uniform.name.c_str());
    shader->resolution = glGetUniformLocation(shader->program, "vrel_Resolution");
    shader->row = glGetUniformLocation(shader->program, "vrel_Row");
    shader->time = glGetUniformLocation(shader->program, "vrel_Time");
    shader->texture = glGetUniformLocation(shader->program, "vrel_Texture");
    shader->pointSize = glGetUniformLocation(shader->program, "vrel_PointSize");
    _Shader_FindTracks(shader);
}

// Builds the shader's texts into a new program; the old one stays unless the new one builds.
static bool _Shader_Build(Shader* shader)
{
    std::string log;
    const char* vertexText = shader->vertexText.empty() ? DEFAULT_VERTEX_SHADER : shader->vertexText.c_str();
    unsigned vertex = _Shader_Compile(GL_VERTEX_SHADER, "", vertexText, &log);
    if (vertex == 0) return _Shader_Fail(shader, _Shader_Located(_Shader_FileOf(shader, true), log));
    unsigned fragment = _Shader_Compile(GL_FRAGMENT_SHADER, "", shader->fragmentText.c_str(), &log);
    if (fragment == 0) {
        glDeleteShader(vertex);
        return _Shader_Fail(shader, _Shader_Located(_Shader_FileOf(shader, false), log));
    }
    unsigned program = _Shader_Link(vertex, fragment, &log);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    if (program == 0) return _Shader_Fail(shader, _Shader_Located(_Shader_FileOf(shader, false), log));
    if (shader->program != 0) glDeleteProgram(shader->program);
    shader->program = program;
    shader->error.clear();
    _Shader_Locate(shader);
    return true;
}

static bool _Shader_ReadFile(const std::string& path, std::string* text)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    *text = contents.str();
    return file.good() || file.eof();
}

static bool _Shader_ReadTexts(Shader* shader)
{
    std::string vertexText, fragmentText;
    if (!shader->vertexPath.empty() && !_Shader_ReadFile(shader->vertexPath, &vertexText))
        return _Shader_Fail(shader, shader->vertexPath + ": cannot be read" + Platform_MissingFileHint());
    if (!_Shader_ReadFile(shader->fragmentPath, &fragmentText))
        return _Shader_Fail(shader, shader->fragmentPath + ": cannot be read" + Platform_MissingFileHint());
    shader->vertexText = vertexText;
    shader->fragmentText = fragmentText;
    return true;
}

static std::vector<Shader*>& _Shader_FromFiles()
{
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
    _Shader_FromFiles().push_back(shader);
    return shader;
}

Shader* Shader_FromText(const char* name, const char* vertexText, const char* fragmentText)
{
    Shader* shader = new Shader();
    shader->name = name != nullptr ? name : "";
    shader->vertexText = vertexText != nullptr ? vertexText : "";
    shader->fragmentText = fragmentText != nullptr ? fragmentText : "";
    _Shader_Build(shader);
    return shader;
}

bool Shader_Reload(Shader* shader)
{
    if (shader->fragmentPath.empty()) return _Shader_Build(shader);
    return _Shader_ReadTexts(shader) && _Shader_Build(shader);
}

bool Shader_IsGood(const Shader* shader) { return shader != nullptr && shader->program != 0; }
const std::string& Shader_GetError(const Shader* shader) { return shader->error; }
const char* Shader_GetName(const Shader* shader) { return shader->name.c_str(); }

std::vector<std::string> Shader_GetFiles(const Shader* shader)
{
    std::vector<std::string> files;
    if (!shader->vertexPath.empty()) files.push_back(shader->vertexPath);
    if (!shader->fragmentPath.empty()) files.push_back(shader->fragmentPath);
    return files;
}

// ---------------------------------------------------------------------------------------------
// Uniforms

static UniformValue* _Shader_Uniform(Shader* shader, const char* name, UniformKind kind)
{
    for (UniformValue& uniform : shader->uniforms)
        if (uniform.name == name) {
            uniform.kind = kind;
            return &uniform;
        }
    UniformValue fresh = {name, kind, {}, 0, shader->program != 0 ? glGetUniformLocation(shader->program, name) : -1};
    shader->uniforms.push_back(fresh);
    return &shader->uniforms.back();
}

static void _Shader_SetValues(Shader* shader, const char* name, UniformKind kind, const float* values, int count)
{
    memcpy(_Shader_Uniform(shader, name, kind)->values, values, sizeof(float) * static_cast<size_t>(count));
}

void Shader_SetFloat(Shader* shader, const char* name, float value) { _Shader_SetValues(shader, name, UniformFloat, &value, 1); }

void Shader_SetVec2(Shader* shader, const char* name, float x, float y)
{
    const float values[] = {x, y};
    _Shader_SetValues(shader, name, UniformVec2, values, 2);
}

void Shader_SetVec3(Shader* shader, const char* name, float x, float y, float z)
{
    const float values[] = {x, y, z};
    _Shader_SetValues(shader, name, UniformVec3, values, 3);
}

void Shader_SetVec4(Shader* shader, const char* name, float x, float y, float z, float w)
{
    const float values[] = {x, y, z, w};
    _Shader_SetValues(shader, name, UniformVec4, values, 4);
}

void Shader_SetMat4(Shader* shader, const char* name, const float columnMajor[16])
{
    _Shader_SetValues(shader, name, UniformMat4, columnMajor, 16);
}

void Shader_SetTexture(Shader* shader, const char* name, u32 texture) { _Shader_Uniform(shader, name, UniformTexture)->texture = texture; }

// ---------------------------------------------------------------------------------------------
// Drawing

static void _Shader_SetUniform(const UniformValue& uniform, int* textureUnit)
{
    const float* v = uniform.values;
    switch (uniform.kind) {
    case UniformFloat: glUniform1f(uniform.location, v[0]); break;
    case UniformVec2: glUniform2f(uniform.location, v[0], v[1]); break;
    case UniformVec3: glUniform3f(uniform.location, v[0], v[1], v[2]); break;
    case UniformVec4: glUniform4f(uniform.location, v[0], v[1], v[2], v[3]); break;
    case UniformMat4: glUniformMatrix4fv(uniform.location, 1, GL_FALSE, v); break;
    case UniformTexture:
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(*textureUnit));
        glBindTexture(GL_TEXTURE_2D, uniform.texture);
        glActiveTexture(GL_TEXTURE0);
        glUniform1i(uniform.location, (*textureUnit)++);
        break;
    }
}

bool _Shader_Bind(Shader* shader, float pointSize)
{
    if (!Shader_IsGood(shader)) return false;
    glUseProgram(shader->program);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glUniform2f(shader->resolution, static_cast<float>(viewport[2]), static_cast<float>(viewport[3]));
    double row = _SyncPlayer_GetSingleton()->currentRow; // 0 before a show sets its player up
    glUniform1f(shader->row, static_cast<float>(row));
    glUniform1f(shader->time, vrel_GetElapsedSeconds());
    glUniform1i(shader->texture, 0);
    glUniform1f(shader->pointSize, pointSize);
    int textureUnit = 1;
    for (const UniformValue& uniform : shader->uniforms)
        if (uniform.location >= 0) _Shader_SetUniform(uniform, &textureUnit);
    if (shader->trackListVersion != RunModes_TrackListVersion()) _Shader_FindTracks(shader);
    for (const TrackedUniform& tracked : shader->tracked) {
        const sync_track* track = *tracked.track;
        if (track != nullptr && track->num_keys > 0) glUniform1f(tracked.location, static_cast<float>(sync_get_val(track, row)));
    }
    return true;
}
