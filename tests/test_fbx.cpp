// FBX import: small ASCII FBX files written by the tests, one per case of the import, and the real
// files of the shared test data compared with assimp's own view of each.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cmath>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <assimp/config.h>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include "capture.h"
#include "process.h"
#include "vrel/vrel-loaders.h"
#include "vrel/vrel-log.h"

// ---------------------------------------------------------------------------------------------
// Fixtures: an ASCII FBX 7.4 file from its objects and connections

static std::string Numbers(const std::vector<double>& values)
{
    // Default stream formatting keeps six significant digits and drops trailing zeros, so 1.0 is
    // written as 1 and a polygon index passed as a double still reads as a whole number. An index
    // of 1000000 or more would come out as 1e+06.
    std::ostringstream text;
    for (size_t i = 0; i < values.size(); ++i) text << (i ? "," : "") << values[i];
    return text.str();
}

// The count after the star comes from the vector itself, so it cannot disagree with the numbers
// that follow.
static std::string Array(const char* name, const std::vector<double>& values)
{
    return std::string("\t\t") + name + ": *" + std::to_string(values.size()) + " {\n\t\t\ta: " + Numbers(values) + "\n\t\t}\n";
}

// A mesh with per-corner normals (0, 0, 1) when asked, per-corner texture coordinates when given,
// and material 0 on every polygon.
static std::string Geometry(int id, const char* name, const std::vector<double>& vertices, const std::vector<double>& polygons,
                            bool normals, const std::vector<double>& uvs = {})
{
    // FBX marks the last corner of a polygon by storing it as -index - 1: {0, 1, -3} is the
    // triangle 0, 1, 2. Callers pass polygons already in that form.
    std::string text = "\tGeometry: " + std::to_string(id) + ", \"Geometry::" + name + "\", \"Mesh\" {\n" +
                       Array("Vertices", vertices) + Array("PolygonVertexIndex", polygons) + "\t\tGeometryVersion: 124\n";
    // The Layer block at the end has to list each layer element by type and index, so its entries
    // are gathered here while the elements themselves go into text.
    std::string layers;
    if (normals) {
        std::vector<double> up;
        // ByPolygonVertex with Direct needs one normal for each entry of polygons, not for each
        // vertex: a quad's four entries give 12 numbers.
        for (size_t i = 0; i < polygons.size(); ++i) up.insert(up.end(), {0, 0, 1});
        text += "\t\tLayerElementNormal: 0 {\n\t\t\tVersion: 101\n\t\t\tMappingInformationType: \"ByPolygonVertex\"\n"
                "\t\t\tReferenceInformationType: \"Direct\"\n" + Array("Normals", up) + "\t\t}\n";
        layers += "\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementNormal\"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n";
    }
    // Two numbers are needed for each polygon corner, in corner order; nothing checks the length
    // here. A triangle takes six.
    if (!uvs.empty()) {
        text += "\t\tLayerElementUV: 0 {\n\t\t\tVersion: 101\n\t\t\tName: \"map1\"\n\t\t\tMappingInformationType: \"ByPolygonVertex\"\n"
                "\t\t\tReferenceInformationType: \"Direct\"\n" + Array("UV", uvs) + "\t\t}\n";
        layers += "\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementUV\"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n";
    }
    // AllSame with the single index 0 gives every polygon the first material linked to the model,
    // which is why the tests link a material to the Model and not to the Geometry.
    text += "\t\tLayerElementMaterial: 0 {\n\t\t\tVersion: 101\n\t\t\tMappingInformationType: \"AllSame\"\n"
            "\t\t\tReferenceInformationType: \"IndexToDirect\"\n\t\t\tMaterials: *1 {\n\t\t\t\ta: 0\n\t\t\t}\n\t\t}\n";
    layers += "\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementMaterial\"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n";
    return text + "\t\tLayer: 0 {\n\t\t\tVersion: 100\n" + layers + "\t\t}\n\t}\n";
}

// Translation is in the file's own unit and axes (see Space), rotation in degrees. The type has to
// suit what is linked to the node: "Mesh" for a Geometry, "Light" for a light attribute.
static std::string Model(int id, const char* name, const char* type, const std::vector<double>& translation = {0, 0, 0},
                         const std::vector<double>& rotation = {0, 0, 0}, const std::vector<double>& scaling = {1, 1, 1})
{
    return "\tModel: " + std::to_string(id) + ", \"Model::" + name + "\", \"" + type +
           "\" {\n\t\tVersion: 232\n\t\tProperties70:  {\n"
           "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\"," + Numbers(translation) + "\n"
           "\t\t\tP: \"Lcl Rotation\", \"Lcl Rotation\", \"\", \"A\"," + Numbers(rotation) + "\n"
           "\t\t\tP: \"Lcl Scaling\", \"Lcl Scaling\", \"\", \"A\"," + Numbers(scaling) + "\n\t\t}\n\t}\n";
}

