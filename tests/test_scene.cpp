// Scene graph and scene container: transform and material operations, how a node is drawn (OpenGL
// feedback), the matcap node, numbering and lookups, the root walks, the debug listing and materials.
#include <GL/gl.h>

#include <cstring>

#include "capture.h"
#include "cross/vrel-scene-wire.h"
#include "gl-fixture.h"
#include "vrel/vrel-log.h"
#include "vrel/vrel-opengl.h"
#include "vrel/vrel-scene.h"

// Builds small node trees by hand and compares what the scene library returns, draws or writes
// with values worked out beforehand. Named makes a node with a transform, and SmallTree links four
// of them into the tree that the container, listing and byte tests start from. The drawing tests
// go through SceneDrawTest: Fed sets the projection, runs a drawing action and returns the batched
// vertices, which are then compared with the window positions of the expected points. Fed takes a
// plain function pointer, so its lambdas cannot capture, and the nodes and scenes they use are
// static locals.
static Node* Named(const char* name, vec3 position = {0, 0, 0}, vec3 rotation = {0, 0, 0})
{
    Node* node = Node_Create();
    Node_SetTransform(node, name, position, rotation);
    return node;
}

// root (A (C), B): numbered root 0, A 1, C 2, B 3.
struct SmallTree {
    // The member initialisers run in declaration order before the constructor body, so the scene
    // and the four nodes exist by the time they are linked.
    Scene* scene = Scene_CreateEmpty();
    Node* root = Named("root");
    Node* a = Named("A");
    // The one node away from the origin: the debug listing expects its position as text, and the
    // byte test reads its z of 3 back.
    Node* b = Named("B", {1, 2, 3});
    Node* c = Named("C");
    SmallTree()
    {
        // A null parent makes the node the scene's root. After that, each parent is linked before
        // its own children.
        Scene_AddChildNode(scene, nullptr, root);
        Scene_AddChildNode(scene, root, a);
        Scene_AddChildNode(scene, a, c);
        Scene_AddChildNode(scene, root, b);
    }
};

TEST(SceneGraph, TransformAndMaterialOperations)
{
    Transform* t = Transform_CreateZero();
    EXPECT_EQ(t->scale.x, 1.0f);
    // Axis 3 is out of range, as is -1 below; both must leave the rotation as it was. Axis 1 is y,
    // and turns add up: 45 + 45 = 90.
    Transform_Rotate(t, 3, 45);
    EXPECT_EQ(t->rotation.x + t->rotation.y + t->rotation.z, 0.0f);
    Transform_Rotate(t, 1, 45);
    Transform_Rotate(t, 1, 45);
    EXPECT_EQ(t->rotation.y, 90.0f);
    Transform_Rotate(t, -1, 45);
    EXPECT_EQ(t->rotation.y, 90.0f);
    Transform_Translate(t, {1, 2, 3});
    Transform_Translate(t, {1, 1, 1});
    EXPECT_EQ(t->position.z, 4.0f);
    Transform_SetScalef(t, 2);
    EXPECT_EQ(t->scale.y, 2.0f);
    // Setting a scale replaces the old one instead of multiplying it: z goes from 2 to 3, not to
    // 6.
    Transform_SetScale3f(t, {1, 2, 3});
    EXPECT_EQ(t->scale.z, 3.0f);

    char name[] = "steel";
    Material* material = Material_Load(name, nullptr, MaterialTypeMatcap);
    // Overwriting the caller's buffer shows that the material keeps its own copy of the name. Both
    // words have five letters, so the new one fits the array.
    strcpy(name, "paint");
    EXPECT_STREQ(material->name, "steel");
    EXPECT_EQ(material->reserved[0], 1.0f);
    EXPECT_EQ(material->type, MaterialTypeMatcap);

    Node* node = Node_Create();
    Node_SetTransform(node, "n", {1, 2, 3}, {0, 0, 90});
    EXPECT_EQ(node->transform->scale.x, 1.0f);
    // Node_SetContent gives the node a new transform, so the position set above is back at 0
    // afterwards. Code that needs both has to set the content first, and must not hold on to the
    // old transform pointer.
    Transform* before = node->transform;
    Node_SetContent(node, "m", nullptr, material);
    EXPECT_NE(node->transform, before);
    EXPECT_EQ(node->transform->position.x, 0.0f);
    EXPECT_EQ(node->material, material);
}

