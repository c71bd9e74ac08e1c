// The drawing layer: matrix stacks, a batch of clip-space vertices, and the default shader that draws
// it on OpenGL 3.3 core or WebGL 2 (the shader's text is one, behind a prefix for each).
#include "vrel/vrel-draw.h"
#include "vrel/vrel-shader.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#endif

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Matrices

struct Matrix {
    float m[16]; // column-major: m[column * 4 + row]
};

static const int STACK_DEPTH = 32;

struct MatrixStack {
    Matrix levels[STACK_DEPTH];
    int top = 0;
};

static Matrix _Matrix_Identity()
{
    Matrix identity = {};
    for (int i = 0; i < 4; ++i) identity.m[i * 5] = 1.0f;
    return identity;
}

static Matrix _Matrix_Multiply(const Matrix& a, const Matrix& b)
{
    Matrix product;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[column * 4 + k];
            product.m[column * 4 + row] = sum;
        }
    return product;
}

static void _Matrix_Transform(const Matrix& a, const float in[4], float out[4])
{
    for (int row = 0; row < 4; ++row)
        out[row] = a.m[row] * in[0] + a.m[4 + row] * in[1] + a.m[8 + row] * in[2] + a.m[12 + row] * in[3];
}

static Matrix _Matrix_FromColumns(const float values[16])
{
    Matrix matrix;
    memcpy(matrix.m, values, sizeof(matrix.m));
    return matrix;
}

// ---------------------------------------------------------------------------------------------
// The layer's state

struct Vertex {
    float position[4]; // clip space
    float colour[4];
    float texCoord[2];
    float normal[3];
};

enum PrimitiveClass { ClassPoints, ClassLines, ClassTriangles };

// A variant of the default shader and where its uniforms are.
struct DrawProgram {
    unsigned id = 0;
    int alphaThreshold = -1, pointSize = -1, texture = -1;
};

static const int VARIANT_COUNT = 8;

struct DrawLayer {
    MatrixStack stacks[2];
    DrawMatrixMode mode = DrawModelView;
    bool combinedValid = false;
    Matrix combined; // projection x modelview

    Vertex current = {{0, 0, 0, 1}, {1, 1, 1, 1}, {0, 0}, {0, 0, 1}};
    DrawPrimitive primitive = DrawTriangles;
    bool inPrimitive = false;
    std::vector<Vertex> primitiveVertices; // those of the open Draw_Begin

    DrawState state, drawnWith;
    bool stateApplied = false;
    PrimitiveClass batchClass = ClassTriangles;
    std::vector<Vertex> batch;

    DrawProgram programs[VARIANT_COUNT];
    unsigned vertexArray = 0, buffer = 0;
    bool ready = false; // Draw_Init succeeded
    int callsThisFrame = 0, callsLastFrame = 0;
};

static DrawLayer layer;

static MatrixStack& _Draw_Stack() { return layer.stacks[layer.mode]; }
static Matrix& _Draw_Top() { return _Draw_Stack().levels[_Draw_Stack().top]; }
static Matrix& _Draw_TopOf(DrawMatrixMode mode) { return layer.stacks[mode].levels[layer.stacks[mode].top]; }

static void _Draw_SetTop(const Matrix& matrix)
{
    _Draw_Top() = matrix;
    layer.combinedValid = false;
}

static const Matrix& _Draw_Combined()
{
    if (!layer.combinedValid) {
        const MatrixStack &modelView = layer.stacks[DrawModelView], &projection = layer.stacks[DrawProjection];
        layer.combined = _Matrix_Multiply(projection.levels[projection.top], modelView.levels[modelView.top]);
        layer.combinedValid = true;
    }
    return layer.combined;
}

// ---------------------------------------------------------------------------------------------
// Matrix calls

void Draw_MatrixMode(DrawMatrixMode mode) { layer.mode = mode; }
DrawMatrixMode Draw_GetMatrixMode() { return layer.mode; }
void Draw_LoadIdentity() { _Draw_SetTop(_Matrix_Identity()); }
void Draw_LoadMatrix(const float matrix[16]) { _Draw_SetTop(_Matrix_FromColumns(matrix)); }
void Draw_MultMatrix(const float matrix[16]) { _Draw_SetTop(_Matrix_Multiply(_Draw_Top(), _Matrix_FromColumns(matrix))); }

