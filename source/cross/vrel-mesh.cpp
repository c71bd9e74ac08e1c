// Meshes: allocation, client vertex arrays, drawing, lookups, sequential building, matcap coordinates.
#include "vrel/vrel-mesh.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "vrel/vrel-draw.h"
#include "vrel/vrel-log.h"

// Keeps meshes as plain vertex arrays with 16-bit indices, builds them step by step and draws
// them. After Mesh_Init, Mesh_AddPosition opens a vertex and Mesh_AddNormal, Mesh_AddUV and
// Mesh_AddColor fill in that same vertex; Mesh_AddTriangle then writes the indices. In the lookups
// an element is a place in the index array, while a vertex is a place in the vertex arrays.
// Mesh_DrawElements and Mesh_DrawInstanced send these arrays through the batch unless Mesh_Upload
// has made a GPU copy and no shader is set. An optional array that was not asked for stays
// nullptr.
static const size_t MESH_MAX_INDICES = 0x7FFFFFFF;
static const vec3 ORIGIN = {0.0f, 0.0f, 0.0f};
static const vec3 FALLBACK_NORMAL = {0.0f, 1.0f, 0.0f};

// ---------------------------------------------------------------------------------------------
// Internal helpers

static vec3 _Mesh_Read3(const float* array, size_t vertex)
{
    const float* p = array + vertex * 3;
    return {p[0], p[1], p[2]};
}

static void _Mesh_Write3(float* array, size_t vertex, vec3 v)
{
    float* p = array + vertex * 3;
    p[0] = v.x;
    p[1] = v.y;
    p[2] = v.z;
}

static void _Mesh_Write2(float* array, size_t vertex, vec2 v)
{
    float* p = array + vertex * 2;
    p[0] = v.x;
    p[1] = v.y;
}

// The vertex an element refers to, or false (with the log line) for an element outside the index array.
static bool _Mesh_ElementVertex(const Mesh* mesh, int element, size_t* vertex)
{
    if (element < 0 || static_cast<u32>(element) >= mesh->indexCount) {
        Log_ErrorF("No such index! %d > %d\n", element, static_cast<int>(mesh->indexCount));
        return false;
    }
    *vertex = mesh->indices[element];
    return true;
}

static bool _Mesh_VertexInRange(const Mesh* mesh, size_t vertex)
{
    if (vertex < mesh->vertexCount) return true;
    Log_ErrorF("index %zu > %u vertexCount!\n", vertex, mesh->vertexCount);
    return false;
}

// The vertex that the last Mesh_AddPosition appended, if it fits the mesh and the array exists.
static bool _Mesh_LastAdded(const Mesh* mesh, const float* array, size_t* vertex)
{
    // nextVertex is one past the last vertex. While it is still 0, before the first
    // Mesh_AddPosition, the slot wraps to 65535, which a mesh of fewer than 65536 vertices
    // rejects.
    u16 slot = static_cast<u16>(mesh->nextVertex - 1);
    if (array == nullptr || slot >= mesh->vertexCount) return false;
    *vertex = slot;
    return true;
}


// ---------------------------------------------------------------------------------------------
// Allocation and drawing

void Mesh_Init(Mesh* mesh, size_t vertexCount, size_t indexCount, unsigned int flags)
{
    // Cleared first, so a refused size leaves an empty mesh. Arrays the mesh already had are not
    // freed here.
    mesh->indices = nullptr;
    mesh->positions = mesh->normals = mesh->uvs = mesh->colors = nullptr;
    mesh->uploaded = nullptr;
    mesh->vertexCount = 0;
    mesh->indexCount = 0;
    // The index limit is the largest int, as the drawing calls pass indexCount on as one.
    if (vertexCount > MESH_MAX_VERTICES || indexCount > MESH_MAX_INDICES) {
        Log_ErrorF("Mesh_Init: cannot make a mesh of %zu vertices and %zu indices (at most %zu vertices)\n",
                   vertexCount, indexCount, MESH_MAX_VERTICES);
        return;
    }
    mesh->vertexCount = static_cast<u32>(vertexCount);
    mesh->indexCount = static_cast<u32>(indexCount);
    // None of these arrays is zeroed, so each vertex and index has to be written before the mesh
    // is drawn.
    mesh->indices = new u16[indexCount];
    mesh->positions = new float[vertexCount * 3];
    if (flags & MeshFlagNormals) mesh->normals = new float[vertexCount * 3];
    if (flags & MeshFlagUVs) mesh->uvs = new float[vertexCount * 2];
    if (flags & MeshFlagColors) mesh->colors = new float[vertexCount * 3];
}

