// vrel-scene-wire: a whole scene (its node tree, meshes, materials and lights) as bytes and back, so
// that an importer can run in a process of its own and hand its scene to the program over a pipe.
//
// The bytes are for the same program on the same machine (numbers in the machine's own order, no
// version). Reading checks every count against the bytes there are: bytes cut short or damaged give
// null, never a read past their end. Textures are not carried (an imported scene has none).
#pragma once
#include <cstddef>
#include <string>

#include "vrel/vrel-scene.h"

void SceneWire_Write(const Scene* scene, std::string* bytes); // appends the scene
Scene* SceneWire_Read(const char* bytes, size_t size);        // a new scene (kept until the process ends), or null