void Draw_PushMatrix()
{
    MatrixStack& stack = _Draw_Stack();
    if (stack.top + 1 >= STACK_DEPTH) {
        fprintf(stderr, "Draw_PushMatrix: the stack holds %d matrices; the push is ignored\n", STACK_DEPTH);
        return;
    }
    stack.levels[stack.top + 1] = stack.levels[stack.top];
    stack.top++;
}

void Draw_PopMatrix()
{
    MatrixStack& stack = _Draw_Stack();
    if (stack.top == 0) {
        fprintf(stderr, "Draw_PopMatrix: nothing was pushed; the pop is ignored\n");
        return;
    }
    stack.top--;
    layer.combinedValid = false;
}

void Draw_Translate(float x, float y, float z)
{
    Matrix translation = _Matrix_Identity();
    translation.m[12] = x, translation.m[13] = y, translation.m[14] = z;
    _Draw_SetTop(_Matrix_Multiply(_Draw_Top(), translation));
}

void Draw_Rotate(float degrees, float x, float y, float z)
{
    float length = sqrtf(x * x + y * y + z * z);
    if (length == 0.0f) return;
    x /= length, y /= length, z /= length;
    float radians = degrees * static_cast<float>(M_PI) / 180.0f, c = cosf(radians), s = sinf(radians), t = 1.0f - c;
    const float rotation[16] = {x * x * t + c,     y * x * t + z * s, z * x * t - y * s, 0,
                                x * y * t - z * s, y * y * t + c,     z * y * t + x * s, 0,
                                x * z * t + y * s, y * z * t - x * s, z * z * t + c,     0,
                                0,                 0,                 0,                 1};
    Draw_MultMatrix(rotation);
}

void Draw_Scale(float x, float y, float z)
{
    Matrix scale = _Matrix_Identity();
    scale.m[0] = x, scale.m[5] = y, scale.m[10] = z;
    _Draw_SetTop(_Matrix_Multiply(_Draw_Top(), scale));
}

void Draw_Perspective(float fovYDegrees, float aspect, float zNear, float zFar)
{
    float f = 1.0f / tanf(fovYDegrees * static_cast<float>(M_PI) / 360.0f);
    const float perspective[16] = {f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (zFar + zNear) / (zNear - zFar), -1,
                                   0, 0, 2.0f * zFar * zNear / (zNear - zFar), 0};
    Draw_MultMatrix(perspective);
}

void Draw_Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    const float ortho[16] = {2.0f / (right - left), 0, 0, 0, 0, 2.0f / (top - bottom), 0, 0, 0, 0, -2.0f / (zFar - zNear), 0,
                             -(right + left) / (right - left), -(top + bottom) / (top - bottom), -(zFar + zNear) / (zFar - zNear), 1};
    Draw_MultMatrix(ortho);
}

static vec3 _Vec_Normalised(vec3 v)
{
    float length = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? vec3{v.x / length, v.y / length, v.z / length} : v;
}

