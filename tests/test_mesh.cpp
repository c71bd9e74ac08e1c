// Meshes and procedural shapes: capacity rules, lookups, matcap coordinates, star geometry, drawing.
#include <GL/gl.h>

#include <cmath>
#include <functional>

#include "capture.h"
#include "gl-fixture.h"
#include "vrel/vrel-log.h"
#include "vrel/vrel-mesh.h"

// Builds small meshes by hand and through the shape makers, then checks their arrays, their
// lookups and what drawing them produces. The memory tests run without a fixture; the drawing
// tests use the GL one and read back either batched corners or pixels. Expected corners are worked
// out from radius, sharpness and angle, so comparisons allow a small rounding error. Tests that
// raise the log level to see error messages set it back to 1 themselves, since the level is shared
// by the whole process.
static void ExpectNear(vec3 v, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-5) << what;
    EXPECT_NEAR(v.y, y, 1e-5) << what;
    EXPECT_NEAR(v.z, z, 1e-5) << what;
}

TEST(Mesh, InitWithEachFlagCombination)
{
    // Counting from 0 to 7 walks the combinations of the low three bits. Positions and indices
    // must exist whatever the flags; an optional array exists exactly when its flag is set.
    for (unsigned flags = 0; flags < 8; ++flags) {
        Mesh mesh = {};
        Mesh_Init(&mesh, 4, 6, flags);
        EXPECT_EQ(mesh.vertexCount, 4u);
        EXPECT_EQ(mesh.indexCount, 6u);
        EXPECT_NE(mesh.positions, nullptr);
        EXPECT_NE(mesh.indices, nullptr);
        EXPECT_EQ(mesh.normals != nullptr, (flags & MeshFlagNormals) != 0) << flags;
        EXPECT_EQ(mesh.uvs != nullptr, (flags & MeshFlagUVs) != 0) << flags;
        EXPECT_EQ(mesh.colors != nullptr, (flags & MeshFlagColors) != 0) << flags;
    }
}

TEST(Mesh, ImpossibleSizesLeaveAnEmptyMesh)
{
    // Errors print at level 3 only, so the message could not be captured at the usual level 1.
    Log_SetLevel(3);
    // Indices are 16 bits wide and reach vertex 65535, so 65537 vertices are too many. The -1
    // turns into the largest size_t, as a negative count would.
    for (size_t vertices : {static_cast<size_t>(65537), static_cast<size_t>(-1)}) {
        Mesh mesh = {};
        std::string out = CaptureStdout([&] { Mesh_Init(&mesh, vertices, 3, MeshFlagNormals); });
        EXPECT_NE(out.find("Mesh_Init: cannot make a mesh"), std::string::npos);
        EXPECT_EQ(mesh.vertexCount, 0u);
        EXPECT_EQ(mesh.indexCount, 0u);
        EXPECT_EQ(mesh.positions, nullptr);
        Mesh_AddPosition(&mesh, {1, 2, 3}); // ignored, no crash
        ExpectNear(Mesh_GetPositionFromArray(&mesh, 0), 0, 0, 0, "empty");
    }
    Mesh mesh = {};
    // The limit itself is accepted: 65536 vertices use the indices 0 to 65535.
    Mesh_Init(&mesh, 65536, 3, 0);
    EXPECT_EQ(mesh.vertexCount, 65536u);
    Log_SetLevel(1);
}