class SceneDrawTest : public GLFixture {
protected:
    // The window coordinates of every vertex drawn by action, under a projection of the cube
    // -10..10 onto the 640 x 480 window.
    static std::vector<vec3> Fed(void (*action)())
    {
        // Vertices left from earlier drawing have to leave the batch first, or they would be
        // returned along with those of action.
        Draw_Flush();
        Draw_MatrixMode(DrawProjection);
        Draw_LoadIdentity();
        Draw_Ortho(-10, 10, -10, 10, -10, 10);
        // The model-view matrix is selected last because the node transforms made by action must
        // land there, not on the projection.
        Draw_MatrixMode(DrawModelView);
        Draw_LoadIdentity();
        action();
        return Batched();
    }
    // Builds one triangle facing +z, with indices 0, 1, 2. It asks for texture coordinates but
    // does not fill them in; for a matcap node the draw writes them.
    static Mesh* Triangle(vec3 a, vec3 b, vec3 c)
    {
        Mesh* mesh = new Mesh();
        Mesh_Init(mesh, 3, 3, MeshFlagNormals | MeshFlagUVs);
        const vec3 corners[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            Mesh_AddPosition(mesh, corners[i]);
            Mesh_AddNormal(mesh, {0, 0, 1});
            mesh->indices[i] = static_cast<u16>(i);
        }
        return mesh;
    }
    // Maps x and y only, so z of the result must not be compared. Under Fed's projection the point
    // (1, 3, 3) gives x = 11 / 20 * 640 = 352 and y = 13 / 20 * 480 = 312.
    static vec3 Window(vec3 p) { return {(p.x + 10) / 20 * 640, (p.y + 10) / 20 * 480, 0}; }
};

TEST_F(SceneDrawTest, NodeDrawTurnsAboutZThenYThenXThenTranslates)
{
    static Node* node = Node_Create();
    Node_SetTransform(node, "n", {1, 2, 3}, {0, 0, 90});
    node->mesh = Triangle({1, 0, 0}, {1, 1, 0}, {0, 1, 0});
    std::vector<vec3> drawn = Fed([] { Node_Draw(node); });
    ASSERT_EQ(drawn.size(), 3u);
    vec3 expected = Window({1, 3, 3}); // (1, 0, 0) turned to (0, 1, 0), then moved by (1, 2, 3)
    EXPECT_NEAR(drawn[0].x, expected.x, 1e-3);
    EXPECT_NEAR(drawn[0].y, expected.y, 1e-3);

    // Rotations compose as glRotate x, then y, then z: (1, 0, 0) about z by 90 and x by 90 ends at (0, 0, 1).
    static Node* turned = Node_Create();
    // These angles tell the two orders apart. Turned about z first, (1, 0, 0) goes to (0, 1, 0)
    // and then to (0, 0, 1), in the window (320, 240) at depth 0.45. Turned about x first, it
    // would end at (0, 1, 0), with y 264 and depth 0.5.
    Node_SetTransform(turned, "t", {0, 0, 0}, {90, 0, 90});
    turned->mesh = node->mesh;
    drawn = Fed([] { Node_Draw(turned); });
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_NEAR(drawn[0].x, 320.0f, 1e-3);
    EXPECT_NEAR(drawn[0].y, 240.0f, 1e-3);
    EXPECT_NEAR(drawn[0].z, 0.45f, 1e-3); // z 1 of the -10..10 depth range

    // A new node draws nothing and leaves the identity.
    static Node* empty = Node_Create();
    EXPECT_TRUE(Fed([] { Node_Draw(empty); }).empty());
    float m[16];
    Draw_GetMatrix(DrawModelView, m);
    // Elements 0, 5, 10 and 15 are the diagonal of the 4 x 4 matrix. Fed loaded the identity
    // before the draw, so a transform left behind by it would show here.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
}

