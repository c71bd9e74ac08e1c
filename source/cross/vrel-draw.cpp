// The drawing layer: matrix stacks, a batch of clip-space vertices, and the default shader that draws
// it on OpenGL 3.3 core or WebGL 2 (the shader's text is one, behind a prefix for each).
#include "vrel/vrel-draw.h"
#include "vrel/vrel-shader.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#elif defined(_WIN32)
#include "windows/win-gl.h"
#else
// Must come before gl.h and glext.h are included: glext.h declares the prototypes of the newer
// entry points, such as glGenVertexArrays, only when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Matrices

struct Matrix {
    // Element (row 1, column 3), a translation's y, is m[3 * 4 + 1] = m[13]. GL reads the same
    // order, so matrices are sent to uniforms with transpose set to GL_FALSE.
    float m[16]; // column-major: m[column * 4 + row]
};

// Counts the bottom matrix too, so 31 pushes fit above it.
static const int STACK_DEPTH = 32;

// top is the index of the current matrix, from 0 to STACK_DEPTH - 1. There is always a current
// matrix, since a pop at 0 is refused.
struct MatrixStack {
    Matrix levels[STACK_DEPTH];
    int top = 0;
};

static Matrix _Matrix_Identity()
{
    Matrix identity = {};
    // The diagonal of a 4 x 4 matrix stands at m[0], m[5], m[10] and m[15], hence the step of 5.
    for (int i = 0; i < 4; ++i) identity.m[i * 5] = 1.0f;
    return identity;
}

// Returns a x b: a vector multiplied by the product meets b first, then a. The result is built in
// a local, so a caller may pass the current top and store the product back over it.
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

// out must not overlap in: each row reads all four inputs after earlier rows have already been
// written.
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
    // Already multiplied by projection x modelview when recorded, with the perspective division
    // left to GL. This is what lets primitives drawn under different matrices share one batch.
    float position[4]; // clip space
    float colour[4];
    float texCoord[2];
    float normal[3];
};

// Eye space, for shaders that ask for it: kept in a buffer of its own so that other draws do not
// upload it.
struct EyeVertex {
    // These three floats are the modelview product without its w, and the normal is of unit
    // length, or zero when it cannot be normalised.
    float position[3];
    float normal[3];
};

// A vertex as Draw_Vertex3f collects it. The eye half is computed only when the bound shader wants
// it, and otherwise is just a copy of the current attributes' default.
struct RecordedVertex {
    Vertex vertex;
    EyeVertex eye;
};

// The order matters: _Draw_Submit uses these values as indices into its table of GL modes.
enum PrimitiveClass { ClassPoints, ClassLines, ClassTriangles };

// A variant of the default shader, where its uniforms are and what was last sent to them.
struct DrawProgram {
    // 0 means not linked, which is how the mesh programs are recognised as needing their first
    // link.
    unsigned id = 0;
    // -1 is GL's location for a uniform the linked program does not have. glUniform calls ignore
    // it, so a variant that has no threshold or texture needs no special case.
    int alphaThreshold = -1, pointSize = -1, texture = -1;
    int modelView = -1, projection = -1, normalMatrix = -1; // the mesh programs', which apply the matrices themselves
    // What this program's own uniforms hold, since GL keeps uniform values per program. Starting
    // at -1 makes a first value of 0 or more count as a change and be sent.
    float sentThreshold = -1.0f, sentPointSize = -1.0f;
};

// One program for each combination of the three Variant bits: 2 x 2 x 2.
static const int VARIANT_COUNT = 8;
// 32768 vertices. At 13 floats, or 52 bytes, a Vertex, the first storage takes about 1.7 MB.
static const size_t FIRST_BUFFER_VERTICES = 1 << 15;

// The vertex buffers are filled as rings: each batch goes after the last, and a full ring is
// orphaned (given fresh storage) rather than reallocated at every draw.
struct VertexRing {
    unsigned vertices = 0, eye = 0; // buffer names
    // The eye buffer shares this capacity and the same vertex indices, because one glDrawArrays
    // call reads both buffers from the same first vertex.
    size_t capacity = 0;            // in vertices, of both buffers
    // Zero, or different from capacity, tells _Draw_Upload that the eye buffer must be given
    // storage before it is written.
    size_t eyeCapacity = 0;         // the eye buffer's storage, made when first needed
    // Index of the first free vertex. It returns to 0 only when the ring is orphaned.
    size_t used = 0;
};

// All that the Draw_ functions share. State calls and matrix calls edit the "next" values,
// primitives are decomposed into the batch, and the applied values record what GL was last told so
// that later submissions send only differences.
struct DrawLayer {
    // Indexed by DrawMatrixMode, so the enum's values must stay usable as indices of this array.
    MatrixStack stacks[2];
    DrawMatrixMode mode = DrawModelView;
    // Whether the two products below still match the stacks. Both are computed on demand, so a run
    // of translations and rotations costs nothing here until a vertex needs them.
    bool combinedValid = false, normalValid = false;
    Matrix combined;      // projection x modelview
    float normalMatrix[9]; // the modelview's inverse transpose, column-major 3 x 3
    // Lets a batch tell whether the matrices moved since it began without comparing 32 floats. It
    // also grows when a matrix is set to the value it already had, which at worst splits a batch
    // needlessly.
    unsigned matrixSerial = 0; // changes with every matrix change

    // Current attributes, copied into each vertex. The defaults are white, texture coordinate (0,
    // 0) and a normal along +z. Only colour, texture coordinate and normal are set by calls; the
    // position is filled in per vertex.
    RecordedVertex current = {{{0, 0, 0, 1}, {1, 1, 1, 1}, {0, 0}, {0, 0, 1}}, {{0, 0, 0}, {0, 0, 1}}};
    DrawPrimitive primitive = DrawTriangles;
    bool inPrimitive = false;
    // Reused between primitives so its memory is kept. _Draw_Elements gathers its vertices here
    // too, so it must not be called between Draw_Begin and Draw_End.
    std::vector<RecordedVertex> primitiveVertices; // those of the open Draw_Begin

    // Changing this never touches GL. It is compared with batchState when the next primitive is
    // recorded.
    DrawState state;           // what the next primitive is drawn with
    DrawState batchState;      // what the batch is drawn with
    PrimitiveClass batchClass = ClassTriangles;
    bool batchEye = false;     // the batch's shader reads eye space
    unsigned batchSerial = 0;  // the matrices it was recorded under, for a shader that reads them
    // Copies taken when the batch began, filled only for shaders that read matrices. The stacks
    // may have moved on by the time the batch is submitted.
    Matrix batchModelView, batchProjection;
    float batchNormalMatrix[9];
    std::vector<Vertex> batch;
    // Parallel to batch when batchEye is set: entry i belongs to vertex i. Otherwise it stays
    // empty.
    std::vector<EyeVertex> eyeBatch;

    // Meaningful only while stateApplied is true. Once the flag is cleared, the next
    // _Draw_ApplyState sends everything instead of trusting this copy.
    DrawState applied;         // what GL has, when stateApplied
    bool stateApplied = false;
    // Whether attributes 4 and 5 are enabled in the layer's vertex array. The flag follows that
    // object, so it is changed only while the object is bound.
    bool eyeEnabled = false;
    int viewport[4] = {0, 0, 1, 1};

    DrawProgram programs[VARIANT_COUNT];
    DrawProgram meshPrograms[VARIANT_COUNT]; // linked at their first use
    // A mesh draw replaces the program that the applied state implies. Without this flag a
    // following batch of the same variant would skip glUseProgram and be drawn by the mesh
    // program.
    bool meshProgramBound = false;           // the next batch binds its program again
    unsigned vertexArray = 0, samplers[7] = {0, 0, 0, 0, 0, 0, 0}; // none, then nearest and linear, each clamped, repeated, mirrored
    VertexRing ring;
    bool ready = false; // Draw_Init succeeded
    int callsThisFrame = 0, callsLastFrame = 0;
    size_t uploadedThisFrame = 0, uploadedLastFrame = 0; // bytes of vertices and instances sent
    std::vector<float> instanceData;                     // an instanced draw's matrices and colours, as sent
};

static DrawLayer layer;

// The stack that matrix calls edit. _Draw_TopOf names its stack instead, so drawing does not
// depend on which mode was left selected.
static MatrixStack& _Draw_Stack() { return layer.stacks[layer.mode]; }
static Matrix& _Draw_Top() { return _Draw_Stack().levels[_Draw_Stack().top]; }
static Matrix& _Draw_TopOf(DrawMatrixMode mode) { return layer.stacks[mode].levels[layer.stacks[mode].top]; }

