// FBX import: the file is parsed by assimp; the framework's scene is built from assimp's view of it.
//
// Where assimp's view differs from the file and the difference can be undone, it is undone here:
//  - assimp is asked for the file as it stands: no triangulation, no joining of vertices, pivots
//    folded into the node transforms (so none of its "$AssimpFbx$" helper nodes appear);
//  - it neither converts the axes nor the unit: both are read from the scene's metadata (UpAxis,
//    FrontAxis, CoordAxis with their signs, UnitScaleFactor in centimetres) and converted here;
//  - it splits a mesh with several materials into one mesh per material: the node holds the first,
//    and each further one hangs under it on a child node named after its material;
//  - a light's colour comes multiplied by intensity / 100, its spot cone as a full angle in radians,
//    and its decay folded into attenuation factors; see _FBX_LoadLight for what can be recovered.
#include "vrel/vrel-fbx.h"

#include <sys/wait.h>
#include <unistd.h>

#include <assimp/config.h>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "vrel-fbx-import.h"
#include "vrel-scene-wire.h"
#include "vrel/vrel-assert.h"
#include "vrel/vrel-log.h"

static const char* const SOURCE_PATH = "source/cross/vrel-fbx";

// assimp's assertion handler ends the process, and in the library Debian ships its assertions are on:
// a damaged file can reach one (a fuzzer found one in the FBX converter). This definition takes the
// library's place (the library calls it through its exported symbol) and turns the failed assertion
// into an exception, which assimp's import catches and reports as its error text, like any other.
namespace Assimp {
void aiAssertViolation(const char* expression, const char* file, int line)
{
    throw std::runtime_error(std::string("assimp's own check failed at ") + file + ":" + std::to_string(line) + ": " +
                             expression);
}
} // namespace Assimp
static const char* const LIGHT_TYPE_NAMES[] = {"point", "directional", "spot", "area or volumetric"};

// How the file's space maps onto the framework's: metres, right-handed, Y up.
struct FBXSpace {
    float axes[3][3]; // row i: the file's vector that becomes target axis i (x right, y up, z front)
    float metres;     // metres per file unit
};

struct FBXImport {
    const aiScene* source;
    Scene* scene;
    FBXSpace space;
    bool toldUndefinedLight;
};

// ---------------------------------------------------------------------------------------------
// Names and logging

static char* _FBX_CopyName(const aiString& name)
{
    char* copy = new char[name.length + 1];
    memcpy(copy, name.C_Str(), name.length + 1);
    return copy;
}

static void Indent(short depth)
{
    for (short i = 0; i < depth; ++i) Log_Info("\t");
}

// ---------------------------------------------------------------------------------------------
// Space conversion

static int _FBX_MetaInt(const aiScene* scene, const char* key, int fallback)
{
    int value = fallback;
    if (scene->mMetaData != nullptr) scene->mMetaData->Get(key, value);
    return value;
}

static double _FBX_MetaNumber(const aiScene* scene, const char* key, double fallback)
{
    double number = fallback;
    float single = 0.0f;
    if (scene->mMetaData == nullptr) return fallback;
    if (!scene->mMetaData->Get(key, number) && scene->mMetaData->Get(key, single)) number = single;
    return number;
}

// The file's axis (0 x, 1 y, 2 z) with its sign, as a row of the conversion; an axis outside 0 to 2
// (a damaged header) counts as the default.
static void _FBX_AxisRow(float row[3], int axis, int sign, int fallback)
{
    if (axis < 0 || axis > 2) axis = fallback;
    row[0] = row[1] = row[2] = 0.0f;
    row[axis] = sign < 0 ? -1.0f : 1.0f;
}

static float _FBX_Determinant(const float m[3][3])
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