TEST_F(SceneDrawTest, MatcapNodeTakesItsCoordinatesFromTheView)
{
    Node* node = Node_Create();
    // The three corners lie straight ahead of the viewer with normals pointing back at it, so
    // nothing leans sideways and the coordinates must be the centre of the texture, (0.5, 0.5).
    node->mesh = Triangle({0, 0, -1}, {0, 0, -1}, {0, 0, -1});
    node->material = Material_Load("matcap", Image_GenerateCheckerBoard(), MaterialTypeMatcap);
    Draw_MatrixMode(DrawModelView);
    Draw_LoadIdentity();
    Node_Draw(node);
    EXPECT_NEAR(node->mesh->uvs[0], 0.5f, 1e-6);
    EXPECT_NEAR(node->mesh->uvs[1], 0.5f, 1e-6);
    // A node drawn by itself leaves its texture bound, whereas Scene_Draw, checked below, ends
    // with texture 0.
    EXPECT_EQ(Draw_GetState().texture, node->material->texture->textureName);
    Scene* scene = Scene_CreateEmpty();
    Scene_AddChildNode(scene, nullptr, node);
    Scene_Draw(scene);
    EXPECT_EQ(Draw_GetState().texture, 0u);
}

TEST_F(SceneDrawTest, SceneDrawComposesParentAndChild)
{
    static Scene* scene = Scene_CreateEmpty();
    Node* root = Named("root", {0, 0, 0}, {0, 0, 0});
    Transform_SetScalef(root->transform, 2);
    Node* child = Named("child", {1, 0, 0});
    child->mesh = Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    Scene_AddChildNode(scene, nullptr, root);
    Scene_AddChildNode(scene, root, child);
    std::vector<vec3> drawn = Fed([] { Scene_Draw(scene); });
    ASSERT_EQ(drawn.size(), 3u);
    // The child's origin at x 1 is doubled to 2, which is 12 / 20 * 640 = 384 in the window;
    // without the root's scale it would be 352.
    EXPECT_NEAR(drawn[0].x, Window({2, 0, 0}).x, 1e-3); // the root's scale moves its child's origin
    // The walk leaves scales out: the same child's computed position is (1, 0, 0).
    vec3 walked = Scene_GetNodePosition(scene, child);
    EXPECT_NEAR(walked.x, 1.0f, 1e-6);
}

// Uploaded, a scene draws the same picture; its plain meshes come from the GPU (nothing batched for
// them), a matcap one, whose coordinates follow the view, through the batch.
TEST_F(SceneDrawTest, AnUploadedSceneDrawsThePictureItDrewBefore)
{
    static Scene* scene = Scene_CreateEmpty();
    Node* root = Named("root", {0, 0, 0});
    // The two triangles do not overlap, so neither can hide a change in the other.
    root->mesh = Triangle({-8, -8, 0}, {0, -8, 0}, {-8, 0, 0});
    Node* shiny = Named("shiny", {0, 0, 0});
    shiny->mesh = Triangle({2, 2, 0}, {8, 2, 0}, {2, 8, 0});
    shiny->material = Material_Load("shiny", Image_GenerateCheckerBoard(), MaterialTypeMatcap);
    Scene_AddChildNode(scene, nullptr, root);
    Scene_AddChildNode(scene, root, shiny);
    auto picture = [] {
        Draw_Clear(GL_COLOR_BUFFER_BIT);
        Fed([] { Scene_Draw(scene); });
        // Fed leaves its vertices in the batch, so they must be flushed before pixels are read.
        Draw_Flush();
        std::vector<int> lit;
        // Sampling each fourth pixel both ways gives 160 * 120 = 19200 values.
        for (int y = 0; y < 480; y += 4)
            for (int x = 0; x < 640; x += 4) lit.push_back(ReadPixel(x, y).r);
        return lit;
    };
    // Has to be taken before the upload, as it is the reference for the later comparison.
    std::vector<int> before = picture();
    EXPECT_EQ(Scene_Upload(scene), 2);
    EXPECT_EQ(Scene_Upload(scene), 0) << "each mesh once";
    EXPECT_EQ(Fed([] { Scene_Draw(scene); }).size(), 3u) << "only the matcap triangle goes through the batch";
    EXPECT_EQ(picture(), before);
    // Guards against two blank pictures passing as equal. The root's triangle alone covers 32 of
    // the 400 square units in view, about 1536 samples.
    EXPECT_GT(std::count(before.begin(), before.end(), 255), 100);
}