DrawArrays Mesh_GetDrawArrays(const Mesh* mesh)
{
    DrawArrays arrays = {mesh->positions, mesh->colors, mesh->uvs, mesh->normals};
    arrays.colourComponents = 3;
    return arrays;
}

bool Mesh_Upload(Mesh* mesh)
{
    Draw_DeleteMesh(mesh->uploaded);
    // The copy does not follow later changes to the arrays; they show after another Mesh_Upload.
    // If this gives nullptr, drawing goes back to the batch.
    mesh->uploaded = Draw_CreateMesh(Mesh_GetDrawArrays(mesh), static_cast<int>(mesh->vertexCount), mesh->indices,
                                     static_cast<int>(mesh->indexCount));
    return mesh->uploaded != nullptr;
}

// The GPU's copy draws with the layer's own shading; a show's shader needs the batch's vertices.
static bool _Mesh_OnTheGPU(const Mesh* mesh) { return mesh->uploaded != nullptr && Draw_GetState().shader == nullptr; }

void Mesh_DrawElements(Mesh* mesh)
{
    if (_Mesh_OnTheGPU(mesh)) return Draw_Mesh(mesh->uploaded);
    Draw_Elements(DrawTriangles, Mesh_GetDrawArrays(mesh), mesh->indices, static_cast<int>(mesh->indexCount));
}

// Through the batch, an instance is the mesh under its matrix, in its colour where the mesh has none.
void Mesh_DrawInstanced(Mesh* mesh, const float* matrices, const float* colours, int count)
{
    if (matrices == nullptr || count <= 0) return;
    if (_Mesh_OnTheGPU(mesh)) return Draw_MeshInstanced(mesh->uploaded, matrices, colours, count);
    // Each instance multiplies this saved colour and not the last one set, so tints do not build
    // up: 0.5 under an instance's 0.5 gives 0.25 every time.
    float saved[4];
    Draw_GetColour(saved);
    DrawMatrixMode mode = Draw_GetMatrixMode();
    Draw_MatrixMode(DrawModelView);
    for (int i = 0; i < count; ++i) {
        Draw_PushMatrix();
        Draw_MultMatrix(matrices + i * 16);
        const float* colour = colours != nullptr ? colours + i * 4 : nullptr;
        if (colour != nullptr) Draw_Color4f(saved[0] * colour[0], saved[1] * colour[1], saved[2] * colour[2], saved[3] * colour[3]);
        Draw_Elements(DrawTriangles, Mesh_GetDrawArrays(mesh), mesh->indices, static_cast<int>(mesh->indexCount));
        Draw_PopMatrix();
    }
    Draw_Color4f(saved[0], saved[1], saved[2], saved[3]);
    Draw_MatrixMode(mode);
}

void Mesh_DrawPoints(Mesh* mesh)
{
    DrawArrays positionsOnly = {mesh->positions, nullptr, nullptr, nullptr};
    Draw_Elements(DrawPoints, positionsOnly, mesh->indices, static_cast<int>(mesh->indexCount));
}

void Mesh_DrawLines(Mesh* mesh)
{
    // Each triangle is a closed loop of its own, so an edge shared by two triangles is drawn
    // twice.
    for (u32 e = 0; e < mesh->indexCount; e += 3) {
        vec3 a = Mesh_GetPosition(mesh, static_cast<int>(e));
        vec3 b = Mesh_GetPosition(mesh, static_cast<int>(e + 1));
        vec3 c = Mesh_GetPosition(mesh, static_cast<int>(e + 2));
        Draw_Begin(DrawLineLoop);
        Draw_Vertex3f(a.x, a.y, a.z);
        Draw_Vertex3f(b.x, b.y, b.z);
        Draw_Vertex3f(c.x, c.y, c.z);
        Draw_End();
    }
}

