// A scene as bytes: the materials first (nodes name them by their place in that list), then the node
// tree in pre-order, each node followed by its children.
#include "vrel-scene-wire.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "vrel/vrel-mesh.h"
#include "vrel/vrel-node.h"

// Turns a scene into a flat run of bytes and builds a new scene from such bytes. Writing appends
// raw values to a string, materials before nodes, and reading takes them back through a WireReader
// that carries the position, the bytes left and a failure flag. Each put function has a matching
// get function, and the two must name the same fields, in the same order and with the same sizes,
// since nothing in the bytes labels them. Failure isn't acted on at each step: it stays in the
// reader, and SceneWire_Read turns it into null at the end.
static const int MAX_DEPTH = 4096; // deeper than any file's tree; bounds the reader's recursion

// ---------------------------------------------------------------------------------------------
// Writing

template <typename T>
static void _Wire_Put(std::string* bytes, const T& value)
{
    // The object is copied as it lies in memory, so the deduced type decides how many bytes go
    // out. Where the reader expects a particular width, the callers name the type or cast to it.
    bytes->append(reinterpret_cast<const char*>(&value), sizeof(T));
}

static void _Wire_PutArray(std::string* bytes, const void* values, size_t size)
{
    bytes->append(static_cast<const char*>(values), size);
}

// A presence byte comes first, then a 32-bit length and the characters without a terminator. Null
// takes one byte, "" takes five and "abc" takes eight.
static void _Wire_PutText(std::string* bytes, const char* text) // null and "" stay apart
{
    _Wire_Put<uint8_t>(bytes, text != nullptr);
    if (text == nullptr) return;
    uint32_t length = static_cast<uint32_t>(strlen(text));
    _Wire_Put(bytes, length);
    _Wire_PutArray(bytes, text, length);
}

static void _Wire_PutMesh(std::string* bytes, const Mesh* mesh)
{
    _Wire_Put<uint8_t>(bytes, mesh != nullptr);
    if (mesh == nullptr) return;
    // The flags come from the arrays that are there, because the reader uses them to work out how
    // many bytes follow and which arrays to fill.
    unsigned flags = 0;
    if (mesh->normals != nullptr) flags |= MeshFlagNormals;
    if (mesh->uvs != nullptr) flags |= MeshFlagUVs;
    if (mesh->colors != nullptr) flags |= MeshFlagColors;
    _Wire_Put(bytes, mesh->vertexCount);
    _Wire_Put(bytes, mesh->indexCount);
    _Wire_Put(bytes, mesh->nextVertex);
    _Wire_Put(bytes, static_cast<uint8_t>(flags));
    _Wire_PutArray(bytes, mesh->indices, mesh->indexCount * sizeof(u16));
    _Wire_PutArray(bytes, mesh->positions, mesh->vertexCount * 3 * sizeof(float));
    if (mesh->normals != nullptr) _Wire_PutArray(bytes, mesh->normals, mesh->vertexCount * 3 * sizeof(float));
    if (mesh->uvs != nullptr) _Wire_PutArray(bytes, mesh->uvs, mesh->vertexCount * 2 * sizeof(float));
    if (mesh->colors != nullptr) _Wire_PutArray(bytes, mesh->colors, mesh->vertexCount * 3 * sizeof(float));
    _Wire_PutText(bytes, mesh->name);
}

static void _Wire_PutLight(std::string* bytes, const Light* light)
{
    _Wire_Put<uint8_t>(bytes, light != nullptr);
    if (light == nullptr) return;
    _Wire_Put(bytes, light->color);
    _Wire_Put(bytes, light->intensity);
    _Wire_Put(bytes, light->type);
    _Wire_Put(bytes, light->spotAngle);
    _Wire_Put(bytes, light->constantAttenuation);
    _Wire_Put(bytes, light->linearAttenuation);
    _Wire_Put(bytes, light->quadraticAttenuation);
    _Wire_PutText(bytes, light->name);
}

// A pointer means nothing to the reader, so a node stores its material's index. A null material,
// or one that isn't in the scene's list, gives -1, which reads back as null.
static int32_t _Wire_MaterialNumber(const Scene* scene, const Material* material)
{
    for (size_t i = 0; i < scene->materials.size(); ++i)
        if (scene->materials[i] == material) return static_cast<int32_t>(i);
    return -1;
}