// Objects are told apart by id, so two materials may carry the same name; MaterialsAreSharedByName
// relies on that.
static std::string MaterialObject(int id, const char* name)
{
    return "\tMaterial: " + std::to_string(id) + ", \"Material::" + name + "\", \"\" {\n\t\tVersion: 102\n"
           "\t\tShadingModel: \"lambert\"\n\t}\n";
}

// FBX light types: 1 is directional, 2 spot, 3 area. The extra text is pasted inside Properties70,
// so it must be whole P: lines, each ending in a newline. Every attribute has the name "Light";
// the light names the tests expect are those of the Model it is linked to.
static std::string LightAttribute(int id, int type, const std::string& extra)
{
    return "\tNodeAttribute: " + std::to_string(id) + ", \"NodeAttribute::Light\", \"Light\" {\n\t\tProperties70:  {\n"
           "\t\t\tP: \"LightType\", \"enum\", \"\", \"\"," + std::to_string(type) + "\n" + extra +
           "\t\t}\n\t\tTypeFlags: \"Light\"\n\t}\n";
}

// Child first, then parent; parent 0 is the file's root. A node that should appear in the scene
// needs a link to 0 or to another linked node.
static std::string Link(int child, int parent) { return "\tC: \"OO\"," + std::to_string(child) + "," + std::to_string(parent) + "\n"; }

// The file's axes and unit: Y up in metres unless asked otherwise.
struct Space {
    // Axes are numbered 0 for x, 1 for y and 2 for z, and a sign of -1 reverses one. The remaining
    // axis, CoordAxis, is fixed to +x in WriteFbx.
    int up = 1, upSign = 1, front = 2, frontSign = 1;
    // Centimetres in one file unit: 100 means the file is in metres, 1 that it is in centimetres.
    double unit = 100;
};

// Returns the path of the file in the scratch folder. A second call with the same name overwrites
// the first file, so each test uses a name of its own.
static std::string WriteFbx(const std::string& name, const std::string& objects, const std::string& links, Space space = {})
{
    std::string path = ScratchDir() + "/" + name;
    auto setting = [](const char* key, const char* type, double value) {
        std::ostringstream text;
        text << "\t\tP: \"" << key << "\", \"" << type << "\", \"Integer\", \"\"," << value << "\n";
        return text.str();
    };
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before the path is returned.
    std::ofstream(path) << "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n"
                        << "GlobalSettings:  {\n\tVersion: 1000\n\tProperties70:  {\n"
                        << setting("UpAxis", "int", space.up) << setting("UpAxisSign", "int", space.upSign)
                        << setting("FrontAxis", "int", space.front) << setting("FrontAxisSign", "int", space.frontSign)
                        << setting("CoordAxis", "int", 0) << setting("CoordAxisSign", "int", 1)
                        << setting("UnitScaleFactor", "double", space.unit) << "\t}\n}\n"
                        << "Objects:  {\n" << objects << "}\nConnections:  {\n" << links << "}\n";
    return path;
}

// Counter-clockwise seen from +z, which agrees with the normal (0, 0, 1) that Geometry writes.
static const std::vector<double> TRIANGLE = {0, 0, 0, 1, 0, 0, 0, 1, 0};

// A triangle mesh node "Tri" under the root with material "Shared".
static std::string TriangleFile(const std::string& name, const std::vector<double>& translation = {0, 0, 0},
                                const std::vector<double>& rotation = {0, 0, 0}, const std::vector<double>& scaling = {1, 1, 1})
{
    // The usual trio of links: the node under the root, then the geometry and the material under
    // the node. The ids are free to choose but must differ within a file.
    return WriteFbx(name,
                    Geometry(10, "Tri", TRIANGLE, {0, 1, -3}, true, {0.25, 0.25, 1, 0, 0, 1}) +
                        Model(20, "Tri", "Mesh", translation, rotation, scaling) + MaterialObject(30, "Shared"),
                    Link(20, 0) + Link(10, 20) + Link(30, 20));
}

// Runs the import with its standard output captured, so a test can check the messages; out is
// replaced, not appended to. The result is null when the file is refused, so tests check it before
// use.
static Scene* Load(const std::string& path, std::string* out = nullptr)
{
    Scene* scene = nullptr;
    std::string text = CaptureStdout([&] { scene = FBX_Load(path.c_str()); });
    if (out != nullptr) *out = text;
    return scene;
}

