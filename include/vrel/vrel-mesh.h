// vrel-mesh: indexed triangle meshes in client-side arrays, drawn with OpenGL vertex arrays.
//
// Each attribute has its own tightly packed array; positions and 16-bit indices always exist,
// normals, texture coordinates and colours when the flags ask for them. Elements address the index
// array (Mesh_GetPosition, Mesh_GetNormal); vertices address the attribute arrays (...FromArray).
// Writes beyond a mesh's capacity are ignored; lookups beyond it log (level 3) and give (0, 0, 0),
// or (0, 1, 0) for normals. Operations that need normals do nothing on a mesh without them.
// Meshes are never released.
#pragma once
#include <cstddef>

#include "vrel/vrel-draw.h"
#include "vrel/vrel-types.h"

enum MeshFlags : unsigned int {
    MeshFlagNormals = 1,
    MeshFlagUVs = 2,
    MeshFlagColors = 4,
};

static const size_t MESH_MAX_VERTICES = 65536; // 16-bit indices

struct Mesh {
    u16* indices;         // indexCount entries, three per triangle
    u32 indexCount;
    u32 vertexCount;      // length of every vertex array
    u16 nextVertex;       // slot Mesh_AddPosition fills next
    float* positions;     // x, y, z per vertex
    float* normals;       // x, y, z per vertex, or null
    float* uvs;           // u, v per vertex, or null
    float* colors;        // r, g, b per vertex, or null
    const char* name;     // not owned
    DrawMesh* uploaded = nullptr; // its copy on the GPU (Mesh_Upload), or null
};

// Allocation: counts beyond 65536 vertices or negative (huge) counts are refused, leaving an empty mesh
void Mesh_Init(Mesh* mesh, size_t vertexCount, size_t indexCount, unsigned int flags);

// On the GPU: Mesh_Upload copies the mesh into buffers of its own (again after its arrays change;
// false, with the mesh drawn as before, when it cannot), and from then on Mesh_DrawElements and
// Mesh_DrawInstanced draw that copy, sending nothing per frame. With a show's shader bound they go
// through the batch as before (the same picture).
bool Mesh_Upload(Mesh* mesh);
void Mesh_DrawInstanced(Mesh* mesh, const float* matrices, const float* colours, int count); // 16 floats each; colours 4 each or null

// Drawing
DrawArrays Mesh_GetDrawArrays(const Mesh* mesh); // the arrays the mesh has, for Draw_Elements
void Mesh_DrawElements(Mesh* mesh);      // triangles from the index array, with the arrays the mesh has
void Mesh_DrawPoints(Mesh* mesh);        // points at the indexed positions, in the current colour
void Mesh_DrawLines(Mesh* mesh);         // every triangle's outline, immediate mode
void Mesh_DrawNormals(Mesh* mesh);       // a line from each element's vertex along its normal

// Lookups
vec3 Mesh_GetPosition(Mesh* mesh, int element);
vec3 Mesh_GetNormal(Mesh* mesh, int element);
vec3 Mesh_GetPositionFromArray(Mesh* mesh, size_t vertex);
vec3 Mesh_GetNormalFromArray(Mesh* mesh, size_t vertex);
bool Mesh_GetTriangleIndices(Mesh* mesh, int triangle, unsigned short& a, unsigned short& b, unsigned short& c);

// Building
void Mesh_SetNormalToArray(Mesh* mesh, size_t vertex, const vec3& normal);
void Mesh_SetUVToArray(Mesh* mesh, size_t vertex, const vec2& uv);
void Mesh_AddPosition(Mesh* mesh, vec3 position); // appends at nextVertex
void Mesh_AddNormal(Mesh* mesh, vec3 normal);     // sets the vertex appended last
void Mesh_AddUV(Mesh* mesh, vec2 uv);
void Mesh_AddColor(Mesh* mesh, vec3 color);
unsigned int Mesh_AddTriangle(Mesh* mesh, unsigned short a, unsigned short b, unsigned short c,
                              unsigned int triangle); // returns triangle + 1
void Mesh_SetDrawingIndex(Mesh* mesh, size_t element, unsigned short vertex);

// Matcap texture coordinates from a model-view and its normal matrix (column-major [c][r])
void Mesh_CalculateMatcapUVs(Mesh* mesh, const float modelView[4][4], const float normalMatrix[4][4]);

void Mesh_DebugPrint(Mesh* mesh); // writes the mesh to standard output

// Procedural shapes (new meshes; star geometry lies in z = 0, angles counter-clockwise from +x)
Mesh* Mesh_CreateIcosahedron(unsigned int flags); // 12 unit vertices; normals share the position array
Mesh* Mesh_CreateQuad(unsigned int flags);        // unit quad in z = 0
Mesh* CreateStar(float depth, float radius, float sharpness, int points, bool twoSided,
                 unsigned int flags); // filled star; two-sided adds a back layer at y = -depth
Mesh* Mesh_CreateStarBorder(int points, float width, float radius, float sharpness, unsigned int flags); // star band
void Mesh_DrawStarBorder(int points, float width, float radius, float sharpness); // star band, immediate mode GL_TRIANGLES