TEST(SceneContainer, NumberingAndLookups)
{
    SmallTree tree;
    // The last entry is null because index 4 is one past the four nodes.
    const Node* expected[] = {tree.root, tree.a, tree.c, tree.b, nullptr};
    for (short index = 0; index < 5; ++index) EXPECT_EQ(Scene_GetNodeByIndex(tree.scene, index), expected[index]) << index;
    EXPECT_EQ(Scene_GetNode(tree.scene, "C"), tree.c);
    EXPECT_EQ(Scene_GetNode(tree.scene, "D"), nullptr);
    Node* twin = Named("B");
    Scene_AddChildNode(tree.scene, tree.c, twin); // pre-order reaches C's subtree before the first B
    EXPECT_EQ(Scene_GetNode(tree.scene, "B"), twin);
    Node* unnamed = Node_Create();
    Scene_AddChildNode(tree.scene, tree.b, unnamed);
    EXPECT_EQ(Scene_FindChildNode(tree.root, ""), nullptr);

    Scene* empty = Scene_CreateEmpty();
    EXPECT_EQ(Scene_GetNode(empty, "A"), nullptr);
    EXPECT_EQ(Scene_GetNodeByIndex(empty, 0), nullptr);
    // The array starts uninitialised, so the 1 read below shows that the call writes the matrix
    // even when it returns false.
    float matrix[4][4];
    EXPECT_FALSE(Scene_GetNodeModelMatrix(empty, tree.a, matrix));
    EXPECT_EQ(matrix[0][0], 1.0f);
    vec3 origin = Scene_GetNodePosition(empty, tree.a);
    EXPECT_EQ(origin.x + origin.y + origin.z, 0.0f);

    // Adding with a null parent when a root exists replaces that root, and the old tree can then
    // no longer be found through the scene.
    Node* newRoot = Named("new");
    Scene_AddChildNode(tree.scene, nullptr, newRoot);
    EXPECT_EQ(Scene_GetRootNode(tree.scene), newRoot);
    EXPECT_EQ(Scene_GetNode(tree.scene, "A"), nullptr);
}

TEST(SceneContainer, RootWalks)
{
    // Every row builds both nodes; child only selects which of the two is measured.
    struct Row {
        const char* what;
        vec3 rootPosition, rootRotation, childPosition;
        vec3 expected; // the child's walked position (the root's when childPosition is absent)
        bool child;
    };
    // The walk turns the root's position by the root's own rotation: (1, 2, 3) about z by 90 gives
    // (-2, 1, 3). A child's offset is added unturned, so (1, 0, 0) stays put under a root turned
    // about y. Drawing differs, as Node_Draw turns the mesh and then moves it by the unturned
    // position; a walked position therefore need not be where the node appears.
    const Row rows[] = {
        {"root turned about z", {1, 2, 3}, {0, 0, 90}, {0, 0, 0}, {-2, 1, 3}, false},
        {"unturned child", {1, 0, 0}, {0, 0, 0}, {0, 5, 0}, {1, 5, 0}, true},
        {"a parent's turn leaves its child's offset", {0, 0, 0}, {0, 90, 0}, {1, 0, 0}, {1, 0, 0}, true},
        {"root turned about x", {0, 1, 0}, {90, 0, 0}, {0, 0, 0}, {0, 0, 1}, false},
    };
    for (const Row& row : rows) {
        Scene* scene = Scene_CreateEmpty();
        Node* root = Named("root", row.rootPosition, row.rootRotation);
        Node* child = Named("child", row.childPosition);
        Scene_AddChildNode(scene, nullptr, root);
        Scene_AddChildNode(scene, root, child);
        Node* target = row.child ? child : root;
        vec3 position = Scene_GetNodePosition(scene, target);
        EXPECT_NEAR(position.x, row.expected.x, 1e-5) << row.what;
        EXPECT_NEAR(position.y, row.expected.y, 1e-5) << row.what;
        EXPECT_NEAR(position.z, row.expected.z, 1e-5) << row.what;
        float matrix[4][4];
        EXPECT_TRUE(Scene_GetNodeModelMatrix(scene, target, matrix)) << row.what;
        // The translation stands in matrix[3], the layout OpenGL uses, and must agree with
        // Scene_GetNodePosition.
        EXPECT_NEAR(matrix[3][0], row.expected.x, 1e-5) << row.what;
        EXPECT_NEAR(matrix[3][1], row.expected.y, 1e-5) << row.what;
        EXPECT_NEAR(matrix[3][2], row.expected.z, 1e-5) << row.what;
        // A node outside the tree: false, and the matrix holds the root's step alone.
        EXPECT_FALSE(Scene_GetNodeModelMatrix(scene, Node_Create(), matrix)) << row.what;
    }
}

