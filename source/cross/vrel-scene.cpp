// The scene container: the node tree and its materials, drawing, lookups and the root walks.
#include "vrel/vrel-scene.h"

#include <cmath>
#include <cstring>

#include "vrel/vrel-draw.h"
#include "vrel/vrel-log.h"
#include "vrel/vrel-util.h"

// ---------------------------------------------------------------------------------------------
// Building

Scene* Scene_CreateEmpty() { return new Scene(); }
// Only the root pointer is reset; the nodes are not deleted and the material list stays.
void Scene_Init(Scene* scene) { scene->rootNode = nullptr; }
Node* Scene_GetRootNode(Scene* scene) { return scene->rootNode; }

// Without a parent the child becomes the root, taking the place of any earlier root, which is not
// freed.
void Scene_AddChildNode(Scene* scene, Node* parent, Node* child)
{
    if (parent == nullptr)
        scene->rootNode = child;
    else
        parent->children.push_back(child);
}

void Scene_AddMaterial(Scene* scene, Material* material) { scene->materials.push_back(material); }

// ---------------------------------------------------------------------------------------------
// Materials

Material* Scene_GetMaterial(Scene* scene, const char* name)
{
    // Searches the scene's own list, where the first match wins; Scene_FindMaterial looks at the
    // materials hanging on nodes instead.
    for (Material* material : scene->materials)
        if (strcmp(material->name, name) == 0) return material;
    return nullptr;
}

void Scene_SetMaterialTexture(Scene* scene, const char* name, Image* texture)
{
    Material* material = Scene_GetMaterial(scene, name);
    if (material == nullptr) {
        Log_ErrorF("No material found with name %s\n", name);
        return;
    }
    material->texture = texture;
}

void Scene_SetAllMaterialTextures(Scene* scene, Image* texture)
{
    // Reaches the listed materials only; one that hangs on a node without being in the list keeps
    // its texture.
    for (Material* material : scene->materials) material->texture = texture;
}