// Needs a transform on every node, as it is dereferenced unchecked. The child count precedes the
// children, so a root with leaves A and B goes out as root, 2, A, 0, B, 0.
static void _Wire_PutNode(std::string* bytes, const Scene* scene, const Node* node)
{
    _Wire_PutText(bytes, node->name);
    _Wire_Put(bytes, *node->transform);
    _Wire_PutMesh(bytes, node->mesh);
    _Wire_Put(bytes, _Wire_MaterialNumber(scene, node->material));
    _Wire_PutLight(bytes, node->light);
    _Wire_Put(bytes, static_cast<uint32_t>(node->children.size()));
    for (const Node* child : node->children) _Wire_PutNode(bytes, scene, child);
}

void SceneWire_Write(const Scene* scene, std::string* bytes)
{
    _Wire_Put(bytes, static_cast<uint32_t>(scene->materials.size()));
    for (const Material* material : scene->materials) {
        _Wire_PutText(bytes, material->name);
        // Passed by reference, the array keeps its full size here, and the reader takes the same
        // sizeof.
        _Wire_Put(bytes, material->reserved);
        _Wire_Put(bytes, material->type);
    }
    _Wire_Put<uint8_t>(bytes, scene->rootNode != nullptr);
    if (scene->rootNode != nullptr) _Wire_PutNode(bytes, scene, scene->rootNode);
}

// ---------------------------------------------------------------------------------------------
// Reading: every take checks that the bytes are there; after one fails, all later ones fail too.

struct WireReader {
    const char* at;
    size_t left;
    bool failed;
};

static bool _Wire_Take(WireReader* reader, void* destination, size_t size)
{
    // Comparing with the bytes left, before the pointer moves, keeps the position inside the
    // buffer whatever size is asked for. A failed take copies nothing.
    if (reader->failed || size > reader->left) {
        reader->failed = true;
        return false;
    }
    memcpy(destination, reader->at, size);
    reader->at += size;
    reader->left -= size;
    return true;
}

template <typename T>
static T _Wire_Get(WireReader* reader)
{
    // Zeroed first, so a failed number reads as 0: presence bytes then mean absent and counts mean
    // none.
    T value{};
    _Wire_Take(reader, &value, sizeof(T));
    return value;
}

static char* _Wire_GetText(WireReader* reader) // a new copy, or null
{
    if (!_Wire_Get<uint8_t>(reader)) return nullptr;
    uint32_t length = _Wire_Get<uint32_t>(reader);
    // The length is checked before the allocation, so a damaged one can't ask for memory beyond
    // what the input could fill.
    if (reader->failed || length > reader->left) {
        reader->failed = true;
        return nullptr;
    }
    char* text = new char[length + 1];
    _Wire_Take(reader, text, length);
    text[length] = '\0';
    return text;
}

// A null array is one the flags left out: it takes no bytes and counts as success.
static bool _Wire_GetFloats(WireReader* reader, float* values, size_t count)
{
    return values == nullptr || _Wire_Take(reader, values, count * sizeof(float));
}