// ---------------------------------------------------------------------------------------------
// The cases of the import

TEST(FbxImport, OneTriangleUnderTheRoot)
{
    std::string path = TriangleFile("triangle.fbx");
    std::string out;
    Scene* scene = Load(path, &out);
    ASSERT_NE(scene, nullptr);
    Node* root = Scene_GetRootNode(scene);
    ASSERT_EQ(root->children.size(), 1u);
    Mesh* mesh = root->children[0]->mesh;
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount, 3u);
    ASSERT_EQ(mesh->indexCount, 3u);
    for (u16 i = 0; i < 3; ++i) EXPECT_EQ(mesh->indices[i], i);
    // Positions are packed three floats to a vertex, so entry 3 is the x of the second one.
    EXPECT_EQ(mesh->positions[3], 1.0f);   // the second corner (1, 0, 0)
    EXPECT_EQ(mesh->normals[2], 1.0f);     // (0, 0, 1)
    EXPECT_EQ(mesh->uvs[0], 0.25f);        // (0.25, 0.25) stored as (0.25, 0.75)
    EXPECT_EQ(mesh->uvs[1], 0.75f);
    EXPECT_STREQ(mesh->name, "Tri");
    // The root's empty indentation, then one tab and the mesh line.
    EXPECT_EQ(out, "Reading fbx file " + path + "\n\tMesh Tri (0) with 1 faces, 3 normals,3 uvs\n");
}

TEST(FbxImport, AQuadIsSplitIntoTwoTrianglesSharingCorners0And2)
{
    std::string path = WriteFbx("quad.fbx", Geometry(10, "Quad", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, -4}, true) +
                                                Model(20, "Quad", "Mesh") + MaterialObject(30, "M"),
                                Link(20, 0) + Link(10, 20) + Link(30, 20));
    Scene* scene = Load(path);
    ASSERT_NE(scene, nullptr);
    Mesh* mesh = Scene_GetNode(scene, "Quad")->mesh;
    ASSERT_NE(mesh, nullptr);
    // Room is made for two triangles of three vertices, six slots, though the quad fills just the
    // first four with its corners; the indices reuse slots 0 and 2.
    EXPECT_EQ(mesh->vertexCount, 6u);
    ASSERT_EQ(mesh->indexCount, 6u);
    const u16 expected[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(mesh->indices[i], expected[i]) << i;
    // Slot times three plus the axis: entry 7 is the y of slot 2.
    EXPECT_EQ(mesh->positions[2 * 3 + 1], 1.0f); // slot 2 is the corner (1, 1, 0)
    EXPECT_EQ(mesh->positions[3 * 3 + 0], 0.0f); // slot 3 is the corner (0, 1, 0)
    EXPECT_EQ(mesh->positions[3 * 3 + 1], 1.0f);
    for (int slot = 4; slot < 6; ++slot) EXPECT_EQ(mesh->positions[slot * 3 + 1], 0.0f) << "unfilled slots are zero";
}

TEST(FbxImport, LargerFacesAreFansAndPointsAndLinesAreSkipped)
{
    std::vector<double> pentagon = {0, 0, 0, 2, 0, 0, 3, 1, 0, 1, 2, 0, -1, 1, 0};
    // Two polygons share the index list: -5 closes the pentagon at corner 4, and 0, -2 is a line
    // from corner 0 to corner 1.
    std::string path = WriteFbx("pentagon.fbx", Geometry(10, "Penta", pentagon, {0, 1, 2, 3, -5, 0, -2}, false) +
                                                     Model(20, "Penta", "Mesh") + MaterialObject(30, "M"),
                                Link(20, 0) + Link(10, 20) + Link(30, 20));
    Scene* scene = Load(path);
    ASSERT_NE(scene, nullptr);
    Node* node = Scene_GetNode(scene, "Penta");
    ASSERT_NE(node, nullptr);
    Mesh* mesh = node->mesh;
    ASSERT_NE(mesh, nullptr);
    // A face of n corners becomes n - 2 triangles: the pentagon gives 3, so 9 indices. The
    // two-corner line adds none.
    ASSERT_EQ(mesh->indexCount, 9u);
    const u16 fan[9] = {0, 1, 2, 0, 2, 3, 0, 3, 4};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(mesh->indices[i], fan[i]) << i;
    EXPECT_EQ(mesh->normals, nullptr); // a mesh without normals imports, without an array for them
}