static FBXSpace _FBX_ReadSpace(const aiScene* scene)
{
    FBXSpace space;
    _FBX_AxisRow(space.axes[0], _FBX_MetaInt(scene, "CoordAxis", 0), _FBX_MetaInt(scene, "CoordAxisSign", 1), 0);
    _FBX_AxisRow(space.axes[1], _FBX_MetaInt(scene, "UpAxis", 1), _FBX_MetaInt(scene, "UpAxisSign", 1), 1);
    _FBX_AxisRow(space.axes[2], _FBX_MetaInt(scene, "FrontAxis", 2), _FBX_MetaInt(scene, "FrontAxisSign", 1), 2);
    float determinant = _FBX_Determinant(space.axes);
    if (determinant == 0.0f) { // two settings name the same axis: keep the file's space
        for (int i = 0; i < 3; ++i) _FBX_AxisRow(space.axes[i], i, 1, i);
    } else if (determinant < 0.0f) {
        // A left-handed file: no rotation turns it right-handed; its front axis is mirrored.
        Log_Warning("FBX file is left-handed: mirrored along its front axis\n");
        for (float& value : space.axes[2]) value = -value;
    }
    double unit = _FBX_MetaNumber(scene, "UnitScaleFactor", 1.0);
    space.metres = static_cast<float>(std::isfinite(unit) && unit > 0.0 ? unit / 100.0 : 0.01);
    return space;
}

static vec3 _FBX_ToSpace(const FBXSpace& space, const aiVector3D& v, float scale)
{
    float in[3] = {v.x, v.y, v.z}, out[3];
    for (int i = 0; i < 3; ++i) out[i] = (space.axes[i][0] * in[0] + space.axes[i][1] * in[1] + space.axes[i][2] * in[2]) * scale;
    return {out[0], out[1], out[2]};
}

// ---------------------------------------------------------------------------------------------
// Node transforms

// Euler angles (degrees) with R = Rx(a) Ry(b) Rz(c), the order in which Node_Draw turns a node, so
// that a node drawn with them shows the file's orientation whatever the file's rotation order.
static vec3 _FBX_EulerDegrees(const float r[3][3])
{
    float a, b, c;
    float sinB = r[0][2] < -1.0f ? -1.0f : (r[0][2] > 1.0f ? 1.0f : r[0][2]);
    b = asinf(sinB);
    if (fabsf(sinB) < 0.99999f) {
        a = atan2f(-r[1][2], r[2][2]);
        c = atan2f(-r[0][1], r[0][0]);
    } else { // gimbal lock: the x and z turns share one axis
        a = atan2f(r[2][1], r[1][1]);
        c = 0.0f;
    }
    const float degrees = 180.0f / static_cast<float>(M_PI);
    return {a * degrees, b * degrees, c * degrees};
}