// Must follow every change of a top matrix, including a pop. Without it, vertices would be
// transformed with the stale cached product.
static void _Draw_MatricesChanged()
{
    layer.combinedValid = layer.normalValid = false;
    layer.matrixSerial++;
}

static void _Draw_SetTop(const Matrix& matrix)
{
    _Draw_Top() = matrix;
    _Draw_MatricesChanged();
}

static const Matrix& _Draw_Combined()
{
    if (!layer.combinedValid) {
        // Projection on the left: a position goes to eye space first and then to clip space.
        layer.combined = _Matrix_Multiply(_Draw_TopOf(DrawProjection), _Draw_TopOf(DrawModelView));
        layer.combinedValid = true;
    }
    return layer.combined;
}

// The inverse transpose of the modelview's 3 x 3 part, by its cofactors.
static const float* _Draw_NormalMatrix()
{
    // The returned pointer is to the cached array in the layer, so its contents change when it is
    // next recomputed after a matrix change.
    if (layer.normalValid) return layer.normalMatrix;
    const float* m = _Draw_TopOf(DrawModelView).m;
    auto at = [m](int row, int column) { return m[column * 4 + row]; };
    float cofactor[3][3];
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            // Taking the next two rows and columns cyclically gives each cofactor its sign without
            // a separate factor. For row 0, column 1 it yields m12 * m20 - m10 * m22, which is
            // already the negated minor.
            int r0 = (row + 1) % 3, r1 = (row + 2) % 3, c0 = (column + 1) % 3, c1 = (column + 2) % 3;
            cofactor[row][column] = at(r0, c0) * at(r1, c1) - at(r0, c1) * at(r1, c0);
        }
    // Expansion along the first row, reusing its cofactors.
    float determinant = at(0, 0) * cofactor[0][0] + at(0, 1) * cofactor[0][1] + at(0, 2) * cofactor[0][2];
    // A modelview that flattens space has no inverse, so the normal matrix becomes all zeros
    // rather than infinities. For a uniform scale of 2 each diagonal cofactor is 4 and the
    // determinant 8, giving 0.5.
    float scale = determinant != 0.0f ? 1.0f / determinant : 0.0f;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) layer.normalMatrix[column * 3 + row] = cofactor[row][column] * scale;
    layer.normalValid = true;
    return layer.normalMatrix;
}

// ---------------------------------------------------------------------------------------------
// Matrix calls

void Draw_MatrixMode(DrawMatrixMode mode) { layer.mode = mode; }
// For code that changes the mode for a while and has to restore it.
DrawMatrixMode Draw_GetMatrixMode() { return layer.mode; }
// Loading replaces the top of the selected stack only; the levels saved below it are untouched.
void Draw_LoadIdentity() { _Draw_SetTop(_Matrix_Identity()); }
void Draw_LoadMatrix(const float matrix[16]) { _Draw_SetTop(_Matrix_FromColumns(matrix)); }
// The new matrix goes on the right, so the transform given last is the first to act on a vertex,
// as with OpenGL's own matrix calls.
void Draw_MultMatrix(const float matrix[16]) { _Draw_SetTop(_Matrix_Multiply(_Draw_Top(), _Matrix_FromColumns(matrix))); }

void Draw_PushMatrix()
{
    MatrixStack& stack = _Draw_Stack();
    // With top at 31 the next level would be index 32, past the array, so the push is refused
    // before anything is written.
    if (stack.top + 1 >= STACK_DEPTH) {
        fprintf(stderr, "Draw_PushMatrix: the stack holds %d matrices; the push is ignored\n", STACK_DEPTH);
        return;
    }
    // The new level starts as a copy of the old one. The current matrix is therefore unchanged and
    // the cached products stay valid, which is why no change is announced here.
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
    // Unlike a push, a pop usually brings back a different matrix, so the cached products must be
    // dropped.
    _Draw_MatricesChanged();
}

void Draw_Translate(float x, float y, float z)
{
    Matrix translation = _Matrix_Identity();
    // The last column of a column-major matrix holds the translation.
    translation.m[12] = x, translation.m[13] = y, translation.m[14] = z;
    _Draw_SetTop(_Matrix_Multiply(_Draw_Top(), translation));
}

void Draw_Rotate(float degrees, float x, float y, float z)
{
    float length = sqrtf(x * x + y * y + z * z);
    // A zero axis names no rotation. Leaving early also avoids dividing by zero below, and keeps
    // the current matrix as it was.
    if (length == 0.0f) return;
    x /= length, y /= length, z /= length;
    float radians = degrees * static_cast<float>(M_PI) / 180.0f, c = cosf(radians), s = sinf(radians), t = 1.0f - c;
    // The axis-angle matrix, written column by column. With 90 degrees about z, c = 0, s = 1 and t
    // = 1, so the first column is (0, 1, 0): the x axis turns onto y, counter-clockwise seen from
    // +z.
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
    // Dividing by 360 instead of 180 takes half the angle, as the cotangent needs. A field of view
    // of 90 degrees gives tan 45 = 1, so f = 1.
    float f = 1.0f / tanf(fovYDegrees * static_cast<float>(M_PI) / 360.0f);
    // The -1 puts -z into w, so what lies ahead has a positive w. With near 1 and far 3 the z
    // terms are -2 and -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1. The planes must
    // differ and near must be above 0.
    const float perspective[16] = {f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (zFar + zNear) / (zNear - zFar), -1,
                                   0, 0, 2.0f * zFar * zNear / (zNear - zFar), 0};
    Draw_MultMatrix(perspective);
}

void Draw_Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    // Maps each range onto -1 to 1. With left 0 and right 640, x becomes x * 2 / 640 - 1, so 0
    // gives -1 and 640 gives 1. An empty range on an axis would divide by zero.
    const float ortho[16] = {2.0f / (right - left), 0, 0, 0, 0, 2.0f / (top - bottom), 0, 0, 0, 0, -2.0f / (zFar - zNear), 0,
                             -(right + left) / (right - left), -(top + bottom) / (top - bottom), -(zFar + zNear) / (zFar - zNear), 1};
    Draw_MultMatrix(ortho);
}

static vec3 _Vec_Normalised(vec3 v)
{
    float length = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
    // A vector of length zero is returned unchanged, so there is no division by zero.
    return length > 0.0f ? vec3{v.x / length, v.y / length, v.z / length} : v;
}

static vec3 _Vec_Cross(vec3 a, vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

void Draw_LookAt(vec3 eye, vec3 target, vec3 up)
{
    vec3 forward = _Vec_Normalised({target.x - eye.x, target.y - eye.y, target.z - eye.z});
    // up must not be parallel to the line of sight: the cross product is then zero, and the view
    // would flatten everything.
    vec3 side = _Vec_Normalised(_Vec_Cross(forward, up));
    // Recomputed from two perpendicular unit vectors, so it is of unit length itself, and the
    // caller's up need be neither normalised nor square to the view.
    vec3 upward = _Vec_Cross(side, forward);
    // The rows are side, upward and -forward, so the target ends up along -z.
    const float view[16] = {side.x, upward.x, -forward.x, 0, side.y, upward.y, -forward.y, 0,
                            side.z, upward.z, -forward.z, 0, 0,      0,        0,          1};
    Draw_MultMatrix(view);
    // Multiplied on after the rotation, and so applied to points before it: the eye moves to the
    // origin first and the world then turns around it.
    Draw_Translate(-eye.x, -eye.y, -eye.z);
}

void Draw_GetMatrix(DrawMatrixMode mode, float out[16])
{
    // Reads the named stack whatever mode is selected, and copies the matrix out in column-major
    // order.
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

// Bits that combine into an index of the program arrays: textured and flat without an alpha test
// is 1 + 4 = 5.
enum { VariantTextured = 1, VariantAlphaTest = 2, VariantFlat = 4 };

// The text goes in front of the fragment shader only. The vertex shader writes both colour and
// flatColour, so one vertex text serves all variants.
static std::string _Draw_VariantDefines(int variant)
{
    std::string defines;
    if (variant & VariantTextured) defines += "#define VREL_TEXTURED\n";
    if (variant & VariantAlphaTest) defines += "#define VREL_ALPHA_TEST\n";
    if (variant & VariantFlat) defines += "#define VREL_FLAT\n";
    return defines;
}

// The variant's program, linked with its uniforms found; false (told on stderr) if it failed.
static bool _Draw_LinkProgram(DrawProgram* program, int variant, const char* vertexText = _Shader_DefaultVertexText())
{
    std::string defines = _Draw_VariantDefines(variant), log;
    unsigned vertex = _Shader_Compile(GL_VERTEX_SHADER, "", vertexText, &log);
    // A stage that failed is 0 and stops the ones after it, so the log ends with the first failure
    // and linking is attempted only with two good shaders.
    unsigned fragment = vertex != 0 ? _Shader_Compile(GL_FRAGMENT_SHADER, defines.c_str(), FRAGMENT_SHADER, &log) : 0;
    unsigned id = fragment != 0 ? _Shader_Link(vertex, fragment, &log) : 0;
    // The linked program keeps what it needs, so the shader objects can go whether or not linking
    // worked.
    if (vertex != 0) glDeleteShader(vertex);
    if (fragment != 0) glDeleteShader(fragment);
    if (id == 0) {
        fprintf(stderr, "the drawing layer's default shader does not build: %s\n", log.c_str());
        return false;
    }
    // Written only on success, so a failed link leaves the id as it was.
    program->id = id;
    program->alphaThreshold = glGetUniformLocation(id, "vrel_AlphaThreshold");
    program->pointSize = glGetUniformLocation(id, "vrel_PointSize");
    program->texture = glGetUniformLocation(id, "vrel_Texture");
    program->modelView = glGetUniformLocation(id, "vrel_ModelView");
    program->projection = glGetUniformLocation(id, "vrel_Projection");
    program->normalMatrix = glGetUniformLocation(id, "vrel_NormalMatrix");
    // glUniform calls act on the program in use, so it has to be bound first. It stays bound
    // afterwards, so callers must bind the program they want next.
    glUseProgram(id);
    glUniform1i(program->texture, 0);
    return true;
}

// Needs the layer's vertex array bound, since that object records the pointers. It refers to the
// buffers by name, so giving them new storage later needs no new description. The attribute
// numbers must agree with the vertex shader's locations.
static void _Draw_DescribeVertices()
{
    const GLsizei stride = sizeof(Vertex);
    glBindBuffer(GL_ARRAY_BUFFER, layer.ring.vertices);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, colour)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, texCoord)));
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
    for (unsigned attribute = 0; attribute < 4; ++attribute) glEnableVertexAttribArray(attribute);
    // The buffer may have no storage yet. That does no harm while attributes 4 and 5 stay
    // disabled.
    glBindBuffer(GL_ARRAY_BUFFER, layer.ring.eye);
    glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, sizeof(EyeVertex), reinterpret_cast<void*>(offsetof(EyeVertex, position)));
    glVertexAttribPointer(5, 3, GL_FLOAT, GL_FALSE, sizeof(EyeVertex), reinterpret_cast<void*>(offsetof(EyeVertex, normal)));
    layer.eyeEnabled = false; // 4 and 5 are read from the buffer only for shaders that ask
}