TEST(FbxImport, MaterialsAreSharedByName)
{
    std::string path = WriteFbx("shared.fbx",
                                Geometry(10, "A", TRIANGLE, {0, 1, -3}, true) + Geometry(11, "B", TRIANGLE, {0, 1, -3}, true) +
                                    Model(20, "A", "Mesh") + Model(21, "B", "Mesh") + MaterialObject(30, "Paint") +
                                    MaterialObject(31, "Paint"),
                                Link(20, 0) + Link(21, 0) + Link(10, 20) + Link(11, 21) + Link(30, 20) + Link(31, 21));
    Scene* scene = Load(path);
    ASSERT_NE(scene, nullptr);
    // Two material objects with different ids went in, one for each node; their equal names make
    // them one entry.
    ASSERT_EQ(scene->materials.size(), 1u);
    EXPECT_STREQ(scene->materials[0]->name, "Paint");
    EXPECT_EQ(scene->materials[0]->texture, nullptr);
    // Comparing pointers shows that both nodes refer to the same object and not to equal copies.
    EXPECT_EQ(Scene_GetNode(scene, "A")->material, scene->materials[0]);
    EXPECT_EQ(Scene_GetNode(scene, "B")->material, scene->materials[0]);
}

TEST(FbxImport, ANodesTranslationAndRotationButNotItsScale)
{
    Scene* scene = Load(TriangleFile("scaled.fbx", {1, 2, 3}, {0, 0, 90}, {2, 2, 2}));
    ASSERT_NE(scene, nullptr);
    Transform* t = Scene_GetNode(scene, "Tri")->transform;
    EXPECT_NEAR(t->position.x, 1.0f, 1e-5);
    EXPECT_NEAR(t->position.y, 2.0f, 1e-5);
    EXPECT_NEAR(t->position.z, 3.0f, 1e-5);
    EXPECT_NEAR(t->rotation.x, 0.0f, 1e-4);
    EXPECT_NEAR(t->rotation.z, 90.0f, 1e-4);
    // The file asks for a scale of 2 on each axis, yet the node keeps 1.
    EXPECT_EQ(t->scale.x, 1.0f);
    EXPECT_EQ(t->scale.z, 1.0f);
    // assimp puts $AssimpFbx$ into the names of helper nodes that it adds to hold pivots.
    // Following the first child is enough here, as the file has a single node under the root.
    for (Node* node = Scene_GetRootNode(scene); node != nullptr; node = node->children.empty() ? nullptr : node->children[0])
        EXPECT_EQ(std::string(node->name).find("$AssimpFbx$"), std::string::npos) << node->name;
}

TEST(FbxImport, AZUpFileInCentimetresComesInMetresWithYUp)
{
    Space zUp;
    // Up is +z and front is -y, the common Z-up arrangement.
    zUp.up = 2;
    zUp.front = 1;
    zUp.frontSign = -1;
    zUp.unit = 1; // centimetres
    // A vertex 100 cm along x on a node 100 cm up (z): 1 m along x and 1 m up (y) once converted.
    std::string path = WriteFbx("z-up.fbx", Geometry(10, "Tri", {100, 0, 0, 100, 10, 0, 100, 0, 10}, {0, 1, -3}, true) +
                                                 Model(20, "Tri", "Mesh", {0, 0, 100}) + MaterialObject(30, "M"),
                                Link(20, 0) + Link(10, 20) + Link(30, 20), zUp);
    Scene* scene = Load(path);
    ASSERT_NE(scene, nullptr);
    Node* root = Scene_GetRootNode(scene);
    Node* node = Scene_GetNode(scene, "Tri");
    // The unit conversion has to reach the vertices as well as the node's translation: 100 cm
    // becomes 1 in both.
    EXPECT_NEAR(node->mesh->positions[0], 1.0f, 1e-6);
    // The height is still in z, because the node keeps the file's axes and the root alone carries
    // the turn to Y up.
    EXPECT_NEAR(node->transform->position.z, 1.0f, 1e-6);
    // Drawn: the root turns the file's z up onto y.
    EXPECT_NEAR(root->transform->rotation.x, -90.0f, 1e-4);
    float angle = root->transform->rotation.x * static_cast<float>(M_PI) / 180.0f;
    // With the root at -90 degrees the sine is -1, so the height is -(-1) * 1 = 1 along y.
    float upY = -sinf(angle) * node->transform->position.z; // Rx turns (0, 0, z) to (0, -sin z, cos z)
    EXPECT_NEAR(upY, 1.0f, 1e-5);
}

