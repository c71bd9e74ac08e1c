// Procedural meshes: icosahedron, quad, star, and the star border as a mesh and in immediate mode.
#include <initializer_list>

#include "vrel/vrel-mesh.h"
#include "vrel/vrel-opengl.h"
#include "vrel/vrel-vectorfunctions.h"

// Builds triangle shapes in two ways: as meshes allocated here and returned to the caller, or as
// triangles sent straight to the draw layer. The mesh builders go through _Mesh_New and then fill
// the position and index arrays in place, so the counts given there must match what the loops
// write. The star shapes work in polar form: _Star_Angles divides the circle, _Star_Direction
// turns the x axis to an angle, and _Star_Scaled sets the distance from the centre.
static const double TWO_PI = 6.283185307179586;
// The squares of the two constants add up to 1 (0.276 + 0.724), which puts a vertex made of one X,
// one Z and a zero at distance 1 from the centre.
static const float ICOSAHEDRON_X = 0.525731087f;
static const float ICOSAHEDRON_Z = 0.850650787f;

// Rows hold indices into the vertices table of Mesh_CreateIcosahedron, so the two tables must be
// reordered together. The order within a row sets the winding: swapping two entries turns that
// face round.
static const unsigned short icosahedronTriangles[20][3] = {
    {1, 4, 0},  {4, 9, 0},  {4, 5, 9},  {8, 5, 4},  {1, 8, 4},  {1, 10, 8}, {10, 3, 8}, {8, 3, 5},  {3, 2, 5},  {3, 7, 2},
    {3, 10, 7}, {10, 6, 7}, {6, 11, 7}, {6, 0, 11}, {6, 1, 0},  {10, 1, 6}, {11, 0, 9}, {2, 11, 9}, {5, 2, 9},  {11, 2, 7},
};

// The angular step of a star: 2 pi / n in double, rounded to float.
struct StarAngles {
    // Angle from one valley to the next, in radians; 5 points give about 1.2566.
    float step;
    // Angle from a valley to the tip beside it; 5 points give about 0.6283.
    float half;
};

static StarAngles _Star_Angles(int points)
{
    // Zero points make this infinity, which _Star_BuildLayer never uses because its loop then runs
    // no times.
    float step = static_cast<float>(TWO_PI / static_cast<double>(static_cast<float>(points)));
    return {step, 0.5f * step};
}

static vec3 _Star_Direction(float angle) { return V3f_RotateZFunc({1.0f, 0.0f, 0.0f}, angle); }

static vec3 _Star_Scaled(vec3 direction, float radius)
{
    return {radius * direction.x, radius * direction.y, radius * direction.z};
}

static vec3 _Star_Point(float radius, float angle) { return _Star_Scaled(_Star_Direction(angle), radius); }

// Positions lie flat, three elements per vertex: vertex 2 fills elements 6 to 8. The index is not
// checked against the size of the array.
static void _Mesh_SetPosition(Mesh* mesh, unsigned vertex, vec3 p)
{
    mesh->positions[vertex * 3] = p.x;
    mesh->positions[vertex * 3 + 1] = p.y;
    mesh->positions[vertex * 3 + 2] = p.z;
}

// Writes the list to consecutive slots starting at first. Indices are stored in 16 bits, so
// vertices up to 65535 can be addressed.
static void _Mesh_SetIndices(Mesh* mesh, unsigned first, std::initializer_list<unsigned> vertices)
{
    for (unsigned vertex : vertices) mesh->indices[first++] = static_cast<u16>(vertex);
}

static Mesh* _Mesh_New(size_t vertexCount, size_t indexCount, unsigned flags)
{
    Mesh* mesh = new Mesh();
    Mesh_Init(mesh, vertexCount, indexCount, flags);
    return mesh;
}

