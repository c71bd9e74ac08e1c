// vrel-fbx: FBX scenes imported as framework scenes.
//
// One framework node per FBX node with the same tree (the FBX root is the scene's root), each with its
// local translation and rotation (degrees; the node's scale is not used), its mesh (one vertex per face
// corner, quads split into corners (0, 1, 2) and (0, 2, 3), larger faces as a fan from corner 0, the
// texture coordinate stored as (u, 1 - v)), its materials shared by name across the scene (without
// textures: set them with Scene_SetMaterialTexture), or its light. Cameras and bones are only logged.
// The scene comes in metres, right-handed with Y up: the file's axes and unit are converted on the
// root node's rotation and in every translation and position.
// A file that cannot be read gives the report "Cannot load fbx: ..." and null.
#pragma once
#include "vrel/vrel-scene.h"

Scene* FBX_Load(const char* path); // a new scene, or null; everything in it lives until the process ends