TEST(SceneContainer, Materials)
{
    SmallTree tree;
    Scene_SetAllMaterialTextures(tree.scene, Image_GenerateCheckerBoard()); // no materials: nothing
    Material* steel = Material_Load("steel", nullptr, MaterialTypeTexture);
    Material* paint = Material_Load("paint", nullptr, MaterialTypeTexture);
    Scene_AddMaterial(tree.scene, steel);
    Scene_AddMaterial(tree.scene, paint);
    EXPECT_EQ(Scene_GetMaterial(tree.scene, "paint"), paint);
    EXPECT_EQ(Scene_GetMaterial(tree.scene, "wood"), nullptr);
    // Scene_FindMaterial looks at the materials of a node and its descendants, not at the scene's
    // list: paint is found from the root by way of A and C, but not from B, although the scene
    // holds it.
    tree.c->material = paint;
    EXPECT_EQ(Scene_FindMaterial(tree.scene, tree.root, "paint"), paint);
    EXPECT_EQ(Scene_FindMaterial(tree.scene, tree.b, "paint"), nullptr);
    // A made-up address that is only stored and compared. It must not be dereferenced, so nothing
    // may draw with these materials while it is set.
    Image* picture = reinterpret_cast<Image*>(0x10);
    Scene_SetMaterialTexture(tree.scene, "steel", picture);
    EXPECT_EQ(steel->texture, picture);
    // The message is expected at level 3; the level goes back to 1 straight after the capture.
    Log_SetLevel(3);
    std::string out = CaptureStdout([&] { Scene_SetMaterialTexture(tree.scene, "wood", picture); });
    Log_SetLevel(1);
    EXPECT_EQ(out, "No material found with name wood\n");
    Scene_SetAllMaterialTextures(tree.scene, nullptr);
    EXPECT_EQ(steel->texture, nullptr);
    EXPECT_EQ(paint->texture, nullptr);
}

TEST_F(SceneDrawTest, DebugListingOnAMenu)
{
    SmallTree tree;
    Draw_LoadIdentity();
    vrel_InitOrthoProjection();
    Menu* menu = Menu_CreateDefault();
    for (unsigned flags : {0u, SCENE_DEBUG_POSITIONS}) {
        // Without the clear, rows of the previous pass would satisfy the pixel counts of this one.
        vrel_glClear(GL_COLOR_BUFFER_BIT);
        Menu_SetActive(menu);
        Menu_Start(10, 400, 200);
        Scene_DebugDraw(tree.scene, menu, flags);
        // One row for each of the four nodes, and a second one for each when positions are listed.
        // At 8.8 units a row, y ends at 364.8 or 329.6.
        int rows = flags ? 8 : 4;
        EXPECT_NEAR(menu->y, 400.0f - rows * 8.8f, 1e-3) << flags;
        // Each row holds its text; the row after the listing is empty.
        for (int row = 0; row < rows; ++row)
            EXPECT_GT(CountPixels(10, static_cast<int>(400 - 8.8f * row) - 8, 80, static_cast<int>(400 - 8.8f * row),
                                  [](Pixel p) { return p.r > 128; }),
                      0)
                << "row " << row << " flags " << flags;
        EXPECT_STREQ(vrel_GetPrintfBuffer(), flags ? "P(1.0,2.0,3.0)" : "3: B"); // the last line written
    }
    Menu_SetActive(nullptr);
    Scene* empty = Scene_CreateEmpty();
    Scene_DebugDraw(empty, menu, 0);
    // The rows drawn above are still on screen, but they end above y 320, so this band at the
    // bottom shows only what the empty scene would add.
    EXPECT_EQ(CountPixels(0, 0, 640, 60, [](Pixel p) { return p.r > 128; }), 0);
}