static vec3 _Vec_Cross(vec3 a, vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

void Draw_LookAt(vec3 eye, vec3 target, vec3 up)
{
    vec3 forward = _Vec_Normalised({target.x - eye.x, target.y - eye.y, target.z - eye.z});
    vec3 side = _Vec_Normalised(_Vec_Cross(forward, up));
    vec3 upward = _Vec_Cross(side, forward);
    const float view[16] = {side.x, upward.x, -forward.x, 0, side.y, upward.y, -forward.y, 0,
                            side.z, upward.z, -forward.z, 0, 0,      0,        0,          1};
    Draw_MultMatrix(view);
    Draw_Translate(-eye.x, -eye.y, -eye.z);
}

void Draw_GetMatrix(DrawMatrixMode mode, float out[16])
{
    const MatrixStack& stack = layer.stacks[mode];
    memcpy(out, stack.levels[stack.top].m, sizeof(float) * 16);
}

// ---------------------------------------------------------------------------------------------
// The default shader

// Built in one variant per use of texture, alpha test and shading, so that a fragment does only
// what its state asks (a discard that is never taken still costs a software renderer its early
// depth test).
static const char* const FRAGMENT_SHADER = R"(
in vec4 colour;
flat in vec4 flatColour;
in vec2 texCoord;
uniform sampler2D vrel_Texture;
uniform float vrel_AlphaThreshold; // fragments below it are not drawn
out vec4 fragmentColour;
void main()
{
#ifdef VREL_FLAT
    vec4 result = flatColour;
#else
    vec4 result = colour;
#endif
#ifdef VREL_TEXTURED
    result *= texture(vrel_Texture, texCoord);
#endif
#ifdef VREL_ALPHA_TEST
    if (result.a < vrel_AlphaThreshold) discard;
#endif
    fragmentColour = result;
}
)";

enum { VariantTextured = 1, VariantAlphaTest = 2, VariantFlat = 4 };

static std::string _Draw_VariantDefines(int variant)
{
    std::string defines;
    if (variant & VariantTextured) defines += "#define VREL_TEXTURED\n";
    if (variant & VariantAlphaTest) defines += "#define VREL_ALPHA_TEST\n";
    if (variant & VariantFlat) defines += "#define VREL_FLAT\n";
    return defines;
}

// The variant's program, linked with its uniforms found; false (told on stderr) if it failed.
static bool _Draw_LinkProgram(DrawProgram* program, int variant)
{
    std::string defines = _Draw_VariantDefines(variant), log;
    unsigned vertex = _Shader_Compile(GL_VERTEX_SHADER, "", _Shader_DefaultVertexText(), &log);
    unsigned fragment = vertex != 0 ? _Shader_Compile(GL_FRAGMENT_SHADER, defines.c_str(), FRAGMENT_SHADER, &log) : 0;
    unsigned id = fragment != 0 ? _Shader_Link(vertex, fragment, &log) : 0;
    if (vertex != 0) glDeleteShader(vertex);
    if (fragment != 0) glDeleteShader(fragment);
    if (id == 0) {
        fprintf(stderr, "the drawing layer's default shader does not build: %s\n", log.c_str());
        return false;
    }
    program->id = id;
    program->alphaThreshold = glGetUniformLocation(id, "vrel_AlphaThreshold");
    program->pointSize = glGetUniformLocation(id, "vrel_PointSize");
    program->texture = glGetUniformLocation(id, "vrel_Texture");
    return true;
}

static void _Draw_DescribeVertices()
{
    const GLsizei stride = sizeof(Vertex);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, colour)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, texCoord)));
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
    for (unsigned attribute = 0; attribute < 4; ++attribute) glEnableVertexAttribArray(attribute);
}

static void _Draw_DeletePrograms()
{
    for (DrawProgram& program : layer.programs) {
        if (program.id != 0) glDeleteProgram(program.id);
        program = DrawProgram();
    }
}

bool Draw_Init()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr) {
        fprintf(stderr, "Draw_Init: there is no OpenGL context to draw with\n");
        return false;
    }
    _Draw_DeletePrograms();
    // Every variant is made now: a shader that does not build is told at once, and no frame
    // waits for a compiler.
    for (int variant = 0; variant < VARIANT_COUNT; ++variant)
        if (!_Draw_LinkProgram(&layer.programs[variant], variant)) return false;
    glGenVertexArrays(1, &layer.vertexArray);
    glBindVertexArray(layer.vertexArray);
    glGenBuffers(1, &layer.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, layer.buffer);
    _Draw_DescribeVertices();
    for (MatrixStack& stack : layer.stacks) {
        stack.top = 0;
        stack.levels[0] = _Matrix_Identity();
    }
    layer.combinedValid = false;
    layer.stateApplied = false;
    layer.batch.clear();
    layer.ready = true;
    return true;
}

