// vrel-draw: the framework's drawing layer over OpenGL 3.3 core (the PC) and WebGL 2 (the browser).
//
// It keeps the immediate-mode style of fixed-function OpenGL: a matrix stack, Draw_Begin/Draw_End
// with a colour, texture coordinate and normal per vertex, indexed arrays, and the few state switches
// a show uses. What the calls describe is recorded into one batch of vertices, already transformed by
// the modelview and projection matrices of the moment they were given. A batch holds primitives of
// one kind drawn with one state: it is drawn when a primitive comes with another state (texture,
// blending, depth, alpha rule, shading, shader, a uniform of the bound shader, ...), at Draw_Flush and
// at Draw_EndFrame. A state changed and changed back between two primitives costs nothing, so
// pictures, sprites and text of one texture share a batch; a matrix change never costs a draw
// (except for a shader that reads the matrices, vrel-shader.h).
//
// Pictures are those of the fixed-function pipeline: colours modulated by the bound texture, the alpha
// test as "keep a >= threshold", flat shading from each primitive's last vertex (quads are drawn as
// the triangles (0 1 3) and (1 2 3), as Mesa draws them). Lines and points are one pixel wide unless a
// point size is set.
//
// Raw GL between the layer's draws: call Draw_Flush(), make your own calls (with your own program,
// buffers and vertex array), and leave the layer to set its state again: after Draw_Flush its next
// draw sets all of it (program, vertex array, texture unit 0 and its sampler, blending and its
// equation, depth test and mask, culling, scissor, colour mask), so a glEnable of those made outside
// it does not last; between two of its own draws it sends only what changed. It leaves no vertex
// array bound after a draw. The framebuffer stays the caller's; the viewport is set with
// Draw_SetViewport, so that the layer and render targets know it.
#pragma once
#include <cstddef>

#include "vrel/vrel-types.h"

enum DrawPrimitive { DrawPoints, DrawLines, DrawLineStrip, DrawLineLoop, DrawTriangles, DrawTriangleStrip, DrawTriangleFan, DrawQuads };
enum DrawMatrixMode { DrawModelView, DrawProjection };
enum DrawShading { DrawSmooth, DrawFlat };
enum DrawFilter { DrawTextureOwnFilter, DrawNearest, DrawLinear }; // how unit 0's texture is read
enum DrawWrap { DrawClamp, DrawRepeat, DrawMirror };                // past its edges, with a filter of DrawFilter's

// Set-up: the default shader and the batch's buffers, on the current context. False (and told on
// stderr) where the context has no OpenGL 3.3 or WebGL 2.
bool Draw_Init();
void Draw_Shutdown();

// Matrices: column-major 4 x 4, as OpenGL's; angles in degrees. The stacks hold 32 matrices each.
void Draw_MatrixMode(DrawMatrixMode mode);
void Draw_LoadIdentity();
void Draw_LoadMatrix(const float matrix[16]);
void Draw_MultMatrix(const float matrix[16]);
void Draw_PushMatrix();
void Draw_PopMatrix();
void Draw_Translate(float x, float y, float z);
void Draw_Rotate(float degrees, float x, float y, float z);
void Draw_Scale(float x, float y, float z);
void Draw_Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
void Draw_Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
void Draw_LookAt(vec3 eye, vec3 target, vec3 up);
void Draw_GetMatrix(DrawMatrixMode mode, float out[16]);

// Immediate mode: attributes hold until changed (colour white, texture coordinate 0 0, normal 0 0 1).
void Draw_Begin(DrawPrimitive primitive);
void Draw_Color4f(float r, float g, float b, float a);
void Draw_Color3f(float r, float g, float b);
void Draw_TexCoord2f(float s, float t);
void Draw_Normal3f(float x, float y, float z);
void Draw_Vertex3f(float x, float y, float z);
void Draw_Vertex2f(float x, float y);
void Draw_End();
void Draw_FullScreenQuad(); // a quad over the whole viewport, texture coordinates 0 to 1, whatever the matrices, in the current colour

// Indexed arrays: count indices into positions (x y z each) and, where not null, colours (r g b a,
// or r g b with colourComponents 3), texture coordinates (s t) and normals (x y z); the current
// attribute stands in for a missing array and is left as it was. Every index must lie in the arrays.
struct DrawArrays {
    const float* positions;
    const float* colours;
    const float* texCoords;
    const float* normals;
    int colourComponents = 4;
};
void Draw_Elements(DrawPrimitive primitive, const DrawArrays& arrays, const u32* indices, int count);
void Draw_Elements(DrawPrimitive primitive, const DrawArrays& arrays, const u16* indices, int count);

// State: what the next primitive is drawn with; primitives recorded with another state go in a new batch.
struct Shader;
struct DrawState {
    Shader* shader = nullptr; // null: the layer's default shader
    u32 texture = 0;
    bool blend = false;
    unsigned blendSource = 0x0302, blendDestination = 0x0303; // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA
    bool depthTest = false, depthMask = true;
    bool alphaTest = false;
    float alphaThreshold = 0.0f;
    DrawShading shading = DrawSmooth;
    float pointSize = 1.0f;
    DrawFilter filter = DrawTextureOwnFilter;
    DrawWrap wrap = DrawClamp;       // with a filter that overrides the texture's own
    unsigned blendEquation = 0x8006; // GL_FUNC_ADD
    bool cullFace = false;           // back faces (clockwise on screen) culled
    bool scissorTest = false;
    int scissor[4] = {0, 0, 0, 0};   // x y width height in window pixels
    bool colourMask[4] = {true, true, true, true};
};
bool operator==(const DrawState& a, const DrawState& b);
const DrawState& Draw_GetState();
DrawMatrixMode Draw_GetMatrixMode();
void Draw_GetColour(float out[4]); // the current colour

