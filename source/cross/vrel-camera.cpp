// The camera: its matrices, its moves, its frustum and rays, and its fields from tracks.
#include "vrel/vrel-camera.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "sync/track.h"
#include "vrel/vrel-draw.h"
#include "vrel/vrel-run.h"
#include "vrel/vrel-system.h"

// Builds projection and view matrices from a camera record, moves the camera, tests spheres
// against its view and casts rays through screen points. No angles are stored: the calls work out
// directions afresh from eye, target and up, so a move is a rewrite of eye or target. The frustum
// test and the rays share the same axes and the same half-angle slopes, which keeps them in
// agreement. Track values are written straight into the record's fields.
static const float DEGREES = static_cast<float>(M_PI) / 180.0f;
static const float MOST_PITCH = 89.0f; // degrees from level: the view's side is still defined

static vec3 _Add(vec3 a, vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
static vec3 _Subtract(vec3 a, vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
static vec3 _Scale(vec3 v, float s) { return {v.x * s, v.y * s, v.z * s}; }
static float _Dot(vec3 a, vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
static float _Length(vec3 v) { return sqrtf(_Dot(v, v)); }
static vec3 _Cross(vec3 a, vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A zero vector comes back unchanged, which avoids a division by zero.
static vec3 _Unit(vec3 v)
{
    float length = _Length(v);
    return length > 0.0f ? _Scale(v, 1.0f / length) : v;
}

// An aspect of zero or less stands for the window's design aspect.
static float _Aspect(const Camera& camera) { return camera.aspect > 0.0f ? camera.aspect : vrel_GetAspectRatio(); }

// The view's axes: forward (towards the target), right and up, each of unit length.
struct Axes {
    vec3 forward, right, up;
};

static Axes _Axes(const Camera& camera)
{
    Axes axes;
    axes.forward = _Unit(_Subtract(camera.target, camera.eye));
    axes.right = _Unit(_Cross(axes.forward, camera.up));
    // Needs no _Unit: right and forward are perpendicular and of unit length, so their cross
    // product is too.
    axes.up = _Cross(axes.right, axes.forward);
    return axes;
}

void Camera_GetMatrices(const Camera& camera, float projection[16], float view[16])
{
    // The projection stack is scratch space for both matrices, the view included; the pop and the
    // restored mode leave the caller's matrices and mode as they were.
    DrawMatrixMode mode = Draw_GetMatrixMode();
    Draw_MatrixMode(DrawProjection);
    Draw_PushMatrix();
    Draw_LoadIdentity();
    Draw_Perspective(camera.fovY, _Aspect(camera), camera.zNear, camera.zFar);
    Draw_GetMatrix(DrawProjection, projection);
    Draw_LoadIdentity();
    Draw_LookAt(camera.eye, camera.target, camera.up);
    Draw_GetMatrix(DrawProjection, view);
    Draw_PopMatrix();
    Draw_MatrixMode(mode);
}

void Camera_Apply(const Camera& camera)
{
    float projection[16], view[16];
    Camera_GetMatrices(camera, projection, view);
    Draw_MatrixMode(DrawProjection);
    Draw_LoadMatrix(projection);
    Draw_MatrixMode(DrawModelView);
    Draw_LoadMatrix(view);
}

// A direction turned by yaw about up and by pitch towards up, its angle to up kept off the poles.
static vec3 _Turned(vec3 direction, vec3 up, float yawDegrees, float pitchDegrees)
{
    vec3 axis = _Unit(up);
    float length = _Length(direction);
    vec3 unit = _Unit(direction);
    // Rounding can carry the dot product just past 1, where asinf would give NaN.
    float elevation = asinf(std::max(-1.0f, std::min(1.0f, _Dot(unit, axis)))) / DEGREES;
    // The limit applies to the resulting elevation, not to the step: at 80 degrees, a pitch of 20
    // stops at 89.
    float pitch = std::max(-MOST_PITCH, std::min(MOST_PITCH, elevation + pitchDegrees));
    vec3 level = _Unit(_Subtract(unit, _Scale(axis, _Dot(unit, axis)))); // the direction laid flat
    // With up along +y and level along +z, side is +x, so an orbiting eye at +z moves towards +x
    // for a positive yaw.
    vec3 side = _Cross(axis, level);
    float yaw = yawDegrees * DEGREES;
    vec3 turned = _Add(_Scale(level, cosf(yaw)), _Scale(side, sinf(yaw)));
    vec3 result = _Add(_Scale(turned, cosf(pitch * DEGREES)), _Scale(axis, sinf(pitch * DEGREES)));
    return _Scale(result, length);
}

void Camera_Orbit(Camera* camera, float yawDegrees, float pitchDegrees)
{
    vec3 fromTarget = _Subtract(camera->eye, camera->target);
    camera->eye = _Add(camera->target, _Turned(fromTarget, camera->up, yawDegrees, pitchDegrees));
}

void Camera_Turn(Camera* camera, float yawDegrees, float pitchDegrees)
{
    vec3 toTarget = _Subtract(camera->target, camera->eye);
    // The yaw is negated because _Turned swings a forward direction to the left for positive
    // angles; here positive looks right.
    camera->target = _Add(camera->eye, _Turned(toTarget, camera->up, -yawDegrees, pitchDegrees));
}

void Camera_Fly(Camera* camera, float forward, float right, float upward)
{
    Axes axes = _Axes(*camera);
    vec3 move = _Add(_Add(_Scale(axes.forward, forward), _Scale(axes.right, right)), _Scale(axes.up, upward));
    // Eye and target shift by the same amount, so the viewing direction and the distance to the
    // target are kept.
    camera->eye = _Add(camera->eye, move);
    camera->target = _Add(camera->target, move);
}

// In the view's frame: x right, y up, depth along forward. A sphere is outside when it lies wholly
// beyond one of the six planes.
bool Camera_InFrustum(const Camera& camera, vec3 centre, float radius)
{
    Axes axes = _Axes(camera);
    vec3 relative = _Subtract(centre, camera.eye);
    float x = _Dot(relative, axes.right), y = _Dot(relative, axes.up), depth = _Dot(relative, axes.forward);
    if (depth + radius < camera.zNear || depth - radius > camera.zFar) return false;
    float slopeY = tanf(camera.fovY * 0.5f * DEGREES), slopeX = slopeY * _Aspect(camera);
    // Signed distance from the centre to the nearer of the top and bottom planes, fabsf folding
    // the two into one. With fovY 90 the slope is 1: y = 3 at depth 2 gives 1 / sqrt(2), about
    // 0.71, so radius 1 is in and 0.5 is out.
    float beyondY = (fabsf(y) - slopeY * depth) / sqrtf(1.0f + slopeY * slopeY);
    float beyondX = (fabsf(x) - slopeX * depth) / sqrtf(1.0f + slopeX * slopeX);
    return beyondY <= radius && beyondX <= radius;
}

void Camera_Ray(const Camera& camera, vec2 screen, vec3* origin, vec3* direction)
{
    Axes axes = _Axes(camera);
    // Maps 0..640 to -1..1: x = 320 gives 0, the middle, and 640 gives 1, the right edge. The
    // screen's y already points up, so neither axis is flipped.
    float across = screen.x / static_cast<float>(vrel_GetScreenWidth()) * 2.0f - 1.0f;
    float upward = screen.y / static_cast<float>(vrel_GetScreenHeight()) * 2.0f - 1.0f;
    float slopeY = tanf(camera.fovY * 0.5f * DEGREES), slopeX = slopeY * _Aspect(camera);
    vec3 through = _Add(axes.forward, _Add(_Scale(axes.right, across * slopeX), _Scale(axes.up, upward * slopeY)));
    *origin = camera.eye;
    *direction = _Unit(through);
}

int Camera_FromTracks(Camera* camera, const char* name, double row)
{
    struct Field {
        const char* suffix;
        float* value;
    } fields[] = {
        {"eyeX", &camera->eye.x},       {"eyeY", &camera->eye.y},       {"eyeZ", &camera->eye.z},
        {"targetX", &camera->target.x}, {"targetY", &camera->target.y}, {"targetZ", &camera->target.z},
        {"upX", &camera->up.x},         {"upY", &camera->up.y},         {"upZ", &camera->up.z},
        {"fov", &camera->fovY},         {"near", &camera->zNear},       {"far", &camera->zFar},
    };
    int found = 0;
    for (const Field& field : fields) {
        // The name "cam" looks up "cam:eyeX", "cam:eyeY" and so on.
        const vrel_CompiledTrack* track = vrel_FindCompiledTrack((std::string(name) + ":" + field.suffix).c_str());
        // A field without a usable track keeps its present value, so a camera can be driven by
        // tracks in part.
        if (track == nullptr || *track->track == nullptr) continue;
        *field.value = static_cast<float>(sync_get_val(*track->track, row));
        ++found;
    }
    // From 0, when no track was found and the camera is untouched, to 12.
    return found;
}