// Raw GL may have set the viewport since the layer last set it: it is read again where it matters. A
// read that fails (a lost context) leaves the last known one.
static void _Draw_ReadViewport()
{
    // Filled with the last known values first, because a failed glGetIntegerv leaves its output
    // untouched.
    GLint viewport[4] = {layer.viewport[0], layer.viewport[1], layer.viewport[2], layer.viewport[3]};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[2] > 0 && viewport[3] > 0) memcpy(layer.viewport, viewport, sizeof(layer.viewport));
}

static void _Draw_DeletePrograms()
{
    for (DrawProgram& program : layer.programs) {
        if (program.id != 0) glDeleteProgram(program.id);
        // Also forgets the sent uniform values. A new program starts with its own uniforms, so the
        // old record would wrongly suppress the first send.
        program = DrawProgram();
    }
}

// Samplers that override a texture's own filter and wrap (the post passes' choice).
static void _Draw_MakeSamplers()
{
    // Entry 0 is left as 0, which in GL means no sampler object.
    glGenSamplers(6, layer.samplers + 1);
    const GLint filters[] = {GL_NEAREST, GL_LINEAR}, wraps[] = {GL_CLAMP_TO_EDGE, GL_REPEAT, GL_MIRRORED_REPEAT};
    for (int i = 0; i < 6; ++i) {
        GLuint sampler = layer.samplers[1 + i];
        // i / 3 picks the filter and i % 3 the wrap: i = 4 is linear and repeated, stored in
        // samplers[5]. _Draw_Sampler must compute the same order.
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filters[i / 3]);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filters[i / 3]);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wraps[i % 3]);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wraps[i % 3]);
    }
}

static GLuint _Draw_Sampler(const DrawState& state)
{
    // Sampler 0 leaves the texture's own filter and wrap in force, so the state's wrap counts only
    // together with a chosen filter. The filter after DrawNearest with wrap 1 gives index 1 + 3 +
    // 1 = 5.
    return state.filter == DrawTextureOwnFilter ? 0 : layer.samplers[1 + (state.filter - DrawNearest) * 3 + state.wrap];
}

bool Draw_Init()
{
    // glGetString returns null without a current context, which makes it a cheap test before other
    // GL calls are made.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr) {
        fprintf(stderr, "Draw_Init: there is no OpenGL context to draw with\n");
        return false;
    }
    // Allows a repeated call: programs left from an earlier one are deleted before their slots are
    // filled again.
    _Draw_DeletePrograms();
    // Every variant is made now: a shader that does not build is told at once, and no frame
    // waits for a compiler.
    for (int variant = 0; variant < VARIANT_COUNT; ++variant)
        if (!_Draw_LinkProgram(&layer.programs[variant], variant)) return false;
    glGenVertexArrays(1, &layer.vertexArray);
    glBindVertexArray(layer.vertexArray);
    // Capacity 0 makes the first batch allocate the storage, so nothing is reserved before
    // something is drawn.
    layer.ring = VertexRing();
    glGenBuffers(1, &layer.ring.vertices);
    glGenBuffers(1, &layer.ring.eye);
    _Draw_DescribeVertices();
    glBindVertexArray(0);
    _Draw_MakeSamplers();
    layer.stateApplied = false;
    _Draw_ReadViewport(); // the context's own, the window's size
    for (MatrixStack& stack : layer.stacks) {
        // Both stacks return to a single identity matrix. The selected matrix mode and the draw
        // state are not reset.
        stack.top = 0;
        stack.levels[0] = _Matrix_Identity();
    }
    _Draw_MatricesChanged();
    layer.stateApplied = false;
    layer.batch.clear();
    layer.eyeBatch.clear();
    // Set last: until here a submission discards its batch, and after any early return above it
    // was not turned on by this call.
    layer.ready = true;
    return true;
}

// Needs the GL context still current, as it deletes GL objects. What is batched is dropped, not
// drawn. Names are set back to 0, so a second call deletes none of them twice.
void Draw_Shutdown()
{
    layer.batch.clear();
    layer.eyeBatch.clear();
    if (layer.ring.vertices != 0) glDeleteBuffers(1, &layer.ring.vertices);
    if (layer.ring.eye != 0) glDeleteBuffers(1, &layer.ring.eye);
    if (layer.vertexArray != 0) glDeleteVertexArrays(1, &layer.vertexArray);
    if (layer.samplers[1] != 0) glDeleteSamplers(6, layer.samplers + 1);
    _Draw_DeletePrograms();
    layer.ring = VertexRing();
    layer.vertexArray = 0;
    memset(layer.samplers, 0, sizeof(layer.samplers));
    layer.ready = false;
}

// ---------------------------------------------------------------------------------------------
// Drawing the batch

bool operator==(const DrawState& a, const DrawState& b)
{
    // Decides whether a primitive may join the batch. A field added to DrawState has to be
    // compared here too, or primitives that differ only in it would be drawn with the first one's
    // value. Floats are compared exactly, which is enough to detect a changed setting.
    return a.shader == b.shader && a.texture == b.texture && a.blend == b.blend && a.blendSource == b.blendSource &&
           a.blendDestination == b.blendDestination && a.depthTest == b.depthTest && a.depthMask == b.depthMask &&
           a.alphaTest == b.alphaTest && a.alphaThreshold == b.alphaThreshold && a.shading == b.shading &&
           a.pointSize == b.pointSize && a.filter == b.filter && a.wrap == b.wrap && a.blendEquation == b.blendEquation && a.cullFace == b.cullFace &&
           a.scissorTest == b.scissorTest && memcmp(a.scissor, b.scissor, sizeof(a.scissor)) == 0 &&
           memcmp(a.colourMask, b.colourMask, sizeof(a.colourMask)) == 0;
}

static void _Draw_Switch(unsigned capability, bool on) { on ? glEnable(capability) : glDisable(capability); }

static int _Draw_Variant(const DrawState& state)
{
    // Texture 0 means untextured and selects a shader that does not sample at all.
    return (state.texture != 0 ? VariantTextured : 0) | (state.alphaTest ? VariantAlphaTest : 0) |
           (state.shading == DrawFlat ? VariantFlat : 0);
}

