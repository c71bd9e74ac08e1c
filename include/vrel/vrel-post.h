// vrel-post: post-processing, full-screen passes of fragment shaders chained over the show's frame.
//
//   static PostChain* post;                          // in init:
//   post = Post_Create(true);
//   Post_AddReadyPass(post, "bloom", "post");        // tracks "post:threshold", "post:bloom"
//   Post_AddReadyPass(post, "grade", "post");        // "post:exposure", "post:vignette", ...
//   ...                                              // in draw:
//   Post_Begin(post);  ...draw the frame...  Post_End(post);
//
// Between Post_Begin and Post_End the show draws into a render target of the screen's size; Post_End
// runs the passes in order, each a full-screen quad drawn with its shader into a target of its own
// (the screen's size times its scale), the last one onto what was drawn into before (the screen, or a
// capture's frame). A pass's fragment shader gets, besides the names of vrel-shader.h:
//
//   vrel_Texture  the picture of the pass before it (the show's frame for the first)
//   vrel_Input    the picture the pass before it read (for the bloom's last pass, the picture
//                 before the bloom)
//   vrel_Scene    the show's frame
//   vrel_Previous with feedback on (Post_SetPassFeedback): what this pass drew the frame before
//                 (cleared at first), for trails and echoes
//   texCoord      0 to 1 across the screen
//
// Every pass reads the picture before it smoothly (linear filtering: a pass may sample between texels
// or at another size) with its edges clamped; Post_SetPassSmooth(chain, pass, false) makes one read
// nearest texels, Post_SetPassWrap repeat or mirror it.
//
// A chain is a small graph: a pass may also read what any earlier pass drew, by that pass's name (its
// shader's), or the show's frame by "scene", into a sampler of its own (Post_SetPassInput); and the
// chain's targets are reachable by name (Post_GetTarget). The frame's target may be one of floats or
// multisampled (Post_CreateWith).
//
// Ready passes, each a small shader file shipped with the framework (share/vrel/shaders, readable as
// examples) and built into it: "blur" (radius), "bloom" (threshold, spread, bloom: three passes, two
// at a quarter size), "grade" (exposure, contrast, saturation, tint, vignette, and lut: how much of a
// colour-grading table given by Post_SetLut) and "scanlines" (scanlines). Their uniforms start at the values their files give in brackets; a ready pass of
// several passes (the bloom) takes a value for all of them with Post_SetFloat.
#pragma once
#include "vrel/vrel-shader.h"
#include "vrel/vrel-target.h"

struct PostChain;

PostChain* Post_Create(bool withDepth);                           // the frame's target follows the screen; withDepth for 3D scenes
PostChain* Post_CreateWith(const TargetOptions& frame);           // the frame's target as asked (HDR, multisampled)
void Post_AddPass(PostChain* chain, Shader* shader, float scale); // scale of the screen's size (1 full, 0.5 half)
Shader* Post_AddReadyPass(PostChain* chain, const char* ready, const char* name); // the pass's shader named name (for its tracks); null for an unknown ready pass
void Post_Begin(PostChain* chain);
void Post_End(PostChain* chain);
RenderTarget* Post_GetFrame(PostChain* chain); // the target the show draws into

// The passes, in the order added (a ready bloom is three): their shaders, and the targets they draw
// into (made at the first Post_End; null for the last pass, which draws onto the screen).
int Post_PassCount(const PostChain* chain);
Shader* Post_GetPassShader(PostChain* chain, int pass);
RenderTarget* Post_GetPassTarget(PostChain* chain, int pass);
void Post_SetPassSmooth(PostChain* chain, int pass, bool smooth); // false: nearest texels of the picture before
void Post_SetPassFeedback(PostChain* chain, int pass, bool feedback); // keeps what the pass draws for its next frame (vrel_Previous)
void Post_SetPassWrap(PostChain* chain, int pass, ImageWrap wrap); // how it reads the picture before it past its edges
// The picture the earlier pass named from drew (the last of that name, for a bloom's three), or the
// show's frame for "scene", as the pass's sampler uniform; false (told) when no earlier pass has that name.
bool Post_SetPassInput(PostChain* chain, int pass, const char* uniform, const char* from);
RenderTarget* Post_GetTarget(PostChain* chain, const char* name); // the target the last pass of that name draws into; the frame's for "scene"
void Post_SetLut(PostChain* chain, const char* name, const Texture3D* lut); // the grade named name looks its colours up in lut (lut 1)
void Post_SetFloat(PostChain* chain, const char* name, const char* uniform, float value); // on every pass named name