Mesh* Mesh_CreateIcosahedron(unsigned int flags)
{
    // Every vertex is a unit vector, so the position array doubles as the normal array.
    Mesh* mesh = _Mesh_New(12, 60, flags & ~MeshFlagNormals);
    mesh->name = "Icosahedron";
    const float X = ICOSAHEDRON_X, Z = ICOSAHEDRON_Z;
    // The corners of three rectangles at right angles to each other: four in the plane y = 0, four
    // in x = 0 and four in z = 0.
    const vec3 vertices[12] = {{-X, 0, Z}, {X, 0, Z}, {-X, 0, -Z}, {X, 0, -Z}, {0, Z, X}, {0, Z, -X},
                               {0, -Z, X}, {0, -Z, -X}, {Z, X, 0}, {-Z, X, 0}, {Z, -X, 0}, {-Z, -X, 0}};
    for (unsigned v = 0; v < 12; ++v) _Mesh_SetPosition(mesh, v, vertices[v]);
    for (unsigned t = 0; t < 20; ++t)
        Mesh_AddTriangle(mesh, icosahedronTriangles[t][0], icosahedronTriangles[t][1], icosahedronTriangles[t][2], t);
    // Both pointers now name one array: changing a position in place changes the normal too, and
    // the storage must be released only once.
    if (flags & MeshFlagNormals) mesh->normals = mesh->positions;
    return mesh;
}