// Pictures, sprites and text fade with the current colour's alpha: Draw_BeginFaded makes the colour
// red green blue with alpha times the current colour's alpha, blending (source alpha, one minus source
// alpha) on when it is off and that alpha is below 1 (or always, for texels of their own alpha such as
// anti-aliased glyphs); Draw_EndFaded puts the colour and blending back.
struct DrawFaded {
    float colour[4];   // the current colour before
    float alpha;       // the alpha drawn with
    bool blendTurnedOn;
    unsigned blendSource, blendDestination;
};
DrawFaded Draw_BeginFaded(float red, float green, float blue, float alpha, bool translucentTexels = false);
void Draw_EndFaded(const DrawFaded& faded);
void Draw_BindTexture(u32 texture);                 // a GL texture name; 0 draws untextured
void Draw_SetBlend(bool enabled);                   // source alpha, one minus source alpha unless set below
void Draw_SetBlendFunc(unsigned source, unsigned destination);
void Draw_SetDepthTest(bool enabled);               // GL_LEQUAL
void Draw_SetDepthMask(bool write);
void Draw_SetAlphaTest(bool enabled, float threshold);
void Draw_SetShading(DrawShading shading);
void Draw_SetPointSize(float pixels);
void Draw_UseShader(Shader* shader);                // vrel-shader.h; null: the default shader again
void Draw_SetTextureFilter(DrawFilter filter);      // overrides the texture's own filter (and wrap) while drawing
void Draw_SetTextureWrap(DrawWrap wrap);            // the wrap that goes with an overriding filter
void Draw_SetBlendEquation(unsigned equation);      // GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_MAX ...
void Draw_SetCullFace(bool enabled);
void Draw_SetScissor(bool enabled, int x, int y, int width, int height);
void Draw_SetColourMask(bool red, bool green, bool blue, bool alpha);

// The viewport (x y width height in window pixels): what is batched is drawn first.
void Draw_SetViewport(int x, int y, int width, int height);
void Draw_GetViewport(int out[4]);
void Draw_Clear(unsigned mask); // glClear's mask, after what is batched, within the state's scissor and masks

// Textures and read-back, so that GL stays in the layer. Texels are tightly packed rows, bottom row
// first; format GL_RGB or GL_RGBA; filter a GL filter (a mipmap one makes the mipmaps).
u32 Draw_CreateTexture(int width, int height, unsigned format, const void* texels, unsigned filter);
void Draw_DeleteTexture(u32 texture);              // what is batched with it is drawn first
void Draw_UpdateTexture(u32 texture, int x, int y, int width, int height, unsigned format, const void* texels); // a part of it replaced
int Draw_MaxTextureSize();
// A cube map of six square RGBA faces (+x, -x, +y, -y, +z, -z, each top row first as a cube map's faces
// are read), and a 3D texture of RGBA texels (rows, then slices), both linear and clamped; 0 when the GL
// refuses it. Null faces leave the cube's faces to Draw_UploadCubeFace, one at a time.
u32 Draw_CreateCubeMap(int size, const u8* const faces[6]);
void Draw_UploadCubeFace(u32 cube, int size, int face, const u8* texels); // face 0 to 5, size x size RGBA texels
int Draw_MaxCubeMapSize();                            // the GL's largest cube face side in texels
u32 Draw_CreateTexture3D(int width, int height, int depth, const u8* texels);
int Draw_Max3DTextureSize();                          // the GL's largest texture side in texels
void Draw_SetTextureSampling(u32 texture, unsigned wrap, unsigned minFilter, unsigned magFilter); // GL wrap and filters (a mipmap one makes the mipmaps)
void Draw_ReadPixels(int x, int y, int width, int height, unsigned format, void* out); // of what is drawn into now, after the batch

// Drawing what is batched.
void Draw_Flush();
void Draw_EndFrame();              // flushes, and starts counting the next frame's draw calls
int Draw_CallsThisFrame();         // draw calls since the last Draw_EndFrame
int Draw_CallsLastFrame();
size_t Draw_UploadedLastFrame();   // bytes of vertices (and instances) sent to GL in the last frame

// Meshes kept on the GPU: uploaded once into buffers of their own (positions, and the colours,
// texture coordinates and normals the arrays have; what a mesh lacks comes from the current colour,
// texture coordinate and normal), drawn as triangles with the current matrices and state, uploading
// nothing. A draw is a draw call of its own. Instanced: the mesh count times in one draw call, each
// with a column-major matrix applied before the modelview (16 floats each) and a colour multiplying
// the mesh's (4 floats each; null: white). They draw with the layer's own shading (textures, alpha
// test, flat shading); a show's shader draws them through the batch (vrel-mesh.h does so).
struct DrawMesh;
DrawMesh* Draw_CreateMesh(const DrawArrays& arrays, int vertexCount, const u16* indices, int indexCount); // null (told) for a bad one
void Draw_DeleteMesh(DrawMesh* mesh);
void Draw_Mesh(const DrawMesh* mesh);
void Draw_MeshInstanced(const DrawMesh* mesh, const float* matrices, const float* colours, int count);

// The layer's side (not for shows): GL state was changed behind it, and a bound shader's uniforms change.
void _Draw_Restate();
void _Draw_UniformsChanging(const Shader* shader);

// What is batched and not yet drawn, for tools and tests: the vertices as points, line ends or
// triangle corners, in clip space (x y z w).
int Draw_BatchedVertexCount();
void Draw_GetBatchedPosition(int vertex, float out[4]);