// The node's rotation without its scale (columns normalised), turned into the target space when
// asked (only the root carries the space's turn: every other node lives in its parent's frame).
static void _FBX_NodeTransform(const FBXImport& import, const aiMatrix4x4& m, bool root, vec3* position, vec3* rotation)
{
    float r[3][3] = {{m.a1, m.a2, m.a3}, {m.b1, m.b2, m.b3}, {m.c1, m.c2, m.c3}};
    for (int column = 0; column < 3; ++column) {
        float length = sqrtf(r[0][column] * r[0][column] + r[1][column] * r[1][column] + r[2][column] * r[2][column]);
        for (int row = 0; row < 3 && length > 0.0f; ++row) r[row][column] /= length;
    }
    if (_FBX_Determinant(r) < 0.0f) // a mirroring scale: the rotation is what remains after undoing it
        for (int row = 0; row < 3; ++row) r[row][0] = -r[row][0];
    aiVector3D translation(m.a4, m.b4, m.c4);
    if (!root) {
        *position = {translation.x * import.space.metres, translation.y * import.space.metres, translation.z * import.space.metres};
        *rotation = _FBX_EulerDegrees(r);
        return;
    }
    float turned[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            turned[i][j] = import.space.axes[i][0] * r[0][j] + import.space.axes[i][1] * r[1][j] + import.space.axes[i][2] * r[2][j];
    *position = _FBX_ToSpace(import.space, translation, import.space.metres);
    *rotation = _FBX_EulerDegrees(turned);
}

// ---------------------------------------------------------------------------------------------
// Meshes

static void PushPosition(Mesh* mesh, unsigned long slot, vec3 position)
{
    float* p = mesh->positions + slot * 3;
    p[0] = position.x;
    p[1] = position.y;
    p[2] = position.z;
}

static void PushNormal(Mesh* mesh, unsigned long slot, vec3 normal)
{
    if (mesh->normals == nullptr) {
        VREL_ASSERT_FAIL(SOURCE_PATH, "Cannot push normal to nullptr");
        return;
    }
    float* n = mesh->normals + slot * 3;
    n[0] = normal.x;
    n[1] = normal.y;
    n[2] = normal.z;
}

static void PushUV(Mesh* mesh, unsigned long slot, vec2 uv)
{
    float* t = mesh->uvs + slot * 2;
    t[0] = uv.x;
    t[1] = 1.0f - uv.y;
}

// Copies one face corner (a vertex of assimp's mesh, which keeps one vertex per corner) into a slot.
static void PushVertex(const aiMesh* source, Mesh* mesh, unsigned int corner, unsigned long slot, float metres)
{
    const aiVector3D& p = source->mVertices[corner];
    PushPosition(mesh, slot, {p.x * metres, p.y * metres, p.z * metres});
    if (source->mNormals != nullptr) {
        const aiVector3D& n = source->mNormals[corner];
        PushNormal(mesh, slot, {n.x, n.y, n.z});
    }
    if (mesh->uvs != nullptr) {
        const aiVector3D& uv = source->mTextureCoords[0][corner];
        PushUV(mesh, slot, {uv.x, uv.y});
    }
}

// A face with fewer than three corners (a point or a line), or a corner index outside the mesh's
// vertices (a damaged file), is left out.
static bool _FBX_FaceIsSound(const aiMesh* source, const aiFace& face)
{
    for (unsigned i = 0; i < face.mNumIndices; ++i)
        if (face.mIndices[i] >= source->mNumVertices) return false;
    return face.mNumIndices >= 3;
}

// What the sound faces need: one vertex per corner, and the triangles of their fans.
struct FBXMeshSize {
    size_t vertices = 0, triangles = 0;
    unsigned skippedFaces = 0;
};

static FBXMeshSize _FBX_MeshSize(const aiMesh* source)
{
    FBXMeshSize size;
    for (unsigned f = 0; f < source->mNumFaces; ++f) {
        const aiFace& face = source->mFaces[f];
        if (!_FBX_FaceIsSound(source, face)) {
            ++size.skippedFaces;
            continue;
        }
        size.vertices += face.mNumIndices;
        size.triangles += face.mNumIndices - 2;
    }
    return size;
}

// Three vertex slots per triangle, as many as a mesh of separate triangles needs, but never more than
// 16-bit indices reach: the corners really filled are what must fit.
static Mesh* _FBX_AllocateMesh(const aiMesh* source, const FBXMeshSize& size)
{
    unsigned flags = 0;
    if (source->mNormals != nullptr) flags |= MeshFlagNormals;
    if (source->mTextureCoords[0] != nullptr) flags |= MeshFlagUVs;
    size_t slots = 3 * size.triangles < MESH_MAX_VERTICES ? 3 * size.triangles : MESH_MAX_VERTICES;
    Mesh* mesh = new Mesh();
    Mesh_Init(mesh, slots, 3 * size.triangles, flags);
    return mesh;
}

// Quads and larger faces leave reserved slots unfilled; they are zeroed, never left undefined.
static void _FBX_ClearUnfilled(Mesh* mesh, unsigned long filled)
{
    size_t unfilled = mesh->vertexCount - filled;
    memset(mesh->positions + filled * 3, 0, unfilled * 3 * sizeof(float));
    if (mesh->normals != nullptr) memset(mesh->normals + filled * 3, 0, unfilled * 3 * sizeof(float));
    if (mesh->uvs != nullptr) memset(mesh->uvs + filled * 2, 0, unfilled * 2 * sizeof(float));
}

// Every corner of a sound face becomes a vertex of its own; a face of k corners is the fan (0, 1, 2),
// (0, 2, 3), ..., which for a quad is the split (0, 1, 2) and (0, 2, 3). The arrays are sized from
// the sound faces alone, so every index entry is filled and lies inside the mesh.
static Mesh* _FBX_LoadMesh(const aiMesh* source, float metres)
{
    FBXMeshSize size = _FBX_MeshSize(source);
    if (size.vertices > MESH_MAX_VERTICES) {
        Log_InfoF("\tMesh %s needs %zu vertices, more than %zu: left out\n", source->mName.C_Str(), size.vertices,
                  MESH_MAX_VERTICES);
        return nullptr;
    }
    Mesh* mesh = _FBX_AllocateMesh(source, size);
    unsigned long vertex = 0, entry = 0;
    for (unsigned f = 0; f < source->mNumFaces; ++f) {
        const aiFace& face = source->mFaces[f];
        if (!_FBX_FaceIsSound(source, face)) continue;
        for (unsigned corner = 0; corner < face.mNumIndices; ++corner)
            PushVertex(source, mesh, face.mIndices[corner], vertex + corner, metres);
        for (unsigned corner = 2; corner < face.mNumIndices; ++corner) {
            mesh->indices[entry++] = static_cast<u16>(vertex);
            mesh->indices[entry++] = static_cast<u16>(vertex + corner - 1);
            mesh->indices[entry++] = static_cast<u16>(vertex + corner);
        }
        vertex += face.mNumIndices;
    }
    if (size.skippedFaces > 0)
        Log_InfoF("\tMesh %s: %u point, line or damaged faces skipped\n", source->mName.C_Str(), size.skippedFaces);
    _FBX_ClearUnfilled(mesh, vertex);
    mesh->name = _FBX_CopyName(source->mName);
    return mesh;
}

// ---------------------------------------------------------------------------------------------
// Lights

// assimp folds the decay into attenuation factors (d the decay start): none (d, 0, 0), linear
// (0, 2/d, 0), quadratic (0, 0, 2/d^2), cubic (0, 1, 1). The mode is read back from which factors are
// set. NOTE: a file without a decay property reads as quadratic in assimp (FBX's default is none), so
// such a light gets (0, 0, 1) where the file meant (1, 0, 0); that cannot be told apart here.
static void _FBX_Attenuation(const aiLight* source, Light* light)
{
    float constant = source->mAttenuationConstant, linear = source->mAttenuationLinear;
    float quadratic = source->mAttenuationQuadratic;
    light->constantAttenuation = 1.0f;
    light->linearAttenuation = 0.0f;
    light->quadraticAttenuation = 0.0f;
    bool cubic = constant == 0.0f && linear == 1.0f && quadratic == 1.0f;
    if (cubic || (constant == 0.0f && linear == 0.0f && quadratic != 0.0f)) {
        light->constantAttenuation = 0.0f;
        light->quadraticAttenuation = 1.0f;
    } else if (constant == 0.0f && linear != 0.0f && quadratic == 0.0f) {
        light->constantAttenuation = 0.0f;
        light->linearAttenuation = 1.0f;
    }
}

// NOTE: assimp gives the colour multiplied by intensity / 100 and no intensity. The intensity is
// taken as 100 x the brightest component, which restores both exactly when the file's colour has a
// full component (white lights and most others); otherwise the product is still right.
static Light* _FBX_LoadLight(FBXImport& import, const aiLight* source, const char** typeName)
{
    Light* light = new Light();
    float brightest = fmaxf(source->mColorDiffuse.r, fmaxf(source->mColorDiffuse.g, source->mColorDiffuse.b));
    float divisor = brightest > 0.0f ? brightest : 1.0f;
    light->color = {source->mColorDiffuse.r / divisor, source->mColorDiffuse.g / divisor, source->mColorDiffuse.b / divisor};
    light->intensity = brightest * 100.0f;
    light->name = _FBX_CopyName(source->mName);
    light->type = LightPoint;
    light->spotAngle = 180.0f;
    *typeName = LIGHT_TYPE_NAMES[0];
    if (source->mType == aiLightSource_DIRECTIONAL) {
        light->type = LightDirectional;
        *typeName = LIGHT_TYPE_NAMES[1];
    } else if (source->mType == aiLightSource_SPOT) {
        light->type = LightSpot;
        light->spotAngle = source->mAngleOuterCone * 180.0f / static_cast<float>(M_PI);
        *typeName = LIGHT_TYPE_NAMES[2];
    } else if (source->mType != aiLightSource_POINT) {
        // assimp reads both area and volumetric lights as undefined.
        if (!import.toldUndefinedLight) Log_Warning("Area and volumetric lights not supported\n");
        import.toldUndefinedLight = true;
        *typeName = LIGHT_TYPE_NAMES[3];
    }
    _FBX_Attenuation(source, light);
    return light;
}

// ---------------------------------------------------------------------------------------------
// Nodes

static const aiLight* _FBX_FindLight(const aiScene* scene, const aiString& name)
{
    for (unsigned i = 0; i < scene->mNumLights; ++i)
        if (scene->mLights[i]->mName == name) return scene->mLights[i];
    return nullptr;
}

static const aiCamera* _FBX_FindCamera(const aiScene* scene, const aiString& name)
{
    for (unsigned i = 0; i < scene->mNumCameras; ++i)
        if (scene->mCameras[i]->mName == name) return scene->mCameras[i];
    return nullptr;
}

// A node is a bone when a skinned mesh names it among its bones.
static bool _FBX_IsBone(const aiScene* scene, const aiString& name)
{
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        for (unsigned b = 0; b < scene->mMeshes[m]->mNumBones; ++b)
            if (scene->mMeshes[m]->mBones[b]->mName == name) return true;
    return false;
}

static Material* _FBX_SharedMaterial(FBXImport& import, unsigned index)
{
    aiString name;
    if (index < import.source->mNumMaterials) import.source->mMaterials[index]->Get(AI_MATKEY_NAME, name);
    Material* material = Scene_GetMaterial(import.scene, name.C_Str());
    if (material == nullptr) {
        material = Material_Load(name.C_Str(), nullptr, MaterialTypeTexture);
        Scene_AddMaterial(import.scene, material);
    }
    return material;
}

// The "Mesh" line; where the file format has an element id, assimp has the mesh's number in the scene.
static void _FBX_LogMesh(const aiMesh* mesh, unsigned number)
{
    Log_InfoF("Mesh %s (%u) with %zu faces", mesh->mName.C_Str(), number, static_cast<size_t>(mesh->mNumFaces));
    if (mesh->mNormals != nullptr) Log_InfoF(", %zu normals", static_cast<size_t>(mesh->mNumVertices));
    if (mesh->mTextureCoords[0] != nullptr) Log_InfoF(",%zu uvs", static_cast<size_t>(mesh->mNumVertices));
    Log_Info("\n");
}

// The node's meshes: the first on the node itself, every further one (assimp's split of a mesh
// with several materials) on a child node named after its material.
static void _FBX_LoadMeshes(FBXImport& import, Node* node, const aiNode* source, short depth)
{
    for (unsigned i = 0; i < source->mNumMeshes; ++i) {
        unsigned number = source->mMeshes[i];
        if (number >= import.source->mNumMeshes) continue;
        const aiMesh* mesh = import.source->mMeshes[number];
        Node* holder = node;
        if (i > 0) {
            holder = Node_Create();
            Material* material = _FBX_SharedMaterial(import, mesh->mMaterialIndex);
            holder->name = _FBX_CopyName(aiString(material->name));
            Scene_AddChildNode(import.scene, node, holder);
            Indent(depth);
            Log_InfoF("\tmaterial %s of mesh %s on its own child node\n", material->name, mesh->mName.C_Str());
            Indent(depth);
        }
        _FBX_LogMesh(mesh, number);
        holder->mesh = _FBX_LoadMesh(mesh, import.space.metres);
        holder->material = _FBX_SharedMaterial(import, mesh->mMaterialIndex);
    }
}

// What the node holds, preferring a mesh, then a light, a camera, a bone; logged on one line.
static void _FBX_LoadContent(FBXImport& import, Node* node, const aiNode* source, short depth)
{
    const aiScene* scene = import.source;
    if (source->mNumMeshes > 0) {
        _FBX_LoadMeshes(import, node, source, depth);
    } else if (const aiLight* light = _FBX_FindLight(scene, source->mName)) {
        const char* typeName = "";
        node->light = _FBX_LoadLight(import, light, &typeName);
        Log_InfoF("\tLight %s, color: (%.2f, %.2f, %.2f) intensity: %.2f type: ", light->mName.C_Str(),
                  node->light->color.x, node->light->color.y, node->light->color.z, node->light->intensity);
        Log_Info(typeName);
        Log_Info("\n");
    } else if (const aiCamera* camera = _FBX_FindCamera(scene, source->mName)) {
        Log_InfoF("\tCamera %s\n", camera->mName.C_Str());
    } else if (_FBX_IsBone(scene, source->mName)) {
        // assimp keeps neither a bone's radius nor its length: the line keeps its shape with zeros.
        Log_InfoF("\tBone %s, radius: %.2f relative length: %.2f\n", source->mName.C_Str(), 0.0, 0.0);
    }
}

static bool _FBX_LoadNode(FBXImport& import, Node* parent, const aiNode* source, short depth)
{
    if (source == nullptr) {
        VREL_ASSERT_FAIL(SOURCE_PATH, "Tried to load null node");
        return false;
    }
    if (import.scene == nullptr) {
        VREL_ASSERT_FAIL(SOURCE_PATH, "No scene to load nodes to");
        return false;
    }
    Node* node = new Node(); // zero-filled: Node_SetTransform gives it its only transform
    vec3 position, rotation;
    _FBX_NodeTransform(import, source->mTransformation, parent == nullptr, &position, &rotation);
    Node_SetTransform(node, _FBX_CopyName(source->mName), position, rotation);
    Indent(depth);
    Scene_AddChildNode(import.scene, parent, node);
    _FBX_LoadContent(import, node, source, depth);
    for (unsigned i = 0; i < source->mNumChildren; ++i) _FBX_LoadNode(import, node, source->mChildren[i], static_cast<short>(depth + 1));
    return true;
}

// ---------------------------------------------------------------------------------------------

Scene* _FBX_Import(const char* path, std::string* error)
{
    Assimp::Importer importer;
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    const aiScene* source = importer.ReadFile(path, 0);
    if (source == nullptr || source->mRootNode == nullptr) {
        *error = importer.GetErrorString();
        return nullptr;
    }
    FBXImport import = {source, Scene_CreateEmpty(), _FBX_ReadSpace(source), false};
    _FBX_LoadNode(import, nullptr, source->mRootNode, 0);
    return import.scene; // the importer releases assimp's scene on return
}

// ---------------------------------------------------------------------------------------------
// The import in a process of its own
//
// assimp can crash on a damaged file (Debian's frees a buffer twice on some damaged ASCII files with
// an embedded texture), and the show must outlive its importer: a child process imports the file and
// hands back the finished scene, or the importer's reason, over a pipe. Its log lines go to the same
// standard output as the program's own.

static bool _FBX_SendAll(int descriptor, const std::string& bytes)
{
    for (size_t sent = 0; sent < bytes.size();) {
        ssize_t wrote = write(descriptor, bytes.data() + sent, bytes.size() - sent);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        sent += static_cast<size_t>(wrote);
    }
    return true;
}

static std::string _FBX_ReceiveAll(int descriptor)
{
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t got = read(descriptor, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return bytes;
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

[[noreturn]] static void _FBX_ImportInChild(const char* path, int reply)
{
    std::string error, bytes;
    Scene* scene = _FBX_Import(path, &error);
    bytes.push_back(scene != nullptr ? 'S' : 'E');
    if (scene != nullptr) SceneWire_Write(scene, &bytes);
    else bytes += error;
    bool sent = _FBX_SendAll(reply, bytes);
    fflush(stdout);
    _exit(sent ? 0 : 1); // nothing of the program's own shutdown runs in the child
}

static std::string _FBX_ChildEnd(int status)
{
    if (WIFSIGNALED(status))
        return std::string("the importer crashed on this file (") + strsignal(WTERMSIG(status)) + "): the file is damaged";
    return "the importer ended with status " + std::to_string(WEXITSTATUS(status)) + " on this file: the file is damaged";
}

static Scene* _FBX_ImportApart(const char* path, std::string* error)
{
    int channel[2];
    if (pipe(channel) != 0) {
        *error = std::string("cannot start the importer: ") + strerror(errno);
        return nullptr;
    }
    fflush(stdout); // what is buffered would be written twice, once by each process
    fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        _FBX_ImportInChild(path, channel[1]);
    }
    close(channel[1]);
    if (child < 0) {
        close(channel[0]);
        *error = std::string("cannot start the importer: ") + strerror(errno);
        return nullptr;
    }
    std::string reply = _FBX_ReceiveAll(channel[0]);
    close(channel[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || reply.empty()) {
        *error = _FBX_ChildEnd(status);
        return nullptr;
    }
    if (reply[0] == 'E') {
        *error = reply.substr(1);
        return nullptr;
    }
    Scene* scene = SceneWire_Read(reply.data() + 1, reply.size() - 1);
    if (scene == nullptr) *error = "the importer's scene arrived damaged";
    return scene;
}

// ---------------------------------------------------------------------------------------------

Scene* FBX_Load(const char* path)
{
    Log_InfoF("Reading fbx file %s\n", path);
    std::string error;
    Scene* scene = _FBX_ImportApart(path, &error);
    if (scene == nullptr) VREL_ASSERT_FAILF(SOURCE_PATH, "Cannot load fbx: %s\n", error.c_str());
    return scene;
}