void Draw_Shutdown()
{
    layer.batch.clear();
    if (layer.buffer != 0) glDeleteBuffers(1, &layer.buffer);
    if (layer.vertexArray != 0) glDeleteVertexArrays(1, &layer.vertexArray);
    _Draw_DeletePrograms();
    layer.buffer = layer.vertexArray = 0;
    layer.ready = false;
}

// ---------------------------------------------------------------------------------------------
// Drawing the batch

static void _Draw_Switch(unsigned capability, bool on) { on ? glEnable(capability) : glDisable(capability); }

static int _Draw_Variant(const DrawState& state)
{
    return (state.texture != 0 ? VariantTextured : 0) | (state.alphaTest ? VariantAlphaTest : 0) |
           (state.shading == DrawFlat ? VariantFlat : 0);
}

// Sets GL as the batch needs it: all of it after raw GL may have changed it, else what changed.
static void _Draw_ApplyState()
{
    const DrawState &want = layer.state, &had = layer.drawnWith;
    bool all = !layer.stateApplied;
    if (all) {
        glBindVertexArray(layer.vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, layer.buffer);
        glActiveTexture(GL_TEXTURE0);
#ifndef __EMSCRIPTEN__
        glEnable(GL_PROGRAM_POINT_SIZE);
#endif
        glDepthFunc(GL_LEQUAL);
    }
    if (!_Shader_Bind(want.shader, want.pointSize)) {
        const DrawProgram& program = layer.programs[_Draw_Variant(want)];
        glUseProgram(program.id);
        glUniform1i(program.texture, 0);
        glUniform1f(program.alphaThreshold, want.alphaThreshold);
        glUniform1f(program.pointSize, want.pointSize);
    }
    if (all || want.texture != had.texture) glBindTexture(GL_TEXTURE_2D, want.texture);
    if (all || want.blend != had.blend) _Draw_Switch(GL_BLEND, want.blend);
    if (all || want.blendSource != had.blendSource || want.blendDestination != had.blendDestination)
        glBlendFunc(want.blendSource, want.blendDestination);
    if (all || want.depthTest != had.depthTest) _Draw_Switch(GL_DEPTH_TEST, want.depthTest);
    if (all || want.depthMask != had.depthMask) glDepthMask(want.depthMask ? GL_TRUE : GL_FALSE);
    layer.drawnWith = want;
    layer.stateApplied = true;
}

void Draw_Flush()
{
    if (layer.batch.empty() || !layer.ready) {
        layer.batch.clear();
        return;
    }
    _Draw_ApplyState();
    // A fresh store each time: the driver need not wait for the previous draw to finish with it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(layer.batch.size() * sizeof(Vertex)), layer.batch.data(), GL_STREAM_DRAW);
    static const GLenum MODES[] = {GL_POINTS, GL_LINES, GL_TRIANGLES};
    glDrawArrays(MODES[layer.batchClass], 0, static_cast<GLsizei>(layer.batch.size()));
    layer.callsThisFrame++;
    layer.batch.clear();
    // What follows may be the caller's own GL: the next draw sets everything again.
    layer.stateApplied = false;
}

void Draw_EndFrame()
{
    Draw_Flush();
    layer.callsLastFrame = layer.callsThisFrame;
    layer.callsThisFrame = 0;
}

int Draw_CallsThisFrame() { return layer.callsThisFrame; }
int Draw_CallsLastFrame() { return layer.callsLastFrame; }

int Draw_BatchedVertexCount() { return static_cast<int>(layer.batch.size()); }

void Draw_GetBatchedPosition(int vertex, float out[4])
{
    if (vertex < 0 || vertex >= Draw_BatchedVertexCount()) return;
    memcpy(out, layer.batch[static_cast<size_t>(vertex)].position, sizeof(float) * 4);
}

// ---------------------------------------------------------------------------------------------
// State calls

template <typename T> static void _Draw_Change(T DrawState::*field, T value)
{
    if (layer.state.*field == value) return;
    Draw_Flush();
    layer.state.*field = value;
}

const DrawState& Draw_GetState() { return layer.state; }