Mesh* Mesh_CreateQuad(unsigned int flags)
{
    Mesh* mesh = _Mesh_New(4, 6, flags);
    mesh->name = "Quad";
    const vec3 corners[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    const vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (unsigned v = 0; v < 4; ++v) {
        _Mesh_SetPosition(mesh, v, corners[v]);
        Mesh_SetNormalToArray(mesh, v, {0.0f, 0.0f, 1.0f});
        Mesh_SetUVToArray(mesh, v, uvs[v]);
    }
    // Two triangles share the diagonal from corner 0 to corner 2, both counter-clockwise seen from
    // +z, the side the normals point to.
    _Mesh_SetIndices(mesh, 0, {0, 1, 2, 2, 3, 0});
    return mesh;
}

// One layer of a filled star: centre, then per point its tip and the valleys before and after it.
// A back layer swaps the valleys so that its triangles wind the other way.
static void _Star_BuildLayer(Mesh* mesh, unsigned firstVertex, unsigned firstIndex, vec3 centre, float radius,
                             float sharpness, int points, bool back)
{
    StarAngles angles = _Star_Angles(points);
    // Sharpness 0 puts the valleys as far out as the tips, 1 pulls them into the centre; radius 2
    // with sharpness 0.25 gives 1.5.
    float valley = (1.0f - sharpness) * radius;
    _Mesh_SetPosition(mesh, firstVertex, centre);
    for (int k = 0; k < points; ++k) {
        // The centre takes the layer's first slot, so in a layer starting at 0 the point k = 2
        // owns vertices 7, 8 and 9.
        unsigned c = firstVertex + 3 * k + 1;
        // Angles are multiplied out from k rather than summed, so rounding does not build up and
        // the valley after one point equals the valley before the next.
        float before = static_cast<float>(k) * angles.step, after = static_cast<float>(k + 1) * angles.step;
        _Mesh_SetPosition(mesh, c, _Star_Point(radius, before + angles.half));
        _Mesh_SetPosition(mesh, c + 1, _Star_Point(valley, back ? after : before));
        _Mesh_SetPosition(mesh, c + 2, _Star_Point(valley, back ? before : after));
        _Mesh_SetIndices(mesh, firstIndex + 6 * k, {firstVertex, c, c + 1, firstVertex, c + 2, c});
    }
}

Mesh* CreateStar(float depth, float radius, float sharpness, int points, bool twoSided, unsigned int flags)
{
    int layers = twoSided ? 2 : 1;
    // Counted in long long so that a large point count does not overflow int. Two layers of 5
    // points need 2 * 16 = 32 vertices and 60 indices.
    long long layerVertices = 3LL * points + 1;
    Mesh* mesh = _Mesh_New(static_cast<size_t>(layers * layerVertices), static_cast<size_t>(layers * 6LL * points), flags);
    // Zero points pass this test and give a layer that is only its centre vertex.
    if (points < 0 || mesh->vertexCount == 0) return mesh;
    _Star_BuildLayer(mesh, 0, 0, {0.0f, 0.0f, 0.0f}, radius, sharpness, points, false);
    if (twoSided)
        _Star_BuildLayer(mesh, static_cast<unsigned>(layerVertices), 6 * points, {0.0f, -depth, 0.0f}, radius, sharpness,
                         points, true);
    // The helpers write positions directly, so the index one past the last vertex is recorded by
    // hand.
    mesh->nextVertex = static_cast<u16>(layers * layerVertices);
    return mesh;
}

Mesh* Mesh_CreateStarBorder(int points, float width, float radius, float sharpness, unsigned int flags)
{
    Mesh* mesh = _Mesh_New(static_cast<size_t>(6LL * points), static_cast<size_t>(12LL * points), flags);
    if (points <= 0 || mesh->vertexCount == 0) return mesh;
    StarAngles angles = _Star_Angles(points);
    float outerValley = (1.0f - sharpness) * radius;
    // The inner edge lies half a width inside the outer valley here, but width * (1 - sharpness)
    // in Mesh_DrawStarBorder. With radius 1, sharpness 0.25 and width 0.2 that is 0.65 here and
    // 0.6 there.
    float innerValley = outerValley - 0.5f * width;
    for (int i = 0; i < points; ++i) {
        // Six vertices per point, with nothing shared between neighbours: a is the inner tip, a +
        // 3 the outer tip, and the others are the valley pairs on either side.
        unsigned a = 6 * i;
        float p = static_cast<float>(i) * angles.step, q = static_cast<float>(i + 1) * angles.step, m = p + angles.half;
        _Mesh_SetPosition(mesh, a, _Star_Point(radius - width, m));
        _Mesh_SetPosition(mesh, a + 1, _Star_Point(innerValley, p));
        _Mesh_SetPosition(mesh, a + 2, _Star_Point(outerValley, p));
        _Mesh_SetPosition(mesh, a + 3, _Star_Point(radius, m));
        _Mesh_SetPosition(mesh, a + 4, _Star_Point(innerValley, q));
        _Mesh_SetPosition(mesh, a + 5, _Star_Point(outerValley, q));
        _Mesh_SetIndices(mesh, 12 * i, {a, a + 1, a + 2, a + 2, a + 3, a, a, a + 4, a + 5, a + 5, a + 3, a});
    }
    mesh->nextVertex = static_cast<u16>(6 * points);
    return mesh;
}

void Mesh_DrawStarBorder(int points, float width, float radius, float sharpness)
{
    Draw_Begin(DrawTriangles);
    // The test avoids dividing by zero; the loop then emits nothing, while Draw_Begin and Draw_End
    // stay paired.
    StarAngles angles = points > 0 ? _Star_Angles(points) : StarAngles{0.0f, 0.0f};
    float k = 1.0f - sharpness;
    float outerValley = k * radius;
    float innerValley = outerValley - width * k;
    float innerTip = radius - width;
    for (int i = 0; i < points; ++i) {
        float a = static_cast<float>(i) * angles.step, b = static_cast<float>(i + 1) * angles.step, m = a + angles.half;
        vec3 p = _Star_Direction(a), q = _Star_Direction(b), tip = _Star_Direction(m);
        vec3 pin = _Star_Scaled(p, innerValley), po = _Star_Scaled(p, outerValley);
        vec3 qin = _Star_Scaled(q, innerValley), qo = _Star_Scaled(q, outerValley);
        vec3 mi = _Star_Scaled(tip, innerTip), mo = _Star_Scaled(tip, radius);
        vrel_glTriangleV3F_xy(mi, pin, po);
        vrel_glTriangleV3F_xy(po, mo, mi);
        // The second half lists its corners in reverse order, so that all four triangles of a
        // point wind the same way.
        vrel_glTriangleV3F_xy(mi, qo, qin);
        vrel_glTriangleV3F_xy(qo, mi, mo);
    }
    Draw_End();
}
