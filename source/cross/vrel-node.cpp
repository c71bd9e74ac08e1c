// The scene graph's elements: transforms, materials and nodes, and how one node is drawn.
#include "vrel/vrel-node.h"

#include <cstring>

#include "vrel/vrel-draw.h"

// Builds the pieces of a scene on the heap and turns one node into draw calls. A node points to a
// transform, a mesh and a material, the last two of which may be null. Node_Draw applies the
// transform, binds the material's texture and then draws the mesh: an ordinary one through
// Mesh_DrawElements, a matcap one with texture coordinates worked out afresh from the current
// model-view matrix. Node_SetContent and Node_SetTransform each install a new transform, so the
// order of calling them matters.
static const vec3 ZERO = {0.0f, 0.0f, 0.0f};
static const vec3 UNIT = {1.0f, 1.0f, 1.0f};

// ---------------------------------------------------------------------------------------------
// Transforms

Transform* Transform_CreateZero() { return Transform_Create(ZERO, ZERO, UNIT); }
Transform* Transform_Create(vec3 position, vec3 rotation, vec3 scale) { return new Transform{position, rotation, scale}; }

// Angles add up in degrees without wrapping: 350 turned by 20 is stored as 370. An axis other than
// 0, 1 or 2 changes nothing.
void Transform_Rotate(Transform* transform, int axis, float degrees)
{
    if (axis == 0) transform->rotation.x += degrees;
    if (axis == 1) transform->rotation.y += degrees;
    if (axis == 2) transform->rotation.z += degrees;
}

// The delta is added to the position as it stands; the transform's own rotation and scale do not
// turn or stretch it.
void Transform_Translate(Transform* transform, const vec3& delta)
{
    transform->position.x += delta.x;
    transform->position.y += delta.y;
    transform->position.z += delta.z;
}

void Transform_SetScale3f(Transform* transform, const vec3& scale) { transform->scale = scale; }
void Transform_SetScalef(Transform* transform, float scale) { transform->scale = {scale, scale, scale}; }

// ---------------------------------------------------------------------------------------------
// Materials

Material* Material_Load(const char* name, Image* texture, int type)
{
    Material* material = new Material();
    size_t length = strlen(name);
    // The extra byte holds the terminating zero, which the memcpy takes along. The material has
    // its own copy of the name, so the caller's string may go away; name must not be null.
    material->name = new char[length + 1];
    memcpy(material->name, name, length + 1);
    material->reserved[0] = 1.0f;
    material->texture = texture;
    material->type = type;
    return material;
}

void Material_Apply(Material* material)
{
    // Without a texture 0 is bound, so the one from an earlier draw is not left in use.
    Draw_BindTexture(material->texture != nullptr ? material->texture->textureName : 0);
}

// ---------------------------------------------------------------------------------------------
// Nodes

Node* Node_Create()
{
    Node* node = new Node();
    // Node_ApplyTransform reads the transform without a null check, so a node needs one from the
    // start.
    node->transform = Transform_CreateZero();
    return node;
}

// The scale goes back to 1, so a scale set earlier has to be set again afterwards.
void Node_SetTransform(Node* node, const char* name, vec3 position, vec3 rotation)
{
    node->name = name;
    node->transform = Transform_Create(position, rotation, UNIT);
}

// This also resets position, rotation and scale; call it before Node_SetTransform, or the
// placement is lost.
void Node_SetContent(Node* node, const char* name, Mesh* mesh, Material* material)
{
    node->transform = Transform_CreateZero();
    node->name = name;
    node->mesh = mesh;
    node->material = material;
}

// The inverse of a 4 x 4 matrix by cofactors, transposed: the normal matrix of a model-view.
// A singular matrix gives non-finite values, as the caller's scale of 0 asks for.
static void _Node_InverseTranspose(const float m[4][4], float result[4][4])
{
    const float* a = &m[0][0];
    float inverse[16];
    inverse[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inverse[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inverse[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inverse[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inverse[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inverse[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inverse[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inverse[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inverse[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inverse[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inverse[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inverse[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inverse[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inverse[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inverse[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inverse[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // The first four entries of the matrix times their cofactors, already computed above. For a
    // uniform scale of 2, inverse[0] is 2 * 2 * 1 = 4 and the determinant 2 * 4 = 8, so
    // result[0][0] becomes 0.5.
    float determinant = a[0] * inverse[0] + a[1] * inverse[4] + a[2] * inverse[8] + a[3] * inverse[12];
    // Swapped indices do the transposing: result[0][1] takes inverse[4].
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) result[c][r] = inverse[r * 4 + c] / determinant;
}

// The order matters, since turns about different axes do not commute, nor does a turn with an
// uneven scale. Neither this nor Node_Draw saves or restores the matrix.
void Node_ApplyTransform(const Node* node)
{
    const Transform* t = node->transform;
    Draw_Translate(t->position.x, t->position.y, t->position.z);
    Draw_Rotate(t->rotation.x, 1.0f, 0.0f, 0.0f);
    Draw_Rotate(t->rotation.y, 0.0f, 1.0f, 0.0f);
    Draw_Rotate(t->rotation.z, 0.0f, 0.0f, 1.0f);
    Draw_Scale(t->scale.x, t->scale.y, t->scale.z);
}

void Node_Draw(Node* node)
{
    // Applied before the mesh is checked, so a node without a mesh still contributes its
    // transform.
    Node_ApplyTransform(node);
    if (node->mesh == nullptr) return;
    bool matcap = node->material != nullptr && node->material->type == MaterialTypeMatcap;
    if (node->material != nullptr) Material_Apply(node->material);
    if (!matcap) return Mesh_DrawElements(node->mesh);
    // The coordinates follow the view: computed for this draw, so drawn through the batch (a copy on
    // the GPU would have the last upload's).
    float modelView[4][4], normalMatrix[4][4];
    // Read after Node_ApplyTransform, so that the matrix includes this node's own placement.
    Draw_GetMatrix(DrawModelView, &modelView[0][0]);
    // Normals need the inverse transpose to stay perpendicular to a surface scaled unevenly:
    // stretching x by 2 multiplies a normal's x by 0.5.
    _Node_InverseTranspose(modelView, normalMatrix);
    Mesh_CalculateMatcapUVs(node->mesh, modelView, normalMatrix);
    Mesh* mesh = node->mesh;
    Draw_Elements(DrawTriangles, Mesh_GetDrawArrays(mesh), mesh->indices, static_cast<int>(mesh->indexCount));
}