void Draw_BindTexture(u32 texture) { _Draw_Change(&DrawState::texture, texture); }
void Draw_SetBlend(bool enabled) { _Draw_Change(&DrawState::blend, enabled); }
void Draw_SetBlendFunc(unsigned source, unsigned destination)
{
    _Draw_Change(&DrawState::blendSource, source);
    _Draw_Change(&DrawState::blendDestination, destination);
}
void Draw_SetDepthTest(bool enabled) { _Draw_Change(&DrawState::depthTest, enabled); }
void Draw_SetDepthMask(bool write) { _Draw_Change(&DrawState::depthMask, write); }
void Draw_SetAlphaTest(bool enabled, float threshold)
{
    _Draw_Change(&DrawState::alphaTest, enabled);
    _Draw_Change(&DrawState::alphaThreshold, threshold);
}
void Draw_SetShading(DrawShading shading) { _Draw_Change(&DrawState::shading, shading); }
void Draw_SetPointSize(float pixels) { _Draw_Change(&DrawState::pointSize, pixels); }
void Draw_UseShader(Shader* shader) { _Draw_Change(&DrawState::shader, shader); }

// ---------------------------------------------------------------------------------------------
// Primitives into the batch

static PrimitiveClass _Draw_ClassOf(DrawPrimitive primitive)
{
    if (primitive == DrawPoints) return ClassPoints;
    if (primitive == DrawLines || primitive == DrawLineStrip || primitive == DrawLineLoop) return ClassLines;
    return ClassTriangles;
}

static void _Draw_Emit(const std::vector<Vertex>& vertices, size_t a) { layer.batch.push_back(vertices[a]); }

static void _Draw_EmitTriangle(const std::vector<Vertex>& v, size_t a, size_t b, size_t c)
{
    _Draw_Emit(v, a), _Draw_Emit(v, b), _Draw_Emit(v, c);
}

// The primitive's vertices as points, lines or triangles, each triangle ending with the vertex the
// fixed-function pipeline takes its flat colour from.
static void _Draw_Decompose(DrawPrimitive primitive, const std::vector<Vertex>& v)
{
    size_t n = v.size();
    switch (primitive) {
    case DrawPoints:
        for (size_t i = 0; i < n; ++i) _Draw_Emit(v, i);
        break;
    case DrawLines:
        for (size_t i = 0; i + 1 < n; i += 2) _Draw_Emit(v, i), _Draw_Emit(v, i + 1);
        break;
    case DrawLineStrip:
    case DrawLineLoop:
        for (size_t i = 0; i + 1 < n; ++i) _Draw_Emit(v, i), _Draw_Emit(v, i + 1);
        if (primitive == DrawLineLoop && n > 2) _Draw_Emit(v, n - 1), _Draw_Emit(v, 0);
        break;
    case DrawTriangles:
        for (size_t i = 0; i + 2 < n; i += 3) _Draw_EmitTriangle(v, i, i + 1, i + 2);
        break;
    case DrawTriangleStrip:
        for (size_t i = 0; i + 2 < n; ++i) i % 2 == 0 ? _Draw_EmitTriangle(v, i, i + 1, i + 2) : _Draw_EmitTriangle(v, i + 1, i, i + 2);
        break;
    case DrawTriangleFan:
        for (size_t i = 1; i + 1 < n; ++i) _Draw_EmitTriangle(v, 0, i, i + 1);
        break;
    case DrawQuads:
        for (size_t i = 0; i + 3 < n; i += 4) _Draw_EmitTriangle(v, i, i + 1, i + 3), _Draw_EmitTriangle(v, i + 1, i + 2, i + 3);
        break;
    }
}

static void _Draw_Record(DrawPrimitive primitive, const std::vector<Vertex>& vertices)
{
    PrimitiveClass kind = _Draw_ClassOf(primitive);
    if (kind != layer.batchClass) {
        Draw_Flush();
        layer.batchClass = kind;
    }
    _Draw_Decompose(primitive, vertices);
}

void Draw_Begin(DrawPrimitive primitive)
{
    layer.primitive = primitive;
    layer.inPrimitive = true;
    layer.primitiveVertices.clear();
}