static Mesh* _Wire_GetMesh(WireReader* reader)
{
    if (!_Wire_Get<uint8_t>(reader)) return nullptr;
    uint32_t vertexCount = _Wire_Get<uint32_t>(reader), indexCount = _Wire_Get<uint32_t>(reader);
    u16 nextVertex = _Wire_Get<u16>(reader);
    uint8_t flags = _Wire_Get<uint8_t>(reader);
    // Sized by the counts only once the bytes for them are known to be there.
    size_t perVertex = 3 + (flags & MeshFlagNormals ? 3 : 0) + (flags & MeshFlagUVs ? 2 : 0) + (flags & MeshFlagColors ? 3 : 0);
    // With 4 vertices, 6 indices, normals and UVs, perVertex is 3 + 3 + 2 = 8, so 6 * 2 + 4 * 8 *
    // 4 = 140 bytes must be left.
    if (reader->failed || vertexCount > MESH_MAX_VERTICES ||
        indexCount * sizeof(u16) + vertexCount * perVertex * sizeof(float) > reader->left) {
        reader->failed = true;
        return nullptr;
    }
    Mesh* mesh = new Mesh();
    Mesh_Init(mesh, vertexCount, indexCount, flags);
    mesh->nextVertex = nextVertex;
    _Wire_Take(reader, mesh->indices, indexCount * sizeof(u16));
    _Wire_GetFloats(reader, mesh->positions, vertexCount * 3);
    _Wire_GetFloats(reader, mesh->normals, vertexCount * 3);
    _Wire_GetFloats(reader, mesh->uvs, vertexCount * 2);
    _Wire_GetFloats(reader, mesh->colors, vertexCount * 3);
    // An index must name one of the mesh's own vertices. A bad one only sets the flag: the mesh is
    // still returned, and the whole read ends in null.
    for (uint32_t i = 0; i < indexCount; ++i)
        if (mesh->indices[i] >= vertexCount) reader->failed = true;
    mesh->name = _Wire_GetText(reader);
    return mesh;
}

static Light* _Wire_GetLight(WireReader* reader)
{
    if (!_Wire_Get<uint8_t>(reader)) return nullptr;
    Light* light = new Light();
    light->color = _Wire_Get<vec3>(reader);
    light->intensity = _Wire_Get<float>(reader);
    light->type = _Wire_Get<int>(reader);
    light->spotAngle = _Wire_Get<float>(reader);
    light->constantAttenuation = _Wire_Get<float>(reader);
    light->linearAttenuation = _Wire_Get<float>(reader);
    light->quadraticAttenuation = _Wire_Get<float>(reader);
    light->name = _Wire_GetText(reader);
    return light;
}

// Recursion mirrors _Wire_PutNode. The root has depth 0, and each node joins the scene before its
// children are read, so they have a parent to attach to.
static Node* _Wire_GetNode(WireReader* reader, Scene* scene, Node* parent, int depth)
{
    if (depth > MAX_DEPTH) reader->failed = true;
    if (reader->failed) return nullptr;
    Node* node = new Node();
    node->name = _Wire_GetText(reader);
    node->transform = new Transform(_Wire_Get<Transform>(reader));
    node->mesh = _Wire_GetMesh(reader);
    int32_t material = _Wire_Get<int32_t>(reader);
    // With three materials, 0 to 2 are looked up, 3 fails the read and a negative number means no
    // material.
    if (material >= static_cast<int32_t>(scene->materials.size())) reader->failed = true;
    node->material = material >= 0 && !reader->failed ? scene->materials[material] : nullptr;
    node->light = _Wire_GetLight(reader);
    Scene_AddChildNode(scene, parent, node);
    uint32_t children = _Wire_Get<uint32_t>(reader);
    // Testing the flag each round ends the loop once the bytes run out, however large a damaged
    // count is.
    for (uint32_t i = 0; i < children && !reader->failed; ++i) _Wire_GetNode(reader, scene, node, depth + 1);
    return node;
}

// NOTE: what a failed read made is left behind, as everything a scene holds is kept until the
// process ends; it is only ever the remains of an importer that died mid-way.
Scene* SceneWire_Read(const char* bytes, size_t size)
{
    WireReader reader = {bytes, size, false};
    Scene* scene = Scene_CreateEmpty();
    uint32_t materials = _Wire_Get<uint32_t>(&reader);
    // The materials must all be in the scene before the first node, which checks its number
    // against that list and looks it up there.
    for (uint32_t i = 0; i < materials && !reader.failed; ++i) {
        char* name = _Wire_GetText(&reader);
        Material* material = Material_Load(name != nullptr ? name : "", nullptr, 0);
        delete[] name;
        _Wire_Take(&reader, material->reserved, sizeof(material->reserved));
        material->type = _Wire_Get<int>(&reader);
        Scene_AddMaterial(scene, material);
    }
    if (_Wire_Get<uint8_t>(&reader)) _Wire_GetNode(&reader, scene, nullptr, 0);
    // Leftover bytes count as failure too, so the size given must cover exactly one scene.
    return reader.failed || reader.left != 0 ? nullptr : scene;
}
