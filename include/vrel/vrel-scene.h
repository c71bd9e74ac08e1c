// vrel-scene: one tree of nodes under a root, the materials its nodes use, and queries on the tree.
//
// Every walk is depth-first, pre-order: a node, then each child's subtree in order. A node's
// depth-first index is its place in that order from 0 at the root; the debug listing shows it.
//
// Drawing composes transforms as OpenGL does: parent x translate x rotate x x rotate y x rotate z x
// scale, so a node's origin sits at its position in its parent's frame. The model-matrix and
// position walks compose differently: each node applies m <- Rz Ry Rx T(p) m on the way from the root
// to the target, so a node's translation is turned by its own rotation and its descendants', and
// scales take no part. A root at (1, 2, 3) turned 90 degrees about z is drawn at (1, 2, 3) but its
// walked position is (-2, 1, 3). Matrices are column-major: element [c][r].
// Nothing is ever released.
#pragma once
#include <vector>

#include "vrel/vrel-gui.h"
#include "vrel/vrel-node.h"

struct Scene {
    Node* rootNode;                   // null until a root is added
    std::vector<Material*> materials; // in the order added; names expected unique
};

static const unsigned SCENE_DEBUG_POSITIONS = 4; // Scene_DebugDraw flag: a position line after each node

// Building
Scene* Scene_CreateEmpty();
void Scene_Init(Scene* scene);                                   // forgets the root; materials stay
Node* Scene_GetRootNode(Scene* scene);
void Scene_AddChildNode(Scene* scene, Node* parent, Node* child); // a null parent makes child the root
void Scene_AddMaterial(Scene* scene, Material* material);        // no duplicate check

// Materials
Material* Scene_GetMaterial(Scene* scene, const char* name);     // first of that name, or null
void Scene_SetMaterialTexture(Scene* scene, const char* name, Image* texture); // logs (level 3) when there is none
void Scene_SetAllMaterialTextures(Scene* scene, Image* texture);
Material* Scene_FindMaterial(Scene* scene, Node* node, const char* name); // in the subtree from node

// Nodes
Node* Scene_GetNode(Scene* scene, const char* name);              // first in pre-order, or null
Node* Scene_FindChildNode(Node* node, const char* name);          // in the subtree from node (non-null)
Node* Scene_GetNodeByIndex(Scene* scene, short index);           // by depth-first index, or null
Node* Scene_FindChildNodeByIndex(Node* node, short index, short& counter);

// Walks from the root
vec3 Scene_GetNodePosition(Scene* scene, Node* node); // the origin when the node is not in the scene
bool Scene_CalculateNodePosition(Node* node, Node* target, float matrix[4][4], vec3& position);
bool Scene_GetNodeModelMatrix(Scene* scene, Node* node, float matrix[4][4]); // false when not found
bool Scene_CalculateNodeModelMatrix(Node* node, Node* target, float matrix[4][4]);

// Drawing (model-view current); leaves the drawing layer untextured (texture 0)
void Scene_Draw(Scene* scene);
void Scene_DrawNode(Node* node);
int Scene_Upload(Scene* scene); // every mesh of its nodes onto the GPU (Mesh_Upload); how many went. Matcap
                                // meshes, whose coordinates follow the view, still draw through the batch
void Scene_DebugDraw(Scene* scene, Menu* menu, unsigned int flags); // "index: name" rows on the menu, which stays active
void _Scene_DebugDrawNode(Node* node, short depth, short* counter, unsigned int flags);