void Draw_Color4f(float r, float g, float b, float a)
{
    float* colour = layer.current.colour;
    colour[0] = r, colour[1] = g, colour[2] = b, colour[3] = a;
}
void Draw_Color3f(float r, float g, float b) { Draw_Color4f(r, g, b, 1.0f); }
void Draw_GetColour(float out[4]) { memcpy(out, layer.current.colour, sizeof(float) * 4); }
void Draw_TexCoord2f(float s, float t) { layer.current.texCoord[0] = s, layer.current.texCoord[1] = t; }
void Draw_Normal3f(float x, float y, float z)
{
    float* normal = layer.current.normal;
    normal[0] = x, normal[1] = y, normal[2] = z;
}

// The current attributes with the position taken to clip space.
static Vertex _Draw_VertexAt(const float position[4])
{
    Vertex vertex = layer.current;
    _Matrix_Transform(_Draw_Combined(), position, vertex.position);
    return vertex;
}

void Draw_Vertex3f(float x, float y, float z)
{
    if (!layer.inPrimitive) return; // as GL: a vertex outside Draw_Begin/Draw_End draws nothing
    const float position[4] = {x, y, z, 1.0f};
    layer.primitiveVertices.push_back(_Draw_VertexAt(position));
}

void Draw_Vertex2f(float x, float y) { Draw_Vertex3f(x, y, 0.0f); }

void Draw_End()
{
    if (!layer.inPrimitive) return;
    layer.inPrimitive = false;
    _Draw_Record(layer.primitive, layer.primitiveVertices);
}

template <typename Index>
static void _Draw_Elements(DrawPrimitive primitive, const DrawArrays& arrays, const Index* indices, int count)
{
    if (arrays.positions == nullptr || indices == nullptr || count <= 0) return;
    Vertex saved = layer.current;
    int colourSize = arrays.colourComponents == 3 ? 3 : 4;
    std::vector<Vertex> vertices;
    vertices.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        size_t at = indices[i];
        if (arrays.colours) {
            memcpy(layer.current.colour, arrays.colours + at * colourSize, sizeof(float) * colourSize);
            if (colourSize == 3) layer.current.colour[3] = 1.0f;
        }
        if (arrays.texCoords) memcpy(layer.current.texCoord, arrays.texCoords + at * 2, sizeof(float) * 2);
        if (arrays.normals) memcpy(layer.current.normal, arrays.normals + at * 3, sizeof(float) * 3);
        const float position[4] = {arrays.positions[at * 3], arrays.positions[at * 3 + 1], arrays.positions[at * 3 + 2], 1.0f};
        vertices.push_back(_Draw_VertexAt(position));
    }
    layer.current = saved;
    _Draw_Record(primitive, vertices);
}

void Draw_FullScreenQuad()
{
    Matrix saved[2] = {_Draw_TopOf(DrawModelView), _Draw_TopOf(DrawProjection)};
    _Draw_TopOf(DrawModelView) = _Draw_TopOf(DrawProjection) = _Matrix_Identity();
    layer.combinedValid = false;
    Draw_Begin(DrawQuads);
    Draw_TexCoord2f(0, 0), Draw_Vertex2f(-1, -1);
    Draw_TexCoord2f(1, 0), Draw_Vertex2f(1, -1);
    Draw_TexCoord2f(1, 1), Draw_Vertex2f(1, 1);
    Draw_TexCoord2f(0, 1), Draw_Vertex2f(-1, 1);
    Draw_End();
    _Draw_TopOf(DrawModelView) = saved[0], _Draw_TopOf(DrawProjection) = saved[1];
    layer.combinedValid = false;
}

void Draw_Elements(DrawPrimitive primitive, const DrawArrays& arrays, const u32* indices, int count)
{
    _Draw_Elements(primitive, arrays, indices, count);
}

void Draw_Elements(DrawPrimitive primitive, const DrawArrays& arrays, const u16* indices, int count)
{
    _Draw_Elements(primitive, arrays, indices, count);
}