TEST(FbxImport, ASpotLightWithQuadraticDecayAndAnAreaLight)
{
    // DecayType 2 is quadratic, so further down the quadratic attenuation must be 1 and the
    // constant and linear ones 0.
    std::string spot = "\t\t\tP: \"OuterAngle\", \"Number\", \"\", \"A\",30\n\t\t\tP: \"DecayType\", \"enum\", \"\", \"\",2\n"
                       "\t\t\tP: \"Intensity\", \"Number\", \"\", \"A\",100\n\t\t\tP: \"Color\", \"Color\", \"\", \"A\",1,0.5,0.25\n";
    std::string path = WriteFbx("lights.fbx",
                                LightAttribute(40, 2, spot) + Model(50, "Spot", "Light") + LightAttribute(41, 3, "") +
                                    Model(51, "Area", "Light") + LightAttribute(42, 1, "") + Model(52, "Sun", "Light"),
                                Link(50, 0) + Link(40, 50) + Link(51, 0) + Link(41, 51) + Link(52, 0) + Link(42, 52));
    Log_SetLevel(2);
    std::string out;
    Scene* scene = Load(path, &out);
    // The level goes back before the first ASSERT, since a failed ASSERT leaves the function at
    // once and would carry level 2 into the tests that follow.
    Log_SetLevel(1);
    ASSERT_NE(scene, nullptr);
    Light* light = Scene_GetNode(scene, "Spot")->light;
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->type, LightSpot);
    EXPECT_NEAR(light->spotAngle, 30.0f, 1e-4);
    EXPECT_EQ(light->constantAttenuation, 0.0f);
    EXPECT_EQ(light->linearAttenuation, 0.0f);
    EXPECT_EQ(light->quadraticAttenuation, 1.0f);
    EXPECT_NEAR(light->color.y, 0.5f, 1e-6);
    EXPECT_NEAR(light->intensity, 100.0f, 1e-4);
    EXPECT_STREQ(light->name, "Spot");
    EXPECT_NE(out.find("\tLight Spot, color: (1.00, 0.50, 0.25) intensity: 100.00 type: spot\n"), std::string::npos) << out;
    Light* area = Scene_GetNode(scene, "Area")->light;
    ASSERT_NE(area, nullptr);
    // An area light is not dropped: it arrives as a point light with an angle of 180, and the log
    // says that its kind is not supported.
    EXPECT_EQ(area->type, LightPoint);
    EXPECT_EQ(area->spotAngle, 180.0f);
    EXPECT_NE(out.find("Area and volumetric lights not supported\n"), std::string::npos) << out;
    EXPECT_EQ(Scene_GetNode(scene, "Sun")->light->type, LightDirectional);
}

TEST(FbxImport, AMeshOverTheVertexLimitIsLeftOutAndTheRestLoads)
{
    std::vector<double> vertices, polygons;
    // The indices are 16 bits wide and reach 65536 vertices; 22000 triangles of three corners need
    // 66000.
    const int triangles = 22000; // 66000 corners
    for (int i = 0; i < triangles; ++i) {
        // Each triangle sits at its own x, so no two share a corner and joining equal vertices
        // could not bring the mesh under the limit.
        vertices.insert(vertices.end(), {double(i), 0, 0, double(i), 1, 0, double(i), 0, 1});
        // The last triangle is written as 65997, 65998, -66000, where -66000 stands for corner
        // 65999.
        polygons.insert(polygons.end(), {double(3 * i), double(3 * i + 1), -double(3 * i + 2) - 1});
    }
    std::string path = WriteFbx("huge.fbx",
                                Geometry(10, "Huge", vertices, polygons, false) + Model(20, "Huge", "Mesh") +
                                    Geometry(11, "Small", TRIANGLE, {0, 1, -3}, false) + Model(21, "Small", "Mesh") +
                                    MaterialObject(30, "M"),
                                Link(20, 0) + Link(10, 20) + Link(21, 0) + Link(11, 21) + Link(30, 20) + Link(30, 21));
    std::string out;
    Scene* scene = Load(path, &out);
    ASSERT_NE(scene, nullptr);
    // The node stays in the scene without its mesh, so code that walks the nodes must allow for a
    // null mesh.
    EXPECT_EQ(Scene_GetNode(scene, "Huge")->mesh, nullptr);
    EXPECT_NE(out.find("Mesh Huge needs 66000 vertices, more than 65536: left out"), std::string::npos) << out.substr(0, 300);
    ASSERT_NE(Scene_GetNode(scene, "Small")->mesh, nullptr);
    EXPECT_EQ(Scene_GetNode(scene, "Small")->mesh->indexCount, 3u);
}

