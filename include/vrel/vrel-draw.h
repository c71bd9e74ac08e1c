// vrel-draw: the framework's drawing layer over OpenGL 3.3 core (the PC) and WebGL 2 (the browser).
//
// It keeps the immediate-mode style of fixed-function OpenGL: a matrix stack, Draw_Begin/Draw_End
// with a colour, texture coordinate and normal per vertex, indexed arrays, and the few state switches
// a show uses. What the calls describe is recorded into one batch of vertices, already transformed by
// the modelview and projection matrices of the moment they were given, and drawn with the layer's
// default shader when a state change needs it (another texture, blending, depth or alpha rule,
// shading, point size, or another kind of primitive), at Draw_Flush and at Draw_EndFrame. A matrix
// change never costs a draw.
//
// Pictures are those of the fixed-function pipeline: colours modulated by the bound texture, the alpha
// test as "keep a >= threshold", flat shading from each primitive's last vertex (quads are drawn as
// the triangles (0 1 3) and (1 2 3), as Mesa draws them). Lines and points are one pixel wide unless a
// point size is set.
//
// Raw GL between the layer's draws: call Draw_Flush(), make your own calls (with your own program,
// buffers and vertex array), and leave the layer to set its state again at its next draw: it sets
// its program, vertex array, texture unit 0, blending, depth test and mask at every draw, so a
// glEnable of those made outside it does not last. The viewport and the framebuffer stay the
// caller's: flush before changing them, since the batch is drawn with those of the moment it is.
#pragma once
#include "vrel/vrel-types.h"

enum DrawPrimitive { DrawPoints, DrawLines, DrawLineStrip, DrawLineLoop, DrawTriangles, DrawTriangleStrip, DrawTriangleFan, DrawQuads };
enum DrawMatrixMode { DrawModelView, DrawProjection };
enum DrawShading { DrawSmooth, DrawFlat };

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

// State: a change flushes the batch first, and only when it changes something.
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
};
const DrawState& Draw_GetState();
DrawMatrixMode Draw_GetMatrixMode();
void Draw_GetColour(float out[4]); // the current colour
void Draw_BindTexture(u32 texture);                 // a GL texture name; 0 draws untextured
void Draw_SetBlend(bool enabled);                   // source alpha, one minus source alpha unless set below
void Draw_SetBlendFunc(unsigned source, unsigned destination);
void Draw_SetDepthTest(bool enabled);               // GL_LEQUAL
void Draw_SetDepthMask(bool write);
void Draw_SetAlphaTest(bool enabled, float threshold);
void Draw_SetShading(DrawShading shading);
void Draw_SetPointSize(float pixels);
void Draw_UseShader(Shader* shader);                // vrel-shader.h; null: the default shader again

// Drawing what is batched.
void Draw_Flush();
void Draw_EndFrame();              // flushes, and starts counting the next frame's draw calls
int Draw_CallsThisFrame();         // draw calls since the last Draw_EndFrame
int Draw_CallsLastFrame();

// What is batched and not yet drawn, for tools and tests: the vertices as points, line ends or
// triangle corners, in clip space (x y z w).
int Draw_BatchedVertexCount();
void Draw_GetBatchedPosition(int vertex, float out[4]);
