// Test support: a real GLUT window with an OpenGL context (Mesa llvmpipe under Xvfb), and pixel reads.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vrel/vrel-opengl.h"
#include "vrel/vrel-types.h"

struct Pixel {
    int r, g, b, a;
};

class GLFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();   // opens the 640 x 480 window once per test program
    void SetUp() override;          // clears to black, 2D view over the logical screen, default state

    static Pixel ReadPixel(int x, int y);          // window pixel, origin bottom left, from the back buffer
    static bool SavePNG(const std::string& path);  // the back buffer as an RGB PNG
    static int CountPixels(int x0, int y0, int x1, int y1, bool (*match)(Pixel)); // in [x0, x1) x [y0, y1)

public:
    // The vertices the drawing layer holds, not yet drawn, in window coordinates (z: depth 0 to 1),
    // as points, line ends or triangle corners; the batch is drawn after.
    static std::vector<vec3> Batched();
};

bool PixelNear(Pixel p, int r, int g, int b, int tolerance = 3);

struct PNGFile;
PNGFile* ReadPicture(const std::string& path); // a saved picture (screenshot, frame), its loader's log kept quiet; null when unreadable
int CountColour(PNGFile* picture, u32 colour, int x0, int y0, int x1, int y1); // pixels of exactly that RGBA in [x0, x1) x [y0, y1), y up
// The share of pixels of one picture that differ from the other's by more than 5 % in some colour
// channel (1 when either is unreadable or their sizes differ).
double DifferingShare(const std::string& path, const std::string& referencePath);