TEST(Mesh, SequentialBuildingCapacity)
{
    Mesh mesh = {};
    Mesh_Init(&mesh, 2, 3, MeshFlagNormals | MeshFlagUVs | MeshFlagColors);
    Mesh_AddPosition(&mesh, {1, 2, 3});
    Mesh_AddNormal(&mesh, {0, 0, 1});
    Mesh_AddUV(&mesh, {0.5f, 0.25f});
    Mesh_AddColor(&mesh, {1, 0, 0});
    Mesh_AddPosition(&mesh, {4, 5, 6});
    Mesh_AddNormal(&mesh, {0, 1, 0});
    Mesh_AddPosition(&mesh, {7, 8, 9}); // beyond the capacity: nothing written
    // The refused position still advances the counter. Otherwise the normal added next would
    // belong to vertex 1 and overwrite its (0, 1, 0).
    EXPECT_EQ(mesh.nextVertex, 3);
    Mesh_AddNormal(&mesh, {9, 9, 9}); // the third vertex does not exist either
    ExpectNear(Mesh_GetPositionFromArray(&mesh, 0), 1, 2, 3, "vertex 0");
    ExpectNear(Mesh_GetPositionFromArray(&mesh, 1), 4, 5, 6, "vertex 1");
    ExpectNear(Mesh_GetNormalFromArray(&mesh, 0), 0, 0, 1, "normal 0");
    EXPECT_EQ(mesh.uvs[1], 0.25f);
    EXPECT_EQ(mesh.colors[0], 1.0f);
    ExpectNear(Mesh_GetNormalFromArray(&mesh, 1), 0, 1, 0, "normal 1 untouched");
}

TEST(Mesh, TrianglesAndTheirIndices)
{
    Mesh mesh = {};
    Mesh_Init(&mesh, 3, 6, 0);
    // The last argument is the triangle's number and the result is the number after it, so calls
    // can be chained. Triangle n fills indices 3n to 3n + 2: six indices hold triangles 0 and 1,
    // while triangle 2 would need 6 to 8.
    EXPECT_EQ(Mesh_AddTriangle(&mesh, 0, 1, 2, 0), 1u);
    EXPECT_EQ(Mesh_AddTriangle(&mesh, 2, 1, 0, 1), 2u);
    EXPECT_EQ(Mesh_AddTriangle(&mesh, 5, 5, 5, 2), 3u); // beyond: ignored, still counted
    unsigned short a = 9, b = 9, c = 9;
    EXPECT_TRUE(Mesh_GetTriangleIndices(&mesh, 1, a, b, c));
    EXPECT_EQ(a, 2);
    EXPECT_EQ(c, 0);
    // The 9s are markers: a failed lookup must leave the caller's variables as they were.
    a = b = c = 9;
    EXPECT_FALSE(Mesh_GetTriangleIndices(&mesh, 2, a, b, c));
    EXPECT_EQ(a, 9);
    Mesh_SetDrawingIndex(&mesh, 5, 1);
    EXPECT_EQ(mesh.indices[5], 1);
    Mesh_SetDrawingIndex(&mesh, 6, 1); // ignored
}

TEST(Mesh, LookupsOutOfRangeLogAtLevelThree)
{
    Mesh mesh = {};
    Mesh_Init(&mesh, 3, 3, 0);
    Mesh_AddTriangle(&mesh, 0, 1, 2, 0);
    std::string quiet = CaptureStdout([&] { ExpectNear(Mesh_GetPosition(&mesh, 3), 0, 0, 0, "element 3"); });
    EXPECT_EQ(quiet, "");
    Log_SetLevel(3);
    struct Row {
        std::function<vec3()> lookup;
        vec3 expected;
        const char* log;
    };
    // Mesh_GetPosition and Mesh_GetNormal take a place in the index list, the FromArray forms a
    // vertex number; both limits are 3 here. A bad place gives a zero normal, whereas a bad vertex
    // or a missing normal array gives (0, 1, 0).
    const Row rows[] = {
        {[&] { return Mesh_GetPosition(&mesh, 3); }, {0, 0, 0}, "No such index! 3 > 3\n"},
        {[&] { return Mesh_GetNormal(&mesh, -1); }, {0, 0, 0}, "No such index! -1 > 3\n"},
        {[&] { return Mesh_GetPositionFromArray(&mesh, 3); }, {0, 0, 0}, "index 3 > 3 vertexCount!\n"},
        {[&] { return Mesh_GetNormalFromArray(&mesh, 3); }, {0, 1, 0}, "index 3 > 3 vertexCount!\n"},
        {[&] { return Mesh_GetNormal(&mesh, 0); }, {0, 1, 0}, ""}, // no normal array: the fallback
        {[&] { return Mesh_GetNormalFromArray(&mesh, 1); }, {0, 1, 0}, ""},
    };
    for (const Row& row : rows) {
        vec3 v;
        // The lookup runs inside the capture, so the text compared belongs to this row alone.
        std::string out = CaptureStdout([&] { v = row.lookup(); });
        EXPECT_EQ(out, row.log);
        ExpectNear(v, row.expected.x, row.expected.y, row.expected.z, row.log);
    }
    Log_SetLevel(1);
}