// Goes depth first from node, which must not be null, and stops at the first match. The scene is
// only passed along.
Material* Scene_FindMaterial(Scene* scene, Node* node, const char* name)
{
    if (node->material != nullptr && strcmp(node->material->name, name) == 0) return node->material;
    for (Node* child : node->children) {
        Material* found = Scene_FindMaterial(scene, child, name);
        if (found != nullptr) return found;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Nodes

Node* Scene_GetNode(Scene* scene, const char* name)
{
    return scene->rootNode != nullptr ? Scene_FindChildNode(scene->rootNode, name) : nullptr;
}

// The start node itself is tested too, and nodes without a name are passed over. With equal names,
// the first in depth-first order wins.
Node* Scene_FindChildNode(Node* node, const char* name)
{
    if (node->name != nullptr && strcmp(node->name, name) == 0) return node;
    for (Node* child : node->children) {
        Node* found = Scene_FindChildNode(child, name);
        if (found != nullptr) return found;
    }
    return nullptr;
}

Node* Scene_GetNodeByIndex(Scene* scene, short index)
{
    if (scene->rootNode == nullptr) return nullptr;
    short counter = 0;
    return Scene_FindChildNodeByIndex(scene->rootNode, index, counter);
}

// Numbers nodes parent first, then each child's whole subtree: a root with children A and C, where
// A has a child B, counts root 0, A 1, B 2, C 3. The counter is shared by reference, so after a
// subtree without a match it stands at the next sibling's number.
Node* Scene_FindChildNodeByIndex(Node* node, short index, short& counter)
{
    if (counter == index) return node;
    ++counter;
    for (Node* child : node->children) {
        Node* found = Scene_FindChildNodeByIndex(child, index, counter);
        if (found != nullptr) return found;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Walks from the root

static void _Scene_Identity(float m[4][4])
{
    // The first index is the column, the layout OpenGL uses, so a translation sits in m[3][0] to
    // m[3][2].
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) m[c][r] = c == r ? 1.0f : 0.0f;
}

// Turns rows a and b of every column by an angle: (a, b) <- (cos a - sin b, sin a + cos b).
static void _Scene_TurnRows(float m[4][4], int a, int b, float radians)
{
    float s = sinf(radians), c = cosf(radians);
    for (int column = 0; column < 4; ++column) {
        // Both old values are taken before either is written, because each new value needs both.
        float first = m[column][a], second = m[column][b];
        m[column][a] = c * first - s * second;
        m[column][b] = s * first + c * second;
    }
}

// m <- Rz(gamma) Ry(beta) Rx(alpha) T(p) m, each step multiplying from the left.
static void _Scene_ApplyStep(const Node* node, float m[4][4])
{
    // Each node on a walk must have a transform; it is read without a test for null.
    const Transform* t = node->transform;
    const float p[3] = {t->position.x, t->position.y, t->position.z};
    // In the matrices built here m[c][3] is 0 except in the last column, where it is 1, so only
    // that column moves.
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 3; ++i) m[c][i] += p[i] * m[c][3];
    // The turns come after the move and so turn the position as well: from the identity, a node at
    // (1, 0, 0) with 90 degrees about z ends at (0, 1, 0).
    _Scene_TurnRows(m, 1, 2, vrx::Deg2Rad(t->rotation.x));
    _Scene_TurnRows(m, 2, 0, vrx::Deg2Rad(t->rotation.y)); // about y: (z, x) turn as (x, y) do about z
    _Scene_TurnRows(m, 0, 1, vrx::Deg2Rad(t->rotation.z));
}

// On entry matrix holds the steps of the nodes above, and this node's step is added in place. When
// the target is not below node, position is left alone.
bool Scene_CalculateNodePosition(Node* node, Node* target, float matrix[4][4], vec3& position)
{
    _Scene_ApplyStep(node, matrix);
    if (node == target) {
        position = {matrix[3][0], matrix[3][1], matrix[3][2]};
        return true;
    }
    for (Node* child : node->children) {
        float copy[4][4];
        // Each child starts from its own copy; otherwise the steps of one sibling's branch would
        // leak into the next.
        memcpy(copy, matrix, sizeof(copy));
        if (Scene_CalculateNodePosition(child, target, copy, position)) return true;
    }
    return false;
}

// Gives the origin when there is no root or the node is not in the tree, so that case looks the
// same as a node lying at the origin.
vec3 Scene_GetNodePosition(Scene* scene, Node* node)
{
    vec3 position = {0.0f, 0.0f, 0.0f};
    if (scene->rootNode == nullptr) return position;
    float matrix[4][4];
    _Scene_Identity(matrix);
    Scene_CalculateNodePosition(scene->rootNode, node, matrix, position);
    return position;
}

bool Scene_CalculateNodeModelMatrix(Node* node, Node* target, float matrix[4][4])
{
    _Scene_ApplyStep(node, matrix);
    if (node == target) return true;
    for (Node* child : node->children) {
        float copy[4][4];
        memcpy(copy, matrix, sizeof(copy));
        if (Scene_CalculateNodeModelMatrix(child, target, copy)) {
            // The child worked on a copy, so the finished matrix is handed up one level at a time
            // as the calls return.
            memcpy(matrix, copy, sizeof(copy));
            return true;
        }
    }
    return false;
}

bool Scene_GetNodeModelMatrix(Scene* scene, Node* node, float matrix[4][4])
{
    _Scene_Identity(matrix);
    if (scene->rootNode == nullptr) return false;
    // When the node is not found the result is false and matrix holds the root's step, not the
    // identity.
    return Scene_CalculateNodeModelMatrix(scene->rootNode, node, matrix);
}

// ---------------------------------------------------------------------------------------------
// Drawing

void Scene_DrawNode(Node* node)
{
    // Saving the matrix around the whole subtree lets children build on what Node_Draw does to it,
    // while siblings start from the parent's matrix again.
    Draw_PushMatrix();
    Node_Draw(node);
    for (Node* child : node->children) Scene_DrawNode(child);
    Draw_PopMatrix();
}

void Scene_Draw(Scene* scene)
{
    if (scene->rootNode != nullptr) Scene_DrawNode(scene->rootNode);
    // Leaves no texture bound for whatever is drawn next, even when the scene is empty.
    Draw_BindTexture(0);
}

static int _Scene_UploadNode(Node* node)
{
    // Counts only uploads that succeed in this call; meshes already uploaded are skipped, and a
    // failure does not stop the walk.
    int uploaded = node->mesh != nullptr && node->mesh->uploaded == nullptr && Mesh_Upload(node->mesh) ? 1 : 0;
    for (Node* child : node->children) uploaded += _Scene_UploadNode(child);
    return uploaded;
}

int Scene_Upload(Scene* scene) { return scene->rootNode != nullptr ? _Scene_UploadNode(scene->rootNode) : 0; }

void _Scene_DebugDrawNode(Node* node, short depth, short* counter, unsigned int flags)
{
    Menu_TextF("%d: %s", *counter, node->name != nullptr ? node->name : "");
    // Counts in the same order as Scene_FindChildNodeByIndex, so a number shown in the menu can be
    // given to Scene_GetNodeByIndex.
    ++*counter;
    if (flags & SCENE_DEBUG_POSITIONS) {
        const vec3& p = node->transform->position;
        Menu_TextF("P(%.1f,%.1f,%.1f)", p.x, p.y, p.z);
    }
    for (Node* child : node->children) _Scene_DebugDrawNode(child, static_cast<short>(depth + 1), counter, flags);
}

void Scene_DebugDraw(Scene* scene, Menu* menu, unsigned int flags)
{
    if (scene->rootNode == nullptr) return;
    short counter = 0;
    // Must come before the walk, since the Menu_TextF calls name no menu themselves.
    Menu_SetActive(menu);
    _Scene_DebugDrawNode(scene->rootNode, 0, &counter, flags);
}