// An ASCII PLY file (assimp reads it as readily as FBX) of the given vertices and face lines.
static std::string WritePly(const std::string& name, const std::vector<std::string>& vertices, const std::vector<std::string>& faces)
{
    // The header's counts come from the vectors. A face line starts with its number of corners,
    // then their indices; the indices are not checked, which lets a test write a bad face on
    // purpose.
    std::string path = ScratchDir() + "/" + name;
    std::ofstream out(path);
    out << "ply\nformat ascii 1.0\nelement vertex " << vertices.size() << "\nproperty float x\nproperty float y\n"
        << "property float z\nelement face " << faces.size() << "\nproperty list uchar int vertex_indices\nend_header\n";
    for (const std::string& vertex : vertices) out << vertex << "\n";
    for (const std::string& face : faces) out << face << "\n";
    return path;
}

static Mesh* FirstMesh(Node* node)
{
    // Depth first, the node itself before its children; null when there is no mesh in the whole
    // subtree. It serves the PLY files, which have no node names to look up.
    if (node->mesh != nullptr) return node->mesh;
    for (Node* child : node->children)
        if (Mesh* mesh = FirstMesh(child)) return mesh;
    return nullptr;
}

// A face that points past the vertices is skipped and leaves no index entry behind: every entry
// lies inside the mesh (once the entries reserved for it stayed undefined, and GL read far outside).
TEST(FbxImport, ASkippedFaceLeavesNoIndexUndefined)
{
    // Three vertices have the indices 0 to 2, so corner 7 of the quad points past them while the
    // triangle after it is good.
    std::string path = WritePly("bad-face.ply", {"0 0 0", "1 0 0", "0 1 0"}, {"4 0 1 2 7", "3 0 1 2"});
    Scene* scene = Load(path);
    ASSERT_NE(scene, nullptr);
    Mesh* mesh = FirstMesh(scene->rootNode);
    ASSERT_NE(mesh, nullptr);
    // Just the triangle's three entries remain; had the quad's two triangles been counted too,
    // there would be nine.
    ASSERT_EQ(mesh->indexCount, 3u);
    for (u32 i = 0; i < mesh->indexCount; ++i) EXPECT_LT(mesh->indices[i], mesh->vertexCount) << i;
    EXPECT_EQ(mesh->indices[2], 2u);
}

// The 16-bit limit holds for the vertices a mesh really has: 11,000 quads are 44,000 corners (their
// 22,000 triangles would be 66,000 separate corners, which once had the mesh refused).
TEST(FbxImport, AMeshOfQuadsUnderTheLimitLoads)
{
    std::vector<std::string> vertices, faces;
    for (int i = 0; i < 11000; ++i) {
        // The quad lies in the plane x = i, so neighbouring quads share no corner and the file
        // really holds 44,000 distinct vertices.
        for (const char* corner : {" 0 0", " 1 0", " 1 1", " 0 1"}) vertices.push_back(std::to_string(i) + corner);
        faces.push_back("4 " + std::to_string(4 * i) + " " + std::to_string(4 * i + 1) + " " + std::to_string(4 * i + 2) + " " +
                        std::to_string(4 * i + 3));
    }
    std::string out;
    Scene* scene = Load(WritePly("quads.ply", vertices, faces), &out);
    ASSERT_NE(scene, nullptr);
    Mesh* mesh = FirstMesh(scene->rootNode);
    ASSERT_NE(mesh, nullptr) << out.substr(0, 400);
    EXPECT_EQ(mesh->indexCount, 66000u);
    // A quad's six entries end with its corner 3; for the last quad that is 4 * 10999 + 3 = 43999.
    EXPECT_EQ(mesh->indices[65999], 43999u);
    // The counter is a u32 because 66000 entries would wrap a u16 and the loop would not end.
    // ASSERT stops at the first bad entry instead of reporting thousands.
    for (u32 i = 0; i < mesh->indexCount; ++i) ASSERT_LT(mesh->indices[i], mesh->vertexCount) << i;
}