TEST(Mesh, MatcapCoordinates)
{
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    Mesh mesh = {};
    Mesh_Init(&mesh, 3, 0, MeshFlagNormals | MeshFlagUVs);
    Mesh_AddPosition(&mesh, {0, 0, -1});
    Mesh_AddNormal(&mesh, {0, 0, 1});
    Mesh_AddPosition(&mesh, {0, 0, -1});
    Mesh_AddNormal(&mesh, {0.6f, 0, 0.8f});
    Mesh_AddPosition(&mesh, {2, 3, 4});
    Mesh_AddNormal(&mesh, {0, 1, 0});
    // The translation sits in the last row, the layout GL uses. It moves (2, 3, 4) to the origin,
    // where the direction from eye to vertex has no length.
    const float toEye[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-2, -3, -4, 1}}; // vertex 2 onto the eye
    Mesh_CalculateMatcapUVs(&mesh, identity, identity);
    EXPECT_NEAR(mesh.uvs[0], 0.5f, 1e-6);
    EXPECT_NEAR(mesh.uvs[1], 0.5f, 1e-6);
    // The normal leans to x = 0.6, and 0.6 / 2 + 0.5 = 0.8. Vertex 0 faces the eye and lands in
    // the middle, at 0.5.
    EXPECT_NEAR(mesh.uvs[2], 0.8f, 1e-6);
    EXPECT_NEAR(mesh.uvs[3], 0.5f, 1e-6);
    Mesh_CalculateMatcapUVs(&mesh, toEye, identity);
    // A vertex on the eye must give the middle of the picture, not a NaN from dividing by a zero
    // length.
    EXPECT_EQ(mesh.uvs[4], 0.5f);
    EXPECT_EQ(mesh.uvs[5], 0.5f);

    Mesh bare = {};
    Mesh_Init(&bare, 1, 0, MeshFlagUVs); // no normals: the coordinates stay untouched
    // 7 lies outside the 0 to 1 range of matcap coordinates, so any write would show.
    bare.uvs[0] = 7;
    Mesh_AddPosition(&bare, {0, 0, -1});
    Mesh_CalculateMatcapUVs(&bare, identity, identity);
    EXPECT_EQ(bare.uvs[0], 7.0f);
}