static void _Draw_UseDefaultProgram(const DrawState& want, bool all)
{
    DrawProgram& program = layer.programs[_Draw_Variant(want)];
    // The program can be left alone only if the last submission used this same variant and nothing
    // took its place since. A show's shader or a mesh program would have, even where the variant
    // bits are equal. layer.applied still describes the previous submission here.
    if (all || _Draw_Variant(want) != _Draw_Variant(layer.applied) || Shader_IsGood(layer.applied.shader) || layer.meshProgramBound)
        glUseProgram(program.id);
    layer.meshProgramBound = false;
    // Compared per program, because each variant keeps its own uniform values. The assignment
    // inside the call records what is sent.
    if (program.sentThreshold != want.alphaThreshold) glUniform1f(program.alphaThreshold, program.sentThreshold = want.alphaThreshold);
    if (program.sentPointSize != want.pointSize) glUniform1f(program.pointSize, program.sentPointSize = want.pointSize);
}

static void _Draw_UseProgram(const DrawState& want, bool all)
{
    // The shader's resolution is the viewport's size in pixels, so inside a smaller viewport it is
    // that one's size and not the window's.
    const float resolution[2] = {static_cast<float>(layer.viewport[2]), static_cast<float>(layer.viewport[3])};
    ShaderDrawContext context = {want.pointSize, {resolution[0], resolution[1]}, layer.batchModelView.m, layer.batchProjection.m,
                                 layer.batchNormalMatrix};
    // The default program is the fallback whenever the state's shader does not bind, so a batch
    // still has a program to be drawn with.
    if (!_Shader_Bind(want.shader, context)) _Draw_UseDefaultProgram(want, all);
}

// Sets GL as the batch needs it: all of it after raw GL may have changed it, else what changed.
static void _Draw_ApplyState()
{
    // had refers to layer.applied itself, not a copy, so that record may be overwritten only after
    // all the comparisons below.
    const DrawState &want = layer.batchState, &had = layer.applied;
    bool all = !layer.stateApplied;
    if (all) {
        // The viewport is not part of DrawState. It is read before the program is chosen, because
        // a shader may be given its size.
        _Draw_ReadViewport();
        glActiveTexture(GL_TEXTURE0);
#ifndef __EMSCRIPTEN__
        // Desktop GL takes gl_PointSize from the shader only when this is enabled. WebGL always
        // does and has no such switch.
        glEnable(GL_PROGRAM_POINT_SIZE);
#endif
        // Less-or-equal lets a later pass at exactly the same depth draw over an earlier one. This
        // and the two settings after it are the layer's fixed choices, sent only when everything
        // is restated.
        glDepthFunc(GL_LEQUAL);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
    }
    _Draw_UseProgram(want, all);
    if (all || want.texture != had.texture) glBindTexture(GL_TEXTURE_2D, want.texture);
    if (all || want.filter != had.filter || want.wrap != had.wrap) glBindSampler(0, _Draw_Sampler(want));
    if (all || want.blend != had.blend) _Draw_Switch(GL_BLEND, want.blend);
    if (all || want.blendSource != had.blendSource || want.blendDestination != had.blendDestination)
        glBlendFunc(want.blendSource, want.blendDestination);
    if (all || want.blendEquation != had.blendEquation) glBlendEquation(want.blendEquation);
    if (all || want.depthTest != had.depthTest) _Draw_Switch(GL_DEPTH_TEST, want.depthTest);
    if (all || want.depthMask != had.depthMask) glDepthMask(want.depthMask ? GL_TRUE : GL_FALSE);
    if (all || want.cullFace != had.cullFace) _Draw_Switch(GL_CULL_FACE, want.cullFace);
    if (all || want.scissorTest != had.scissorTest) _Draw_Switch(GL_SCISSOR_TEST, want.scissorTest);
    if (want.scissorTest && (all || memcmp(want.scissor, had.scissor, sizeof(want.scissor)) != 0))
        glScissor(want.scissor[0], want.scissor[1], want.scissor[2], want.scissor[3]);
    if (all || memcmp(want.colourMask, had.colourMask, sizeof(want.colourMask)) != 0)
        glColorMask(want.colourMask[0], want.colourMask[1], want.colourMask[2], want.colourMask[3]);
    // Recorded last, and as a whole, so the next call compares with what this batch used.
    layer.applied = want;
    layer.stateApplied = true;
}

// Room for count vertices in the ring; the first one's index.
static size_t _Draw_RingPlace(size_t count)
{
    VertexRing& ring = layer.ring;
    if (ring.used + count > ring.capacity) {
        // Grows only when the batch would not fit even an empty ring. From 32768, a batch of
        // 100000 gives max(100000, 65536) = 100000; a first batch of 6 gives 32768.
        if (count > ring.capacity) ring.capacity = std::max(std::max(count, ring.capacity * 2), FIRST_BUFFER_VERTICES);
        glBindBuffer(GL_ARRAY_BUFFER, ring.vertices);
        // A null pointer asks for fresh storage. Draws already issued keep reading the old
        // contents, so the CPU does not wait for the GPU before writing from the start again.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ring.capacity * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
        ring.eyeCapacity = 0; // orphaned with it, remade when next needed
        ring.used = 0;
    }
    size_t first = ring.used;
    ring.used += count;
    return first;
}

// Needs the layer's vertex array bound, as it may switch attributes 4 and 5 on or off, and first
// must come from _Draw_RingPlace for this same batch.
static void _Draw_Upload(size_t first)
{
    VertexRing& ring = layer.ring;
    glBindBuffer(GL_ARRAY_BUFFER, ring.vertices);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * sizeof(Vertex)),
                    static_cast<GLsizeiptr>(layer.batch.size() * sizeof(Vertex)), layer.batch.data());
    layer.uploadedThisFrame += layer.batch.size() * sizeof(Vertex) + (layer.batchEye ? layer.eyeBatch.size() * sizeof(EyeVertex) : 0);
    if (layer.batchEye) {
        glBindBuffer(GL_ARRAY_BUFFER, ring.eye);
        // Catches both the first use and a ring orphaned or grown since, as both leave the two
        // capacities different.
        if (ring.eyeCapacity != ring.capacity) {
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ring.capacity * sizeof(EyeVertex)), nullptr, GL_STREAM_DRAW);
            ring.eyeCapacity = ring.capacity;
        }
        // Written at the same vertex index as the main buffer. Batches without eye data leave
        // unused gaps here, which keeps the two buffers in step.
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * sizeof(EyeVertex)),
                        static_cast<GLsizeiptr>(layer.eyeBatch.size() * sizeof(EyeVertex)), layer.eyeBatch.data());
    }
    if (layer.batchEye != layer.eyeEnabled) {
        for (unsigned attribute = 4; attribute < 6; ++attribute)
            layer.batchEye ? glEnableVertexAttribArray(attribute) : glDisableVertexAttribArray(attribute);
        layer.eyeEnabled = layer.batchEye;
    }
}

// Draws the batch with its state; what GL was given stays known, for the next batch to send only
// what changed.
static void _Draw_Submit()
{
    // Before Draw_Init, or after Draw_Shutdown, the vertices are thrown away so the batch cannot
    // grow without end.
    if (layer.batch.empty() || !layer.ready) {
        layer.batch.clear();
        layer.eyeBatch.clear();
        return;
    }
    _Draw_ApplyState();
    // Bound before the upload, which may change attribute switches that live in this object.
    glBindVertexArray(layer.vertexArray);
    size_t first = _Draw_RingPlace(layer.batch.size());
    _Draw_Upload(first);
    static const GLenum MODES[] = {GL_POINTS, GL_LINES, GL_TRIANGLES};
    // Starts at the ring position just filled, so earlier batches in the same buffer are not drawn
    // again.
    glDrawArrays(MODES[layer.batchClass], static_cast<GLint>(first), static_cast<GLsizei>(layer.batch.size()));
    // No vertex array stays bound: a show's own glVertexAttribPointer cannot redirect the layer's.
    glBindVertexArray(0);
    layer.callsThisFrame++;
    // clear keeps the vectors' memory, so later batches of similar size do not allocate.
    layer.batch.clear();
    layer.eyeBatch.clear();
}

// The call to make before using GL directly. _Draw_Submit alone would leave the layer believing GL
// still has its state. The flag is cleared even when there was nothing to draw.
void Draw_Flush()
{
    _Draw_Submit();
    // What follows may be the caller's own GL: the next draw sets everything again.
    layer.stateApplied = false;
}

// For code that changed a GL binding without affecting what is batched: nothing is drawn, but the
// next submission sends its whole state.
void _Draw_Restate() { layer.stateApplied = false; }

// A uniform change must not reach vertices recorded before it, so a batch waiting on this shader
// is drawn first. Batches using another shader are left to grow.
void _Draw_UniformsChanging(const Shader* shader)
{
    if (!layer.batch.empty() && layer.batchState.shader == shader) _Draw_Submit();
}