void Mesh_DrawNormals(Mesh* mesh)
{
    if (mesh->normals == nullptr) return;
    Draw_Begin(DrawLines);
    for (u32 e = 0; e < mesh->indexCount; ++e) {
        vec3 n = Mesh_GetNormal(mesh, static_cast<int>(e));
        vec3 p = Mesh_GetPosition(mesh, static_cast<int>(e));
        Draw_Vertex3f(p.x, p.y, p.z);
        Draw_Vertex3f(p.x + n.x, p.y + n.y, p.z + n.z);
    }
    Draw_End();
}

// ---------------------------------------------------------------------------------------------
// Lookups

vec3 Mesh_GetPosition(Mesh* mesh, int element)
{
    size_t vertex;
    return _Mesh_ElementVertex(mesh, element, &vertex) ? _Mesh_Read3(mesh->positions, vertex) : ORIGIN;
}

vec3 Mesh_GetNormal(Mesh* mesh, int element)
{
    size_t vertex;
    if (!_Mesh_ElementVertex(mesh, element, &vertex)) return ORIGIN;
    // A bad element gives the zero vector, while a mesh without normals gives straight up (0, 1,
    // 0).
    return mesh->normals ? _Mesh_Read3(mesh->normals, vertex) : FALLBACK_NORMAL;
}

vec3 Mesh_GetPositionFromArray(Mesh* mesh, size_t vertex)
{
    return _Mesh_VertexInRange(mesh, vertex) ? _Mesh_Read3(mesh->positions, vertex) : ORIGIN;
}

vec3 Mesh_GetNormalFromArray(Mesh* mesh, size_t vertex)
{
    if (!_Mesh_VertexInRange(mesh, vertex) || mesh->normals == nullptr) return FALLBACK_NORMAL;
    return _Mesh_Read3(mesh->normals, vertex);
}

bool Mesh_GetTriangleIndices(Mesh* mesh, int triangle, unsigned short& a, unsigned short& b, unsigned short& c)
{
    // Worked out in 64 bits, as a large triangle number times 3 overflows int. With 6 indices,
    // triangle 1 reads 3 to 5, and triangle 2 returns false and leaves a, b and c alone.
    int64_t first = static_cast<int64_t>(triangle) * 3;
    if (triangle < 0 || first + 2 >= mesh->indexCount) return false;
    a = mesh->indices[first];
    b = mesh->indices[first + 1];
    c = mesh->indices[first + 2];
    return true;
}

// ---------------------------------------------------------------------------------------------
// Building

void Mesh_SetNormalToArray(Mesh* mesh, size_t vertex, const vec3& normal)
{
    if (mesh->normals != nullptr && vertex < mesh->vertexCount) _Mesh_Write3(mesh->normals, vertex, normal);
}

void Mesh_SetUVToArray(Mesh* mesh, size_t vertex, const vec2& uv)
{
    if (mesh->uvs != nullptr && vertex < mesh->vertexCount) _Mesh_Write2(mesh->uvs, vertex, uv);
}

void Mesh_AddPosition(Mesh* mesh, vec3 position)
{
    u16 slot = mesh->nextVertex;
    if (slot < mesh->vertexCount) _Mesh_Write3(mesh->positions, slot, position);
    // The count moves on even when the mesh is full, so the calls for the extra vertex are dropped
    // too. On a 4-vertex mesh the fifth position takes slot 4, and the Mesh_AddNormal after it
    // finds 4 out of range instead of overwriting vertex 3.
    mesh->nextVertex = static_cast<u16>(slot + 1);
}

void Mesh_AddNormal(Mesh* mesh, vec3 normal)
{
    size_t vertex;
    if (_Mesh_LastAdded(mesh, mesh->normals, &vertex)) _Mesh_Write3(mesh->normals, vertex, normal);
}

void Mesh_AddUV(Mesh* mesh, vec2 uv)
{
    size_t vertex;
    if (_Mesh_LastAdded(mesh, mesh->uvs, &vertex)) _Mesh_Write2(mesh->uvs, vertex, uv);
}

void Mesh_AddColor(Mesh* mesh, vec3 color)
{
    size_t vertex;
    if (_Mesh_LastAdded(mesh, mesh->colors, &vertex)) _Mesh_Write3(mesh->colors, vertex, color);
}

unsigned int Mesh_AddTriangle(Mesh* mesh, unsigned short a, unsigned short b, unsigned short c, unsigned int triangle)
{
    uint64_t first = static_cast<uint64_t>(triangle) * 3;
    // a, b and c are stored unchecked and the lookups read with them, so they have to be below
    // vertexCount.
    if (first + 2 < mesh->indexCount) {
        mesh->indices[first] = a;
        mesh->indices[first + 1] = b;
        mesh->indices[first + 2] = c;
    }
    // Returned even when nothing was written, so a builder can pass it in as the next triangle.
    return triangle + 1;
}

