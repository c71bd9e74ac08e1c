// vrel-node: the scene graph's elements: a node's local transform, a material, a light, and the node.
//
// A node carries a transform, optional content (a mesh, a material, a light) and ordered children.
// Node_Draw applies the transform to the current model-view matrix (it neither pushes nor pops):
// translate, rotate about x, then y, then z (degrees), then scale; so a vertex is scaled, rotated about
// z, y, x, then translated. It then applies the material and draws the mesh. A matcap material
// recomputes the mesh's texture coordinates from the model-view on every draw, so a mesh shared by
// several matcap nodes ends a frame with the coordinates of the last one drawn.
// A material without a texture binds texture 0 (texturing on, nothing bound): set its texture first.
// Nothing here is ever freed; a mesh or material may be shared by several nodes.
#pragma once
#include <vector>

#include "vrel/vrel-image.h"
#include "vrel/vrel-mesh.h"
#include "vrel/vrel-types.h"

struct Transform {
    vec3 position; // translation
    vec3 rotation; // degrees about x, y and z
    vec3 scale;
};

enum MaterialType : int {
    MaterialTypeTexture = 0, // a plain texture
    MaterialTypeMatcap = 1,  // a matcap: texture coordinates come from the view-space normals
};

struct Material {
    char* name;        // owned copy
    float reserved[4]; // 1, 0, 0, 0; read by nothing
    Image* texture;    // bound when the material is applied; may be null; not owned
    int type;          // MaterialType
};

enum LightType : int { LightPoint = 0, LightSpot = 1, LightDirectional = 2 };

struct Light {
    vec3 color;
    float intensity;
    int type;                   // LightType
    float spotAngle;            // degrees; 180 unless a spot light
    float constantAttenuation;  // 1, 0, 0 unless the file says otherwise
    float linearAttenuation;
    float quadraticAttenuation;
    char* name;                 // owned copy
};

struct Node {
    Transform* transform;        // never null once made
    Mesh* mesh;                  // may be null; not owned
    Material* material;          // may be null; not owned
    Light* light;                // may be null; imported, not used for drawing
    const char* name;            // may be null; not copied
    std::vector<Node*> children; // drawn and searched in this order
};

// Transforms
Transform* Transform_CreateZero(); // position 0, rotation 0, scale 1
Transform* Transform_Create(vec3 position, vec3 rotation, vec3 scale);
void Transform_Rotate(Transform* transform, int axis, float degrees); // axis 0, 1 or 2; others change nothing
void Transform_Translate(Transform* transform, const vec3& delta);
void Transform_SetScale3f(Transform* transform, const vec3& scale);
void Transform_SetScalef(Transform* transform, float scale);

// Materials
Material* Material_Load(const char* name, Image* texture, int type); // copies the name
void Material_Apply(Material* material); // the drawing layer's texture: the material's, or 0 (untextured) without one

// Nodes
Node* Node_Create(); // zero transform, no content, no name, no children
void Node_SetTransform(Node* node, const char* name, vec3 position, vec3 rotation); // a new transform, scale 1
void Node_SetContent(Node* node, const char* name, Mesh* mesh, Material* material); // a new zero transform; light kept
void Node_Draw(Node* node); // transform, material and mesh; leaves the transform applied for the children
void Node_ApplyTransform(const Node* node); // the transform step of Node_Draw alone (on the current matrix)