void Draw_EndFrame()
{
    // Flushed before the counters roll over, so the frame's last batch is counted in the frame it
    // belongs to.
    Draw_Flush();
    layer.callsLastFrame = layer.callsThisFrame;
    layer.callsThisFrame = 0;
    layer.uploadedLastFrame = layer.uploadedThisFrame;
    layer.uploadedThisFrame = 0;
}

int Draw_CallsThisFrame() { return layer.callsThisFrame; }
int Draw_CallsLastFrame() { return layer.callsLastFrame; }
size_t Draw_UploadedLastFrame() { return layer.uploadedLastFrame; }

// ---------------------------------------------------------------------------------------------
// Meshes kept on the GPU: their vertices in buffers of their own, the matrices applied by the mesh
// programs (the default fragment shader's variants behind a vertex shader of their own), so a draw
// uploads nothing but, for instances, their matrices and colours.

static const char* const MESH_VERTEX_SHADER = R"(
layout(location = 0) in vec3 vrel_MeshPosition; // object space
layout(location = 1) in vec4 vrel_Colour;
layout(location = 2) in vec2 vrel_TexCoord;
layout(location = 3) in vec3 vrel_Normal;
layout(location = 6) in vec4 vrel_InstanceColumn0; // an instance's matrix, column by column
layout(location = 7) in vec4 vrel_InstanceColumn1;
layout(location = 8) in vec4 vrel_InstanceColumn2;
layout(location = 9) in vec4 vrel_InstanceColumn3;
layout(location = 10) in vec4 vrel_InstanceColour;
uniform mat4 vrel_ModelView;
uniform mat4 vrel_Projection;
uniform mat3 vrel_NormalMatrix;
uniform float vrel_PointSize;
out vec4 colour;
flat out vec4 flatColour;
out vec2 texCoord;
out vec3 normal;
out vec3 eyePosition;
out vec3 eyeNormal;
void main()
{
    mat4 instance = mat4(vrel_InstanceColumn0, vrel_InstanceColumn1, vrel_InstanceColumn2, vrel_InstanceColumn3);
    vec4 eye = vrel_ModelView * (instance * vec4(vrel_MeshPosition, 1.0));
    gl_Position = vrel_Projection * eye;
    gl_PointSize = vrel_PointSize;
    colour = vrel_Colour * vrel_InstanceColour;
    flatColour = colour;
    texCoord = vrel_TexCoord;
    normal = vrel_Normal;
    eyePosition = eye.xyz;
    eyeNormal = normalize(vrel_NormalMatrix * (mat3(instance) * vrel_Normal));
}
)";

// The first four values double as attribute locations 0 to 3 in the mesh vertex shader, so their
// order is tied to it. The last entry is the count.
enum MeshBuffer { MeshPositions, MeshColours, MeshTexCoords, MeshNormals, MeshIndices, MeshInstances, MESH_BUFFERS };
// 20 floats make 80 bytes an instance: the matrix in floats 0 to 15, the colour in 16 to 19, over
// attributes 6 to 10.
static const unsigned FIRST_INSTANCE_ATTRIBUTE = 6, INSTANCE_FLOATS = 20; // a matrix and a colour

struct DrawMesh {
    unsigned vertexArray = 0;
    unsigned buffers[MESH_BUFFERS] = {};
    int indexCount = 0;
    // Which optional arrays the mesh came with. For the others, the current attribute at the time
    // of each draw is used.
    bool colours = false, texCoords = false, normals = false;
};

// For an index buffer the mesh's vertex array must be bound, as GL records the element buffer
// binding in it.
static unsigned _Draw_MeshBuffer(GLenum kind, const void* data, size_t bytes)
{
    unsigned buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(kind, buffer);
    glBufferData(kind, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
    return buffer;
}

static void _Draw_MeshAttribute(DrawMesh* mesh, MeshBuffer which, const float* values, int components, int vertexCount)
{
    // Without an array the attribute stays disabled, so GL takes its constant value, which
    // _Draw_MeshDefaults sets.
    if (values == nullptr) return;
    mesh->buffers[which] = _Draw_MeshBuffer(GL_ARRAY_BUFFER, values, sizeof(float) * components * static_cast<size_t>(vertexCount));
    // Stride 0 means tightly packed values. Where a colour has three components, GL supplies 1 for
    // the missing alpha.
    glVertexAttribPointer(which, components, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(which);
}

// The instances' buffer: a matrix (four columns) and a colour each, read once an instance.
static void _Draw_DescribeInstances(DrawMesh* mesh)
{
    glGenBuffers(1, &mesh->buffers[MeshInstances]);
    glBindBuffer(GL_ARRAY_BUFFER, mesh->buffers[MeshInstances]);
    const GLsizei stride = sizeof(float) * INSTANCE_FLOATS;
    for (unsigned i = 0; i < 5; ++i) {
        // i = 0 to 3 are the matrix columns at bytes 0, 16, 32 and 48; i = 4 is the colour at byte
        // 64. The attributes are not enabled here, because that depends on whether a draw is
        // instanced.
        glVertexAttribPointer(FIRST_INSTANCE_ATTRIBUTE + i, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(sizeof(float) * 4 * i));
        glVertexAttribDivisor(FIRST_INSTANCE_ATTRIBUTE + i, 1);
    }
}

DrawMesh* Draw_CreateMesh(const DrawArrays& arrays, int vertexCount, const u16* indices, int indexCount)
{
    if (!layer.ready || arrays.positions == nullptr || indices == nullptr || vertexCount <= 0 || indexCount <= 0) return nullptr;
    // GL would read past the vertex buffers for an index out of range, so the whole list is
    // checked before any object is made. The cost falls on creation, not on each draw.
    for (int i = 0; i < indexCount; ++i) {
        if (indices[i] < vertexCount) continue;
        fprintf(stderr, "Draw_CreateMesh: index %d is %d, past the %d vertices: the mesh is not uploaded\n", i, indices[i], vertexCount);
        return nullptr;
    }
    Draw_Flush();
    // The caller gets the mesh to keep and gives it back to Draw_DeleteMesh. The arrays have been
    // copied to GL buffers by the return, so they need not outlive this call.
    DrawMesh* mesh = new DrawMesh();
    glGenVertexArrays(1, &mesh->vertexArray);
    glBindVertexArray(mesh->vertexArray);
    _Draw_MeshAttribute(mesh, MeshPositions, arrays.positions, 3, vertexCount);
    _Draw_MeshAttribute(mesh, MeshColours, arrays.colours, arrays.colourComponents == 3 ? 3 : 4, vertexCount);
    _Draw_MeshAttribute(mesh, MeshTexCoords, arrays.texCoords, 2, vertexCount);
    _Draw_MeshAttribute(mesh, MeshNormals, arrays.normals, 3, vertexCount);
    mesh->colours = arrays.colours != nullptr, mesh->texCoords = arrays.texCoords != nullptr, mesh->normals = arrays.normals != nullptr;
    mesh->buffers[MeshIndices] = _Draw_MeshBuffer(GL_ELEMENT_ARRAY_BUFFER, indices, sizeof(u16) * static_cast<size_t>(indexCount));
    mesh->indexCount = indexCount;
    _Draw_DescribeInstances(mesh);
    // The vertex array is unbound while the index buffer is still bound, so it keeps that binding
    // for later draws.
    glBindVertexArray(0);
    return mesh;
}

void Draw_DeleteMesh(DrawMesh* mesh)
{
    if (mesh == nullptr) return;
    Draw_Flush();
    // Slots that were never filled are 0, since colours, texture coordinates and normals are
    // optional.
    for (unsigned buffer : mesh->buffers)
        if (buffer != 0) glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &mesh->vertexArray);
    delete mesh;
}

// The mesh program of the state's variant, with the current matrices.
static void _Draw_UseMeshProgram()
{
    // Takes the variant from the state but not its shader: meshes are drawn by these programs
    // whatever shader is set.
    int variant = _Draw_Variant(layer.state);
    DrawProgram& program = layer.meshPrograms[variant];
    // Linked on demand, so the first mesh drawn with a given variant waits for the compiler, while
    // later ones find the id set.
    if (program.id == 0) _Draw_LinkProgram(&program, variant, MESH_VERTEX_SHADER);
    glUseProgram(program.id);
    layer.meshProgramBound = true;
    glUniform1f(program.alphaThreshold, layer.state.alphaThreshold);
    glUniform1f(program.pointSize, layer.state.pointSize);
    program.sentThreshold = program.sentPointSize = -1.0f; // sent here, not by the batch's bookkeeping
    // Sent at every mesh draw. The vertices stay in object space on the GPU, so it is here that
    // the current matrices take effect.
    glUniformMatrix4fv(program.modelView, 1, GL_FALSE, _Draw_TopOf(DrawModelView).m);
    glUniformMatrix4fv(program.projection, 1, GL_FALSE, _Draw_TopOf(DrawProjection).m);
    glUniformMatrix3fv(program.normalMatrix, 1, GL_FALSE, _Draw_NormalMatrix());
}

// What the mesh lacks comes from the current attributes; without instances, one at the identity in white.
static void _Draw_MeshDefaults(const DrawMesh* mesh, bool instanced)
{
    const Vertex& current = layer.current.vertex;
    // Constant attribute values belong to the context and not to the vertex array, so they are set
    // again for each draw.
    if (!mesh->colours) glVertexAttrib4fv(MeshColours, current.colour);
    if (!mesh->texCoords) glVertexAttrib2fv(MeshTexCoords, current.texCoord);
    if (!mesh->normals) glVertexAttrib3fv(MeshNormals, current.normal);
    for (unsigned i = 0; i < 5; ++i) {
        unsigned attribute = FIRST_INSTANCE_ATTRIBUTE + i;
        // The switch is kept in the mesh's vertex array, so both cases must set it: the same mesh
        // may be drawn alone after having been drawn instanced.
        instanced ? glEnableVertexAttribArray(attribute) : glDisableVertexAttribArray(attribute);
        if (instanced) continue;
        float column[4] = {0, 0, 0, 0};
        // Attributes 6 to 9 become the columns of the identity, for example (0, 0, 1, 0) for i =
        // 2, and attribute 10 becomes white, so both products in the shader change nothing.
        if (i < 4) column[i] = 1.0f;
        else column[0] = column[1] = column[2] = column[3] = 1.0f;
        glVertexAttrib4fv(attribute, column);
    }
}

static void _Draw_MeshCall(const DrawMesh* mesh, const float* matrices, const float* colours, int instances)
{
    // Between Draw_Begin and Draw_End the call is ignored, so a mesh cannot break into an open
    // primitive.
    if (mesh == nullptr || !layer.ready || layer.inPrimitive) return;
    _Draw_Submit(); // what is batched is drawn first
    // The batch is empty now, so its state can be borrowed to hand the current one to
    // _Draw_ApplyState. The program that call binds is then replaced by the mesh program.
    layer.batchState = layer.state;
    _Draw_ApplyState();
    _Draw_UseMeshProgram();
    glBindVertexArray(mesh->vertexArray);
    bool instanced = matrices != nullptr;
    if (instanced) {
        std::vector<float>& data = layer.instanceData;
        data.resize(static_cast<size_t>(instances) * INSTANCE_FLOATS);
        for (int i = 0; i < instances; ++i) {
            // matrices holds 16 floats an instance and colours 4, interleaved here into one block.
            // Instance 2 takes floats 40 to 55 for its matrix and 56 to 59 for its colour.
            memcpy(&data[i * INSTANCE_FLOATS], matrices + i * 16, sizeof(float) * 16);
            const float white[4] = {1, 1, 1, 1};
            memcpy(&data[i * INSTANCE_FLOATS + 16], colours != nullptr ? colours + i * 4 : white, sizeof(float) * 4);
        }
        glBindBuffer(GL_ARRAY_BUFFER, mesh->buffers[MeshInstances]);
        // The storage is given anew at each draw, so one mesh can be drawn several times a frame
        // with different instances without waiting for earlier draws.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
        layer.uploadedThisFrame += data.size() * sizeof(float);
    }
    _Draw_MeshDefaults(mesh, instanced);
    // The indices come from the buffer recorded in the vertex array, so the null pointer is an
    // offset of 0. The type has to match the u16 values uploaded.
    if (instanced) glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_SHORT, nullptr, instances);
    else glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_SHORT, nullptr);
    glBindVertexArray(0);
    layer.callsThisFrame++;
}