// ---------------------------------------------------------------------------------------------
// A scene as bytes (how an import in a child process hands its scene back)

TEST(SceneWire, AWholeSceneComesBackAndEveryCutOrDamageIsRefused)
{
    SmallTree tree;
    Material* metal = Material_Load("metal", nullptr, 2);
    Scene_AddMaterial(tree.scene, metal);
    Mesh* mesh = new Mesh();
    Mesh_Init(mesh, 3, 3, MeshFlagNormals | MeshFlagUVs);
    for (int i = 0; i < 3; ++i) {
        // The indices run 2, 1, 0 and the other values differ from vertex to vertex, so data that
        // is reordered or filled with defaults cannot pass. For example, normals[7] is vertex 2,
        // component 1: 2 * 10 + 1 = 21.
        mesh->indices[i] = static_cast<u16>(2 - i);
        for (int k = 0; k < 3; ++k) mesh->positions[i * 3 + k] = mesh->normals[i * 3 + k] = static_cast<float>(i * 10 + k);
        mesh->uvs[i * 2] = mesh->uvs[i * 2 + 1] = 0.5f * static_cast<float>(i);
    }
    tree.c->mesh = mesh;
    // The node and the scene's list refer to the same material.
    tree.c->material = metal;
    tree.b->light = new Light{{1, 0.5f, 0}, 2, 1, 45, 1, 0, 0, nullptr};
    std::string bytes;
    SceneWire_Write(tree.scene, &bytes);

    Scene* copy = SceneWire_Read(bytes.data(), bytes.size());
    ASSERT_NE(copy, nullptr);
    Node* c = Scene_GetNode(copy, "C");
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->mesh, nullptr);
    EXPECT_EQ(c->mesh->vertexCount, 3u);
    // Colours were not asked for in Mesh_Init, and their absence has to survive the trip as a null
    // pointer.
    EXPECT_EQ(c->mesh->colors, nullptr);
    EXPECT_EQ(c->mesh->indices[0], 2);
    EXPECT_EQ(c->mesh->normals[7], 21.0f);
    EXPECT_EQ(c->mesh->uvs[5], 1.0f);
    ASSERT_NE(c->material, nullptr);
    EXPECT_STREQ(c->material->name, "metal");
    EXPECT_EQ(c->material->type, 2);
    EXPECT_EQ(Scene_GetNode(copy, "B")->transform->position.z, 3.0f);
    ASSERT_NE(Scene_GetNode(copy, "B")->light, nullptr);
    EXPECT_EQ(Scene_GetNode(copy, "B")->light->spotAngle, 45.0f);
    EXPECT_EQ(Scene_GetNodeByIndex(copy, 2), c) << "the tree keeps its order";
    std::string again;
    SceneWire_Write(copy, &again);
    // Writing the copy again must give identical bytes, which also covers written fields that have
    // no check of their own above.
    EXPECT_EQ(again, bytes);

    // Tries every shorter length, starting from 0 bytes; each must give null, not a partial scene.
    for (size_t cut = 0; cut < bytes.size(); ++cut) EXPECT_EQ(SceneWire_Read(bytes.data(), cut), nullptr) << "cut at " << cut;
    // The temporary string lives until the end of the full expression, so its data stays valid
    // during the read.
    EXPECT_EQ(SceneWire_Read((bytes + "x").data(), bytes.size() + 1), nullptr) << "bytes after the scene";
    std::string huge = bytes;
    // The count sits in the first four bytes. One that the remaining data cannot satisfy must give
    // null.
    memset(&huge[0], 0xFF, 4); // four billion materials
    EXPECT_EQ(SceneWire_Read(huge.data(), huge.size()), nullptr);
}
