// The FBX import itself, in the calling process: FBX_Load runs it in a child process, so that an
// importer that crashes on a damaged file cannot end the program; the fuzzers run it directly, where
// their coverage can see it.
#pragma once
#include <string>

#include "vrel/vrel-scene.h"

Scene* _FBX_Import(const char* path, std::string* error); // a new scene, or null with the importer's reason