// Null matrices select the plain draw, in which the instance count is not used.
void Draw_Mesh(const DrawMesh* mesh) { _Draw_MeshCall(mesh, nullptr, nullptr, 1); }

void Draw_MeshInstanced(const DrawMesh* mesh, const float* matrices, const float* colours, int count)
{
    if (matrices != nullptr && count > 0) _Draw_MeshCall(mesh, matrices, colours, count);
}

// Counts vertices after decomposition: one quad is 6, and a strip of 5 is 9. A submission brings
// it back to 0.
int Draw_BatchedVertexCount() { return static_cast<int>(layer.batch.size()); }

void Draw_GetBatchedPosition(int vertex, float out[4])
{
    // For an index outside the batch, out is left untouched.
    if (vertex < 0 || vertex >= Draw_BatchedVertexCount()) return;
    memcpy(out, layer.batch[static_cast<size_t>(vertex)].position, sizeof(float) * 4);
}

// ---------------------------------------------------------------------------------------------
// State calls: only the state of what comes next; the batch is drawn when a primitive needs another.

const DrawState& Draw_GetState() { return layer.state; }

// Changing a setting and putting it back before the next primitive costs no draw call, as only the
// state found when a primitive is recorded matters. This holds for the setters that follow as
// well.
void Draw_BindTexture(u32 texture) { layer.state.texture = texture; }
void Draw_SetBlend(bool enabled) { layer.state.blend = enabled; }
void Draw_SetBlendFunc(unsigned source, unsigned destination)
{
    layer.state.blendSource = source;
    layer.state.blendDestination = destination;
}
void Draw_SetDepthTest(bool enabled) { layer.state.depthTest = enabled; }
void Draw_SetDepthMask(bool write) { layer.state.depthMask = write; }
// The threshold is stored even when the test is off, and batches are compared on it too.
void Draw_SetAlphaTest(bool enabled, float threshold)
{
    layer.state.alphaTest = enabled;
    layer.state.alphaThreshold = threshold;
}
void Draw_SetShading(DrawShading shading) { layer.state.shading = shading; }
void Draw_SetPointSize(float pixels) { layer.state.pointSize = pixels; }
// Null selects the default shader's variants.
void Draw_UseShader(Shader* shader) { layer.state.shader = shader; }
void Draw_SetTextureFilter(DrawFilter filter) { layer.state.filter = filter; }
void Draw_SetTextureWrap(DrawWrap wrap) { layer.state.wrap = wrap; }
void Draw_SetBlendEquation(unsigned equation) { layer.state.blendEquation = equation; }
void Draw_SetCullFace(bool enabled) { layer.state.cullFace = enabled; }

void Draw_SetScissor(bool enabled, int x, int y, int width, int height)
{
    // The box is in window pixels from the bottom left, as glScissor takes it, and does not follow
    // the viewport.
    layer.state.scissorTest = enabled;
    const int box[4] = {x, y, width, height};
    memcpy(layer.state.scissor, box, sizeof(box));
}

void Draw_SetColourMask(bool red, bool green, bool blue, bool alpha)
{
    bool* mask = layer.state.colourMask;
    mask[0] = red, mask[1] = green, mask[2] = blue, mask[3] = alpha;
}

void Draw_SetViewport(int x, int y, int width, int height)
{
    // The viewport is not kept with the batch, so it has to take effect immediately and the
    // waiting vertices must be drawn before it moves.
    Draw_Flush(); // what is batched was meant for the viewport before
    const int viewport[4] = {x, y, width, height};
    memcpy(layer.viewport, viewport, sizeof(viewport));
    glViewport(x, y, width, height);
}

void Draw_GetViewport(int out[4])
{
    // Asks GL rather than returning the stored values, which a raw glViewport call would have left
    // behind.
    _Draw_ReadViewport();
    memcpy(out, layer.viewport, sizeof(layer.viewport));
}

void Draw_Clear(unsigned mask)
{
    Draw_Flush(); // what was drawn before the clear is drawn first
    // The clear honours the scissor and masks the show has set, as GL's own does.
    layer.batchState = layer.state;
    // glClear obeys the scissor test, colour mask and depth mask, yet setters only store them.
    // They are sent now; after the flush that means the whole state. With the depth mask off, a
    // depth clear has no effect.
    if (layer.ready) _Draw_ApplyState();
    glClear(mask);
}

// ---------------------------------------------------------------------------------------------
// Textures and read-back

static bool _Draw_IsMipmapFilter(unsigned filter) { return filter != GL_NEAREST && filter != GL_LINEAR; }

