// vrel-camera: a camera as a value (where it is, what it looks at, which way is up, its field of view
// and clip planes), set as the drawing layer's projection and view in one call, moved the two ways
// shows fly cameras (orbiting what it looks at, or flying with it), and asked what it sees: a sphere
// against its frustum, and the ray under a point of the screen.
//
//   Camera camera;                                      // at (0, 0, 1) looking at the origin
//   Camera_FromTracks(&camera, "camera", SyncPlayer_GetRow()); // the tracks camera:eyeX ... camera:fov
//   Camera_Apply(camera);                               // then draw the scene in its world coordinates
//
// Tracks named after the fields (NAME:eyeX, NAME:eyeY, NAME:eyeZ, NAME:targetX ... NAME:upZ,
// NAME:fov, NAME:near, NAME:far) set those fields where the show has them; the others keep the
// camera's own, so a flight is keyed in the table like everything else.
#pragma once
#include "vrel/vrel-types.h"

struct Camera {
    vec3 eye = {0.0f, 0.0f, 1.0f};
    vec3 target = {0.0f, 0.0f, 0.0f};
    vec3 up = {0.0f, 1.0f, 0.0f};
    float fovY = 60.0f;   // degrees, top to bottom
    float zNear = 0.1f, zFar = 1000.0f;
    float aspect = 0.0f;  // width / height of the view; 0: the show's (vrel_GetAspectRatio)
};

// The projection (a perspective) and the modelview (the view), left current as vrel_InitCamera leaves it.
void Camera_Apply(const Camera& camera);
void Camera_GetMatrices(const Camera& camera, float projection[16], float view[16]); // column-major

// Moving it: the eye around the target (a positive yaw moves it to its right, a positive pitch up,
// kept short of the poles, the distance kept); eye and target together along the view's forward, right
// and up; the target around the eye (looking about while flying: a positive yaw looks right).
void Camera_Orbit(Camera* camera, float yawDegrees, float pitchDegrees);
void Camera_Fly(Camera* camera, float forward, float right, float upward);
void Camera_Turn(Camera* camera, float yawDegrees, float pitchDegrees);

// Seeing: whether a sphere is at least partly inside the frustum; the ray from the eye through a point
// of the screen in logical units (vrel_GetScreenWidth x vrel_GetScreenHeight, y up, as pointer events
// give them), its direction of unit length.
bool Camera_InFrustum(const Camera& camera, vec3 centre, float radius);
void Camera_Ray(const Camera& camera, vec2 screen, vec3* origin, vec3* direction);

// From the show's tracks NAME:FIELD at a row (fields as above); returns how many tracks it found.
int Camera_FromTracks(Camera* camera, const char* name, double row);