TEST(Shapes, IcosahedronAndQuad)
{
    Mesh* ico = Mesh_CreateIcosahedron(MeshFlagNormals);
    EXPECT_STREQ(ico->name, "Icosahedron");
    EXPECT_EQ(ico->vertexCount, 12u);
    EXPECT_EQ(ico->indexCount, 60u);
    // On a unit sphere around the origin a vertex's normal equals its position, so both pointers
    // share one array. Changing or releasing one therefore affects the other.
    EXPECT_EQ(ico->normals, ico->positions);
    EXPECT_EQ(ico->nextVertex, 0);
    for (u32 v = 0; v < 12; ++v) {
        vec3 p = Mesh_GetPositionFromArray(ico, v);
        EXPECT_NEAR(sqrtf(p.x * p.x + p.y * p.y + p.z * p.z), 1.0f, 1e-6);
    }
    EXPECT_EQ(ico->indices[0], 1);
    EXPECT_EQ(ico->indices[59], 7);
    EXPECT_EQ(Mesh_CreateIcosahedron(0)->normals, nullptr);

    Mesh* quad = Mesh_CreateQuad(MeshFlagNormals | MeshFlagUVs);
    EXPECT_STREQ(quad->name, "Quad");
    const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(quad->uvs[i], uvs[i]);
    for (int v = 0; v < 4; ++v) ExpectNear(Mesh_GetNormalFromArray(quad, v), 0, 0, 1, "quad normal");
    ExpectNear(Mesh_GetPositionFromArray(quad, 2), 0.5f, 0.5f, 0, "quad corner");
    // The two triangles share the diagonal from corner 0 to corner 2.
    const u16 order[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(quad->indices[i], order[i]);
    Mesh* plain = Mesh_CreateQuad(0);
    EXPECT_EQ(plain->normals, nullptr);
    EXPECT_EQ(plain->uvs, nullptr);
}

TEST(Shapes, StarAndStarBorderVertices)
{
    Mesh* star = CreateStar(0, 1, 0.5f, 4, false, 0);
    // One centre plus three vertices per point (tip, valley before, valley after) makes 1 + 3 * 4
    // = 13. Two triangles per point make 4 * 2 * 3 = 24 indices.
    EXPECT_EQ(star->vertexCount, 13u);
    EXPECT_EQ(star->indexCount, 24u);
    EXPECT_EQ(star->name, nullptr);
    EXPECT_EQ(star->nextVertex, 13);
    ExpectNear(Mesh_GetPositionFromArray(star, 0), 0, 0, 0, "centre");
    ExpectNear(Mesh_GetPositionFromArray(star, 1), cosf(M_PI / 4), sinf(M_PI / 4), 0, "tip 0");
    // Sharpness 0.5 puts valleys at radius 1 * (1 - 0.5) = 0.5. They lie at angles 0 and 90
    // degrees, with the tip halfway between at 45.
    ExpectNear(Mesh_GetPositionFromArray(star, 2), 0.5f, 0, 0, "valley before");
    ExpectNear(Mesh_GetPositionFromArray(star, 3), 0, 0.5f, 0, "valley after");
    // Both triangles of a point run the same way round: centre, tip, valley before, then centre,
    // valley after, tip.
    const u16 first[6] = {0, 1, 2, 0, 3, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(star->indices[i], first[i]);

    Mesh* twoSided = CreateStar(2, 1, 0.5f, 4, true, 0);
    EXPECT_EQ(twoSided->vertexCount, 26u);
    EXPECT_EQ(twoSided->indexCount, 48u);
    ExpectNear(Mesh_GetPositionFromArray(twoSided, 13), 0, -2, 0, "back centre");
    // The back starts at vertex 13, so 14 is its first tip and 15 would be the valley before it.
    // Holding the valley after it instead reverses the winding, which makes the back face the
    // other way.
    ExpectNear(Mesh_GetPositionFromArray(twoSided, 15), 0, 0.5f, 0, "back valleys swapped");
    // Back indices are shifted by the 13 front vertices and must still stay below 26.
    for (u32 i = 0; i < twoSided->indexCount; ++i) EXPECT_LT(twoSided->indices[i], 26);

    Mesh* border = Mesh_CreateStarBorder(5, 0.1f, 1, 0.5f, 0);
    // Six vertices per point, an inner and an outer copy of tip and two valleys, make 30. Four
    // triangles per point make 5 * 4 * 3 = 60 indices.
    EXPECT_EQ(border->vertexCount, 30u);
    EXPECT_EQ(border->indexCount, 60u);
    // The inner outline is the outer one scaled by 1 - width: 0.5 * 0.9 = 0.45.
    ExpectNear(Mesh_GetPositionFromArray(border, 1), 0.45f, 0, 0, "inner valley");
    ExpectNear(Mesh_GetPositionFromArray(border, 2), 0.5f, 0, 0, "outer valley");
    ExpectNear(Mesh_GetPositionFromArray(border, 3), cosf(M_PI / 5), sinf(M_PI / 5), 0, "outer tip");
    EXPECT_EQ(Mesh_CreateStarBorder(0, 0.1f, 1, 0.5f, 0)->indexCount, 0u);
    EXPECT_EQ(CreateStar(0, 1, 0.5f, -2, false, 0)->vertexCount, 0u); // refused size, empty mesh
}

// The triangles Mesh_DrawStarBorder sends, read from the drawing layer's batch in window
// coordinates, as GL feedback lays them out: a token, the count 3, then (x, y) of each corner.
static std::vector<float> FeedbackOfStarBorder(int points, float width, float radius, float sharpness)
{
    // Empties the batch first, or corners left by an earlier star would be counted with this one.
    // The check that zero points give nothing depends on it.
    Draw_Flush();
    Draw_MatrixMode(DrawProjection);
    Draw_LoadIdentity();
    Draw_MatrixMode(DrawModelView);
    Draw_LoadIdentity();
    Draw_Scale(0.5f, 0.5f, 1); // keep the whole star inside the clip volume
    Mesh_DrawStarBorder(points, width, radius, sharpness);
    std::vector<float> triangles;
    std::vector<vec3> corners = GLFixture::Batched();
    for (size_t corner = 0; corner < corners.size(); ++corner) {
        // Starts a record of eight floats per triangle. The token is a plain 0 that keeps the
        // layout; nothing reads it.
        if (corner % 3 == 0) triangles.insert(triangles.end(), {0.0f, 3.0f});
        triangles.insert(triangles.end(), {corners[corner].x, corners[corner].y});
    }
    return triangles;
}

class StarBorderDrawing : public GLFixture {};

TEST_F(StarBorderDrawing, VertexStream)
{
    std::vector<float> feedback = FeedbackOfStarBorder(5, 0.1f, 1, 0.5f);
    // Five points with four triangles each give the 20 records.
    ASSERT_EQ(feedback.size(), 20u * 8); // 20 polygons: token, count, three (x, y)
    // Window coordinates of unit point p under the 0.5 scale: (p * 0.5 + 1) * 320, (p * 0.5 + 1) * 240.
    auto windowX = [](float x) { return (x * 0.5f + 1) * 320; };
    auto windowY = [](float y) { return (y * 0.5f + 1) * 240; };
    float half = static_cast<float>(M_PI / 5);
    // The first record's corners start at offset 2, behind token and count: inner tip, inner
    // valley, outer valley. The inner valley, for example, lies at x = (0.45 * 0.5 + 1) * 320 =
    // 392.
    EXPECT_NEAR(feedback[2], windowX(0.9f * cosf(half)), 1e-3);
    EXPECT_NEAR(feedback[3], windowY(0.9f * sinf(half)), 1e-3);
    EXPECT_NEAR(feedback[4], windowX(0.45f), 1e-3);
    EXPECT_NEAR(feedback[5], windowY(0), 1e-3);
    EXPECT_NEAR(feedback[6], windowX(0.5f), 1e-3);
    EXPECT_NEAR(feedback[7], windowY(0), 1e-3);

    EXPECT_TRUE(FeedbackOfStarBorder(0, 0.1f, 1, 0.5f).empty());
    // Sharpness 1 puts both valleys on the centre; sharpness 0 makes regular decagons.
    std::vector<float> sharp = FeedbackOfStarBorder(5, 0.1f, 1, 1.0f);
    // Offsets 4 and 6 are the x of the inner and outer valley. Sharpness 1 gives both radius 0, so
    // x = 320; sharpness 0 leaves them at 0.9 and 1.0, so x = 464 and 480.
    EXPECT_NEAR(sharp[4], windowX(0), 1e-3);
    EXPECT_NEAR(sharp[6], windowX(0), 1e-3);
    std::vector<float> round = FeedbackOfStarBorder(5, 0.1f, 1, 0.0f);
    EXPECT_NEAR(round[4], windowX(0.9f), 1e-3);
    EXPECT_NEAR(round[6], windowX(1.0f), 1e-3);
}

// The stars and the plain quad are drawn in pure green, so the green channel alone separates them
// from the background.
static bool IsLit(Pixel p) { return p.g > 128; }

TEST_F(StarBorderDrawing, BandIsWhereTheGeometrySaysAndTheCentreStaysEmpty)
{
    Draw_Translate(320, 240, 0);
    // One unit becomes 200 pixels, so the radii in the geometry read directly as pixel distances
    // from (320, 240).
    Draw_Scale(200, 200, 1);
    Draw_Color3f(0, 1, 0);
    Mesh_DrawStarBorder(5, 0.1f, 1, 0.5f);
    // The corners of this square are about 28 pixels from the centre, while the band comes no
    // nearer than its inner valleys at 90.
    EXPECT_EQ(CountPixels(300, 220, 340, 260, IsLit), 0); // the centre
    // Along the first tip (angle 36 degrees) the band covers radii 0.9 to 1.0: 180 to 200 pixels.
    float c = cosf(M_PI / 5), s = sinf(M_PI / 5);
    // 190 is the middle of the band; 170 and 210 miss it by 10 pixels, so cutting the coordinates
    // to whole pixels cannot change the answer.
    EXPECT_TRUE(IsLit(ReadPixel(static_cast<int>(320 + 190 * c), static_cast<int>(240 + 190 * s))));
    EXPECT_FALSE(IsLit(ReadPixel(static_cast<int>(320 + 170 * c), static_cast<int>(240 + 170 * s))));
    EXPECT_FALSE(IsLit(ReadPixel(static_cast<int>(320 + 210 * c), static_cast<int>(240 + 210 * s))));
    // Along the first valley (angle 0) the band covers 0.45 to 0.5: 90 to 100 pixels.
    EXPECT_TRUE(IsLit(ReadPixel(320 + 95, 240)));
    EXPECT_FALSE(IsLit(ReadPixel(320 + 80, 240)));
}

TEST_F(StarBorderDrawing, MeshDrawElementsAndPoints)
{
    Mesh* quad = Mesh_CreateQuad(MeshFlagNormals | MeshFlagUVs);
    Draw_Translate(320, 240, 0);
    // The quad reaches 0.5 units, or 50 pixels, from its centre: its upper corner is at (370,
    // 290). The probes at (365, 285) and (375, 295) lie just inside and just outside.
    Draw_Scale(100, 100, 1);
    Draw_Color3f(0, 1, 0);
    Mesh_DrawElements(quad);
    EXPECT_TRUE(IsLit(ReadPixel(320, 240)));
    EXPECT_TRUE(IsLit(ReadPixel(365, 285)));
    EXPECT_FALSE(IsLit(ReadPixel(375, 295)));
    // A mesh with colours draws them, and the current colour stays for what follows.
    Mesh* coloured = Mesh_CreateQuad(MeshFlagColors);
    // Colours are stored as three floats per vertex; this makes each vertex red.
    for (u32 v = 0; v < coloured->vertexCount; ++v) coloured->colors[v * 3] = 1, coloured->colors[v * 3 + 1] = coloured->colors[v * 3 + 2] = 0;
    // The move is measured in scaled units, so -2 means 200 pixels to the left and the centre
    // lands at x = 120.
    Draw_Translate(-2, 0, 0);
    Mesh_DrawElements(coloured);
    EXPECT_TRUE(PixelNear(ReadPixel(120, 240), 255, 0, 0));
    float colour[4];
    Draw_GetColour(colour);
    EXPECT_EQ(colour[0], 0.0f);
    EXPECT_EQ(colour[1], 1.0f);
    Draw_Translate(2, 0, 0);
    Mesh* star = CreateStar(0, 1, 0.5f, 5, false, 0);
    Mesh_DrawPoints(star);
    Mesh_DrawLines(quad);
    Mesh_DrawNormals(quad);
    // The point, line and normal drawing above is checked only for raising no GL error. The quad
    // was made with normals, so there are some to draw.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(Mesh, DebugPrint)
{
    Mesh* quad = Mesh_CreateQuad(MeshFlagNormals);
    std::string out = CaptureStdout([&] { Mesh_DebugPrint(quad); });
    // rfind with position 0 can match only at the start, so this tests that the output begins with
    // the text.
    EXPECT_EQ(out.rfind("Quad mesh has 4 vertices and 6 indices\n0: Pos -0.50, -0.50, 0.00\n", 0), 0u) << out;
    // After a blank line a second list starts again at 0, this time with the normal behind the
    // position.
    EXPECT_NE(out.find("\n\n0: Pos -0.50, -0.50, 0.00\tN 0.00, 0.00, 1.00\n"), std::string::npos);
}