u32 Draw_CreateTexture(int width, int height, unsigned format, const void* texels, unsigned filter)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
    // Magnification has no mipmap modes in GL, so such a filter falls back to linear there.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _Draw_IsMipmapFilter(filter) ? GL_LINEAR : static_cast<GLint>(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // GL assumes rows padded to 4 bytes. An RGB picture 3 texels wide has rows of 9 bytes, which
    // would be read as 12 and skew the picture. The default of 4 is restored below for other GL
    // code.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1); // rows are packed without padding
    GLint internalFormat = format == GL_RGB ? GL_RGB8 : GL_RGBA8;
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, texels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Only once level 0 has its texels, since the smaller levels are computed from them. Without
    // those levels a mipmap filter would leave the texture incomplete.
    if (_Draw_IsMipmapFilter(filter)) glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    _Draw_Restate(); // unit 0's texture is no longer the one the layer bound
    return name;
}

void Draw_SetTextureSampling(u32 texture, unsigned wrap, unsigned minFilter, unsigned magFilter)
{
    // Name 0 is no texture, so there is nothing to set.
    if (texture == 0) return;
    Draw_Flush(); // what is batched with the texture is drawn as it was sampled
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter));
    // The levels are rebuilt from level 0 as it is now, for a texture that may have been made
    // without them.
    if (_Draw_IsMipmapFilter(minFilter)) glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Draw_UpdateTexture(u32 texture, int x, int y, int width, int height, unsigned format, const void* texels)
{
    Draw_Flush(); // what is batched with the texture is drawn with its texels as they were
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Replaces a rectangle of level 0 that must lie within the texture. Smaller mipmap levels are
    // not recomputed here.
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, format, GL_UNSIGNED_BYTE, texels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    _Draw_Restate();
}

// The texture bound to target, linear and clamped on every axis; 0 (and deleted) where specifying it
// raised a GL error.
static u32 _Draw_FinishTexture(GLenum target, GLuint name)
{
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    for (GLenum axis : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R}) glTexParameteri(target, axis, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Relies on the error queue having been emptied before the texture was specified. An error
    // found here therefore comes from this texture, such as a size the GL refuses.
    bool refused = glGetError() != GL_NO_ERROR;
    glBindTexture(target, 0);
    _Draw_Restate();
    if (!refused) return name;
    glDeleteTextures(1, &name);
    return 0;
}

static GLuint _Draw_NewTexture(GLenum target)
{
    Draw_Flush();
    // GL may hold several error flags and returns one a call, so they are read until none is left.
    while (glGetError() != GL_NO_ERROR) {} // errors before are not this texture's
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(target, name);
    // Left at 1 with the texture bound, for the caller to specify its texels. _Draw_FinishTexture
    // must follow to undo both.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    return name;
}

u32 Draw_CreateCubeMap(int size, const u8* const faces[6])
{
    GLuint name = _Draw_NewTexture(GL_TEXTURE_CUBE_MAP);
    // GL numbers the six face targets consecutively: +X, -X, +Y, -Y, +Z, -Z, which is the order of
    // faces. A null list, or a null entry in it, allocates the face without filling it.
    for (int face = 0; face < 6; ++face)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     faces != nullptr ? faces[face] : nullptr);
    return _Draw_FinishTexture(GL_TEXTURE_CUBE_MAP, name);
}

void Draw_UploadCubeFace(u32 cube, int size, int face, const u8* texels)
{
    Draw_Flush(); // what is batched may sample the cube as it was
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Replaces the whole face, so size must be the one the cube was created with and texels must
    // hold size * size * 4 bytes.
    glTexSubImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, 0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    _Draw_Restate();
}

int Draw_MaxCubeMapSize()
{
    GLint size = 0;
    glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &size);
    return size > 0 ? size : 1024; // no answer (a lost context): the least any GL we run on takes
}

u32 Draw_CreateTexture3D(int width, int height, int depth, const u8* texels)
{
    GLuint name = _Draw_NewTexture(GL_TEXTURE_3D);
    // The texels are RGBA bytes, slice after slice, width * height * depth * 4 in all. A null
    // pointer reserves the storage only.
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, width, height, depth, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    return _Draw_FinishTexture(GL_TEXTURE_3D, name);
}

int Draw_Max3DTextureSize()
{
    GLint size = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &size);
    return size > 0 ? size : 256; // the least any GL we run on takes
}

int Draw_MaxTextureSize()
{
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size > 0 ? size : 1024; // no answer (a lost context): the least any GL we run on takes
}

void Draw_DeleteTexture(u32 texture)
{
    // The batch may still refer to the texture by name, so it is drawn while that name is valid.
    // GL ignores a delete of name 0.
    Draw_Flush();
    glDeleteTextures(1, &texture);
}

void Draw_ReadPixels(int x, int y, int width, int height, unsigned format, void* out)
{
    // Otherwise the picture would lack whatever is still waiting in the batch.
    Draw_Flush();
    // Rows are written without padding, so out needs exactly width * height * bytes per pixel. GL
    // writes the bottom row first.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, format, GL_UNSIGNED_BYTE, out);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

// ---------------------------------------------------------------------------------------------
// Primitives into the batch

static PrimitiveClass _Draw_ClassOf(DrawPrimitive primitive)
{
    if (primitive == DrawPoints) return ClassPoints;
    if (primitive == DrawLines || primitive == DrawLineStrip || primitive == DrawLineLoop) return ClassLines;
    // Strips, fans and quads all become separate triangles, so they can share a batch with one
    // another.
    return ClassTriangles;
}

static void _Draw_Emit(const std::vector<RecordedVertex>& vertices, size_t a)
{
    layer.batch.push_back(vertices[a].vertex);
    // Added in step with the vertex, so both vectors keep the same length, as the upload and the
    // single first index of the draw require.
    if (layer.batchEye) layer.eyeBatch.push_back(vertices[a].eye);
}

static void _Draw_EmitTriangle(const std::vector<RecordedVertex>& v, size_t a, size_t b, size_t c)
{
    _Draw_Emit(v, a), _Draw_Emit(v, b), _Draw_Emit(v, c);
}

// The primitive's vertices as points, lines or triangles, each triangle ending with the vertex the
// fixed-function pipeline takes its flat colour from.
static void _Draw_Decompose(DrawPrimitive primitive, const std::vector<RecordedVertex>& v)
{
    // The loop tests below add to i rather than subtract from n: n is unsigned, and n - 1 would
    // wrap round for an empty primitive. Vertices that do not complete a shape are dropped, so 7
    // vertices as quads give one quad.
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
        // Every second triangle of a strip winds the other way, so its first two vertices are
        // swapped: 0 1 2, then 2 1 3. Culling thus sees one facing, and the newest vertex still
        // comes last for flat colour.
        for (size_t i = 0; i + 2 < n; ++i) i % 2 == 0 ? _Draw_EmitTriangle(v, i, i + 1, i + 2) : _Draw_EmitTriangle(v, i + 1, i, i + 2);
        break;
    case DrawTriangleFan:
        // Each triangle shares vertex 0, and four vertices give 0 1 2 and 0 2 3.
        for (size_t i = 1; i + 1 < n; ++i) _Draw_EmitTriangle(v, 0, i, i + 1);
        break;
    case DrawQuads:
        // Split along the diagonal from the second to the fourth vertex, 0 1 3 and 1 2 3, so that
        // both halves end with the fourth and get the same flat colour.
        for (size_t i = 0; i + 3 < n; i += 4) _Draw_EmitTriangle(v, i, i + 1, i + 3), _Draw_EmitTriangle(v, i + 1, i + 2, i + 3);
        break;
    }
}

// The bound shader reads eye space: vertices carry it.
static bool _Draw_WantsEye() { return layer.state.shader != nullptr && _Shader_WantsEyeSpace(layer.state.shader); }

// A new batch when the primitive cannot join the one there: another kind, another state, or other
// matrices for a shader that reads them.
static void _Draw_StartBatchFor(PrimitiveClass kind)
{
    // Positions are recorded in clip space, so a matrix change alone does not end a batch. Only a
    // shader that is handed the matrices as uniforms needs them the same for all its vertices.
    bool matrices = layer.state.shader != nullptr && _Shader_WantsMatrices(layer.state.shader);
    bool eye = _Draw_WantsEye();
    if (!layer.batch.empty() && (kind != layer.batchClass || eye != layer.batchEye || !(layer.state == layer.batchState) ||
                                 (matrices && layer.batchSerial != layer.matrixSerial)))
        _Draw_Submit();
    // Still filled means the primitive may join, and the batch's recorded state already matches.
    if (!layer.batch.empty()) return;
    layer.batchClass = kind;
    layer.batchState = layer.state;
    layer.batchEye = eye;
    layer.batchSerial = layer.matrixSerial;
    // Copied now, because the show may change the stacks before this batch is submitted.
    if (matrices) {
        layer.batchModelView = _Draw_TopOf(DrawModelView);
        layer.batchProjection = _Draw_TopOf(DrawProjection);
        memcpy(layer.batchNormalMatrix, _Draw_NormalMatrix(), sizeof(layer.batchNormalMatrix));
    }
}