void Mesh_SetDrawingIndex(Mesh* mesh, size_t element, unsigned short vertex)
{
    if (element < mesh->indexCount) mesh->indices[element] = vertex;
}

// ---------------------------------------------------------------------------------------------
// Matcap coordinates: the sphere-map lookup of the eye direction reflected about the normal.

static vec3 _Mesh_Transform(const float m[4][4], vec3 v, float w)
{
    // The layout is m[column][row], with the translation in m[3]: w = 1 moves a point, w = 0
    // leaves a direction unmoved.
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z + m[3][0] * w,
            m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z + m[3][1] * w,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z + m[3][2] * w};
}

static vec3 _Mesh_Scale(vec3 v, float s) { return {v.x * s, v.y * s, v.z * s}; }

static vec2 _Mesh_MatcapUV(const float modelView[4][4], const float normalMatrix[4][4], vec3 position, vec3 normal)
{
    vec3 eye = _Mesh_Transform(modelView, position, 1.0f);
    float length = sqrtf(eye.x * eye.x + eye.y * eye.y + eye.z * eye.z);
    // A vertex at the eye has no direction to reflect; the centre of the map avoids a division by
    // zero.
    if (length == 0.0f) return {0.5f, 0.5f};
    vec3 e = _Mesh_Scale(eye, 1.0f / length);
    vec3 n = _Mesh_Transform(normalMatrix, normal, 0.0f);
    // The normal matrix may change the length, so it is made 1 again. A zero normal would divide
    // by zero, so the mesh must not hold one.
    n = _Mesh_Scale(n, 1.0f / sqrtf(n.x * n.x + n.y * n.y + n.z * n.z));
    float d = n.x * e.x + n.y * e.y + n.z * e.z;
    vec3 r = {e.x - 2.0f * d * n.x, e.y - 2.0f * d * n.y, e.z - 2.0f * d * n.z};
    // Eye direction (0, 0, -1) and normal (0.6, 0, 0.8) give d = -0.8 and r = (0.96, 0, 0.28), so
    // m = 2 * sqrt(0.9216 + 1.6384) = 3.2 and u = 0.96 / 3.2 + 0.5 = 0.8, v = 0.5.
    float m = 2.0f * sqrtf(r.x * r.x + r.y * r.y + (r.z + 1.0f) * (r.z + 1.0f));
    return {r.x / m + 0.5f, r.y / m + 0.5f};
}

void Mesh_CalculateMatcapUVs(Mesh* mesh, const float modelView[4][4], const float normalMatrix[4][4])
{
    if (mesh->normals == nullptr || mesh->uvs == nullptr) return;
    // The result depends on the view, so it has to be worked out again when either matrix changes;
    // each run overwrites the mesh's own uvs.
    for (u32 v = 0; v < mesh->vertexCount; ++v) {
        vec2 uv = _Mesh_MatcapUV(modelView, normalMatrix, _Mesh_Read3(mesh->positions, v), _Mesh_Read3(mesh->normals, v));
        _Mesh_Write2(mesh->uvs, v, uv);
    }
}

void Mesh_DebugPrint(Mesh* mesh)
{
    // Goes straight to printf, so the log level does not silence it.
    printf("%s mesh has %u vertices and %u indices\n", mesh->name ? mesh->name : "(unnamed)", mesh->vertexCount,
           mesh->indexCount);
    for (size_t v = 0; v < mesh->vertexCount; ++v) {
        vec3 p = _Mesh_Read3(mesh->positions, v);
        printf("%zu: Pos %.2f, %.2f, %.2f\n", v, p.x, p.y, p.z);
    }
    printf("\n");
    if (mesh->normals == nullptr) return;
    for (size_t v = 0; v < mesh->vertexCount; ++v) {
        vec3 p = _Mesh_Read3(mesh->positions, v);
        vec3 n = _Mesh_Read3(mesh->normals, v);
        printf("%zu: Pos %.2f, %.2f, %.2f\tN %.2f, %.2f, %.2f\n", v, p.x, p.y, p.z, n.x, n.y, n.z);
    }
}