TEST(FbxImport, MissingAndDamagedFilesGiveTheReportAndNull)
{
    AnswerPromptsWithEndOfInput();
    std::string truncated = ScratchDir() + "/truncated.fbx";
    // Keeping the first 9000 bytes leaves a valid start with the rest cut off.
    ASSERT_TRUE(RunShell("head -c 9000 '" + std::string(VREL_TESTDATA_DIR) + "/fbx/maya_cube_7500_binary.fbx' > '" + truncated + "'"));
    // A file that once stopped the process inside assimp's own assertion (found by the fuzzer).
    std::string assertion = std::string(VREL_SOURCE_DIR) + "/tests/regressions/fbx/crash-df2c7fe76354fa851d255c2d5c6b3599c75f08e8";
    for (std::string path : {std::string("/nonexistent/scene.fbx"), truncated, assertion}) {
        std::string out;
        // A non-null marker that is never dereferenced: the check for null passes only if LoadFBX
        // itself returned null. The Load helper starts from null and could not show this.
        Scene* scene = reinterpret_cast<Scene*>(1);
        out = CaptureStdout([&] { scene = LoadFBX(path.c_str()); });
        EXPECT_EQ(scene, nullptr) << path;
        EXPECT_NE(out.find("Assert failed! source/cross/vrel-fbx:"), std::string::npos) << out;
        EXPECT_NE(out.find(":Cannot load fbx: "), std::string::npos) << out;
    }
}