static void _Draw_Record(DrawPrimitive primitive, const std::vector<RecordedVertex>& vertices)
{
    // The batch must be settled before decomposing, since _Draw_Emit consults batchEye.
    _Draw_StartBatchFor(_Draw_ClassOf(primitive));
    _Draw_Decompose(primitive, vertices);
}

void Draw_Begin(DrawPrimitive primitive)
{
    layer.primitive = primitive;
    layer.inPrimitive = true;
    // Starting again without Draw_End discards the vertices collected so far.
    layer.primitiveVertices.clear();
}

void Draw_Color4f(float r, float g, float b, float a)
{
    // Takes effect on vertices made after it and stays until the next change, so one primitive may
    // have several colours.
    float* colour = layer.current.vertex.colour;
    colour[0] = r, colour[1] = g, colour[2] = b, colour[3] = a;
}
void Draw_Color3f(float r, float g, float b) { Draw_Color4f(r, g, b, 1.0f); }
void Draw_GetColour(float out[4]) { memcpy(out, layer.current.vertex.colour, sizeof(float) * 4); }

// Sets up a picture drawn in the given colour, with its alpha times the current one, turning on
// blending only where it is needed. The result holds what was changed and must be passed to
// Draw_EndFaded after drawing.
DrawFaded Draw_BeginFaded(float red, float green, float blue, float alpha, bool translucentTexels)
{
    DrawFaded faded;
    Draw_GetColour(faded.colour);
    // Fades nest by multiplying: an alpha of 0.5 under a current alpha of 0.5 draws at 0.25.
    faded.alpha = alpha * faded.colour[3];
    // An opaque picture does not need blending, and blending the show turned on itself is left
    // with the show's own factors.
    faded.blendTurnedOn = (faded.alpha < 1.0f || translucentTexels) && !layer.state.blend;
    faded.blendSource = layer.state.blendSource;
    faded.blendDestination = layer.state.blendDestination;
    if (faded.blendTurnedOn) {
        Draw_SetBlend(true);
        Draw_SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    Draw_Color4f(red, green, blue, faded.alpha);
    return faded;
}

void Draw_EndFaded(const DrawFaded& faded)
{
    Draw_Color4f(faded.colour[0], faded.colour[1], faded.colour[2], faded.colour[3]);
    if (!faded.blendTurnedOn) return;
    // Plain false is the right value to restore, as blendTurnedOn is set only when blending was
    // off before.
    Draw_SetBlend(false);
    Draw_SetBlendFunc(faded.blendSource, faded.blendDestination);
}
void Draw_TexCoord2f(float s, float t) { layer.current.vertex.texCoord[0] = s, layer.current.vertex.texCoord[1] = t; }
void Draw_Normal3f(float x, float y, float z)
{
    float* normal = layer.current.vertex.normal;
    normal[0] = x, normal[1] = y, normal[2] = z;
}

// The eye-space position and unit normal of a vertex, for shaders that light or fog.
static void _Draw_EyeSpace(const float position[4], RecordedVertex* recorded)
{
    float eye[4];
    _Matrix_Transform(_Draw_TopOf(DrawModelView), position, eye);
    memcpy(recorded->eye.position, eye, sizeof(float) * 3);
    // Normals go through the inverse transpose so that they stay perpendicular to their surface
    // under uneven scaling. The matrix is 3 x 3 and column-major, so x uses elements 0, 3 and 6.
    const float *n = recorded->vertex.normal, *m = _Draw_NormalMatrix();
    float x = m[0] * n[0] + m[3] * n[1] + m[6] * n[2];
    float y = m[1] * n[0] + m[4] * n[1] + m[7] * n[2];
    float z = m[2] * n[0] + m[5] * n[1] + m[8] * n[2];
    float length = sqrtf(x * x + y * y + z * z);
    // A zero normal, or one flattened by a singular modelview, stays zero instead of becoming NaN.
    float scale = length > 0.0f ? 1.0f / length : 0.0f;
    recorded->eye.normal[0] = x * scale, recorded->eye.normal[1] = y * scale, recorded->eye.normal[2] = z * scale;
}

// The current attributes with the position taken to clip space (and eye space where wanted).
static RecordedVertex _Draw_VertexAt(const float position[4], bool eye)
{
    // The copy fixes colour, texture coordinate and normal for this vertex, so later calls change
    // only the vertices after it.
    RecordedVertex recorded = layer.current;
    _Matrix_Transform(_Draw_Combined(), position, recorded.vertex.position);
    if (eye) _Draw_EyeSpace(position, &recorded);
    return recorded;
}

void Draw_Vertex3f(float x, float y, float z)
{
    if (!layer.inPrimitive) return; // as GL: a vertex outside Draw_Begin/Draw_End draws nothing
    const float position[4] = {x, y, z, 1.0f};
    // Transformed at once, so a matrix change between two vertices affects only the second.
    layer.primitiveVertices.push_back(_Draw_VertexAt(position, _Draw_WantsEye()));
}

void Draw_Vertex2f(float x, float y) { Draw_Vertex3f(x, y, 0.0f); }

void Draw_End()
{
    if (!layer.inPrimitive) return;
    // The vertices enter the batch only now, with the state in force at Draw_End: a setter called
    // after Draw_Begin still applies to the whole primitive.
    layer.inPrimitive = false;
    _Draw_Record(layer.primitive, layer.primitiveVertices);
}

template <typename Index>
static void _Draw_Elements(DrawPrimitive primitive, const DrawArrays& arrays, const Index* indices, int count)
{
    if (arrays.positions == nullptr || indices == nullptr || count <= 0) return;
    // The arrays are written through the current attributes, one vertex at a time. Saving them
    // keeps the last element's colour, texture coordinate and normal from leaking into later
    // drawing.
    RecordedVertex saved = layer.current;
    Vertex& current = layer.current.vertex;
    int colourSize = arrays.colourComponents == 3 ? 3 : 4;
    bool eye = _Draw_WantsEye();
    std::vector<RecordedVertex>& vertices = layer.primitiveVertices;
    vertices.clear();
    vertices.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // An index selects an element of each array given. The arrays' lengths are not passed in,
        // so the caller must keep indices within them.
        size_t at = indices[i];
        if (arrays.colours) {
            memcpy(current.colour, arrays.colours + at * colourSize, sizeof(float) * colourSize);
            // Three-component colours are opaque. Without this the alpha of the current colour
            // would carry over.
            if (colourSize == 3) current.colour[3] = 1.0f;
        }
        // Where an array is absent, the vertices all take the current attribute.
        if (arrays.texCoords) memcpy(current.texCoord, arrays.texCoords + at * 2, sizeof(float) * 2);
        if (arrays.normals) memcpy(current.normal, arrays.normals + at * 3, sizeof(float) * 3);
        const float position[4] = {arrays.positions[at * 3], arrays.positions[at * 3 + 1], arrays.positions[at * 3 + 2], 1.0f};
        vertices.push_back(_Draw_VertexAt(position, eye));
    }
    layer.current = saved;
    _Draw_Record(primitive, vertices);
}

void Draw_FullScreenQuad()
{
    // The tops are swapped directly instead of pushed, so this works on full stacks and leaves the
    // selected matrix mode alone.
    Matrix saved[2] = {_Draw_TopOf(DrawModelView), _Draw_TopOf(DrawProjection)};
    _Draw_TopOf(DrawModelView) = _Draw_TopOf(DrawProjection) = _Matrix_Identity();
    // Writing through _Draw_TopOf bypasses _Draw_SetTop, so the cached product has to be dropped
    // by hand, here and again after the restore.
    _Draw_MatricesChanged();
    Draw_Begin(DrawQuads);
    // With both matrices at identity, the corners -1 and 1 are already the edges of the viewport.
    // The quad lies at depth 0 and uses the current colour and state. It leaves (0, 1) as the
    // current texture coordinate.
    Draw_TexCoord2f(0, 0), Draw_Vertex2f(-1, -1);
    Draw_TexCoord2f(1, 0), Draw_Vertex2f(1, -1);
    Draw_TexCoord2f(1, 1), Draw_Vertex2f(1, 1);
    Draw_TexCoord2f(0, 1), Draw_Vertex2f(-1, 1);
    Draw_End();
    _Draw_TopOf(DrawModelView) = saved[0], _Draw_TopOf(DrawProjection) = saved[1];
    _Draw_MatricesChanged();
}

void Draw_Elements(DrawPrimitive primitive, const DrawArrays& arrays, const u32* indices, int count)
{
    _Draw_Elements(primitive, arrays, indices, count);
}

void Draw_Elements(DrawPrimitive primitive, const DrawArrays& arrays, const u16* indices, int count)
{
    _Draw_Elements(primitive, arrays, indices, count);
}