// One byte of assimp's own embedded-texture test model changed: Debian's assimp frees a buffer twice
// on it. The import runs apart from the program, so the program refuses the file and goes on.
TEST(FbxImport, AFileThatCrashesTheImporterIsRefusedAndTheProgramGoesOn)
{
    AnswerPromptsWithEndOfInput();
    const std::string model = "/usr/share/assimp/models/FBX/embedded_ascii/box.FBX", damaged = ScratchDir() + "/crashes-assimp.fbx";
    // Overwrites the single byte at offset 15663 in the copy with a newline. Without conv=notrunc,
    // dd would cut the file off after that byte.
    ASSERT_TRUE(RunShell("cp " + model + " " + damaged + " && printf '\\n' | dd of=" + damaged +
                         " bs=1 seek=15663 conv=notrunc 2>/dev/null"))
        << "assimp's test models (assimp-testmodels) are installed by scripts/setup";
    // Checks the test's own premise: if the installed assimp reads this file without failing, the
    // refusal below no longer proves that a crash is survived.
    EXPECT_FALSE(RunShell("assimp info " + damaged + " > /dev/null 2>&1")) << "the file no longer crashes assimp itself";
    std::string out;
    Scene* scene = reinterpret_cast<Scene*>(1);
    out = CaptureStdout([&] { scene = LoadFBX(damaged.c_str()); });
    EXPECT_EQ(scene, nullptr);
    EXPECT_NE(out.find(":Cannot load fbx: the importer "), std::string::npos) << out;
    EXPECT_NE(out.find("the file is damaged"), std::string::npos) << out;
    Scene* whole = nullptr;
    // The undamaged model goes through the same loader in the same process, which shows that the
    // crash left nothing behind that stops later loads.
    CaptureStdout([&] { whole = LoadFBX(model.c_str()); });
    ASSERT_NE(whole, nullptr) << "the undamaged model still loads after the importer crashed";
    EXPECT_NE(Scene_GetRootNode(whole), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The real files

struct Counts {
    // CountNodes adds to these without resetting them, so they start at zero and each file needs a
    // fresh object.
    int nodes = 0, meshes = 0, lights = 0, cameras = 0;
};

static void CountNodes(const Node* node, Counts* counts)
{
    // The node itself counts, so a scene with nothing but its root gives 1.
    ++counts->nodes;
    counts->meshes += node->mesh != nullptr;
    counts->lights += node->light != nullptr;
    for (const Node* child : node->children) CountNodes(child, counts);
}

// assimp's own statistics for a file (its command-line viewer, which may also post-process).
static std::map<std::string, int> AssimpInfo(const std::string& path)
{
    std::string report = ScratchDir() + "/info.txt";
    RunShell("assimp info '" + path + "' > '" + report + "' 2>&1");
    std::ifstream in(report);
    std::map<std::string, int> values;
    for (std::string line; std::getline(in, line);) {
        size_t colon = line.find(':');
        // The lines of interest have the form "Meshes: 2". Those without a colon, or with a
        // parenthesis, are not plain counts.
        if (colon == std::string::npos || line.find('(') != std::string::npos) continue;
        std::string key = line.substr(0, colon);
        try {
            // stoi skips the leading blanks and throws when no number follows; such a line is
            // passed over. A repeated key keeps its last value, and a key that was never read
            // gives 0 through operator[].
            values[key] = std::stoi(line.substr(colon + 1));
        } catch (...) {
        }
    }
    return values;
}

// assimp's node tree as its library gives it with the importer's options (pivots folded into the
// nodes): the node count, and the nodes the import adds for meshes split by material.
static void AssimpNodes(const aiNode* node, int* nodes, int* splitParts)
{
    ++*nodes;
    // A node with three meshes adds 2, as its first mesh stays on the node itself. The test for
    // more than one also keeps a node without meshes from subtracting 1.
    if (node->mNumMeshes > 1) *splitParts += static_cast<int>(node->mNumMeshes) - 1;
    for (unsigned i = 0; i < node->mNumChildren; ++i) AssimpNodes(node->mChildren[i], nodes, splitParts);
}

static void ExpectNoHelperNodes(const Node* node, const std::string& path)
{
    // EXPECT and not ASSERT, so the walk goes on and names every helper node in the tree.
    EXPECT_EQ(std::string(node->name).find("$AssimpFbx$"), std::string::npos) << path << ": " << node->name;
    for (const Node* child : node->children) ExpectNoHelperNodes(child, path);
}

static std::vector<std::string> RealFiles()
{
    std::vector<std::string> files;
    std::string folder = std::string(VREL_TESTDATA_DIR) + "/fbx";
    DIR* directory = opendir(folder.c_str());
    // An empty list is not passed over in silence: the caller asserts the number of files.
    if (directory == nullptr) return files;
    while (dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        // The length check keeps size() - 4 from wrapping around for short names such as "." and
        // "..", which readdir also returns.
        if (name.size() > 4 && name.substr(name.size() - 4) == ".fbx") files.push_back(folder + "/" + name);
    }
    closedir(directory);
    return files;
}

TEST(FbxRealFiles, EveryFileImportsAsAssimpSeesItOrIsRefused)
{
    AnswerPromptsWithEndOfInput();
    std::vector<std::string> files = RealFiles();
    // Adding or removing a test file means changing this number, and the count of imported files
    // at the end if the file is one that loads.
    ASSERT_EQ(files.size(), 20u);
    int imported = 0;
    for (const std::string& path : files) {
        // The file name decides what is expected: files marked _fail_ or _6100_ must be refused,
        // all others must load.
        bool refused = path.find("_fail_") != std::string::npos || path.find("_6100_") != std::string::npos;
        std::string out;
        Scene* scene = Load(path, &out);
        if (refused) {
            EXPECT_EQ(scene, nullptr) << path;
            EXPECT_NE(out.find(":Cannot load fbx: "), std::string::npos) << path;
            continue;
        }
        ASSERT_NE(scene, nullptr) << path << "\n" << out;
        ++imported;
        std::map<std::string, int> assimp = AssimpInfo(path);
        Counts counts;
        CountNodes(Scene_GetRootNode(scene), &counts);
        // assimp splits a mesh by material; each part past the first hangs on a node of its own here.
        EXPECT_EQ(counts.meshes, assimp["Meshes"]) << path;
        // The importer owns the scene it returns, so folded is valid until the end of this turn of
        // the loop.
        Assimp::Importer importer;
        // With pivots preserved, assimp's default, its tree would contain the extra helper nodes
        // and the node counts could not match.
        importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
        // Flags of 0 ask for no post-processing, so the tree is counted as read.
        const aiScene* folded = importer.ReadFile(path, 0);
        ASSERT_NE(folded, nullptr) << path;
        int assimpNodes = 0, splitParts = 0;
        AssimpNodes(folded->mRootNode, &assimpNodes, &splitParts);
        // If assimp has 5 nodes and one of them holds 3 meshes, the import must have 5 + 2 = 7.
        EXPECT_EQ(counts.nodes, assimpNodes + splitParts) << path;
        ExpectNoHelperNodes(Scene_GetRootNode(scene), path);
        EXPECT_EQ(counts.lights, assimp["Lights"]) << path;
        std::set<std::string> names;
        for (Material* material : scene->materials) names.insert(material->name);
        // The set drops repeated names, so equal sizes mean that no two materials have the same
        // name.
        EXPECT_EQ(names.size(), scene->materials.size()) << path << ": materials are shared by name";
        // At most, not equal: materials with the same name in the file are merged into one.
        EXPECT_LE(static_cast<int>(scene->materials.size()), assimp["Materials"]) << path;
        int cameraLines = 0;
        // Cameras are counted by the lines that the import prints; the search resumes one
        // character on so that it does not find the same line again.
        for (size_t at = out.find("\tCamera "); at != std::string::npos; at = out.find("\tCamera ", at + 1)) ++cameraLines;
        EXPECT_EQ(cameraLines, assimp["Cameras"]) << path;
    }
    // 15 of the 20 files load, so the other five must have taken the refusal branch.
    EXPECT_EQ(imported, 15);
}
