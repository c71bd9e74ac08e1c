// The asset loading facade: each loader hands its file to its module with the right filtering.
#include <GL/gl.h>

#include "audio-fixture.h"
#include "capture.h"
#include "gl-fixture.h"
#include "process.h"
#include "vrel/vrel-loaders.h"

// Loads a 32 x 32 PNG through the font and image loaders and reads the magnification filter back
// from GL, which shows whether the requested filtering reached the texture. The expected glyph
// counts come from that picture size or from the characters asked for. Missing paths and generated
// audio go through the same facade, where null results, type numbers and printed messages tell
// which module answered.
class LoadersTest : public GLFixture {
protected:
    // GL answers for the texture bound at the time, so the image has to be bound first. Afterwards
    // the binding is 0, not whatever was bound before the call.
    static GLint MagFilter(Image* image)
    {
        GLint filter = 0;
        glBindTexture(GL_TEXTURE_2D, image->textureName);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
        glBindTexture(GL_TEXTURE_2D, 0);
        return filter;
    }
    const std::string picture = std::string(VREL_TESTDATA_DIR) + "/pngsuite/basn6a08.png"; // 32 x 32
};

TEST_F(LoadersTest, FontsGetTheirFiltering)
{
    CaptureStdout([&] {
        Font* plain = LoadFont(picture.c_str(), 8, 8, ' ');
        // 32 / 8 gives 4 columns and 4 rows, so 16 glyphs.
        EXPECT_EQ(plain->glyphCount, 16);
        EXPECT_EQ(MagFilter(plain->image), GL_NEAREST);
        Font* padded = LoadFontCustom(picture.c_str(), 8, 8, ' ', static_cast<s16>(2));
        EXPECT_EQ(padded->glyphCount, 8);
        EXPECT_EQ(MagFilter(padded->image), GL_LINEAR);
        Font* selective = LoadFontCustom(picture.c_str(), 8, 8, static_cast<s16>(4), " AB");
        // The count spans the codes from ' ' (32) to 'B' (66) inclusive, 66 - 32 + 1 = 35, not
        // just the three characters listed.
        EXPECT_EQ(selective->glyphCount, 35);
        EXPECT_EQ(MagFilter(selective->image), GL_LINEAR);
        EXPECT_EQ(LoadFontCustom(picture.c_str(), 8, 8, static_cast<s16>(4), nullptr), nullptr);
    });
}

TEST_F(LoadersTest, ImagesAndPicturesLoadAgainEachTime)
{
    CaptureStdout([&] {
        Image* first = LoadImage(picture.c_str(), vrx::Linear);
        Image* second = LoadImage(picture.c_str(), vrx::Nearest);
        EXPECT_NE(first, second);
        // The filter belongs to the texture, so a shared texture would let the second load's
        // GL_NEAREST replace the first one's GL_LINEAR.
        EXPECT_NE(first->textureName, second->textureName);
        EXPECT_EQ(MagFilter(first), GL_LINEAR);
        EXPECT_EQ(MagFilter(second), GL_NEAREST);
        PNGFile* png = LoadPNG(picture.c_str());
        // A fatal assertion returns from the lambda only; the test function itself goes on after
        // the capture.
        ASSERT_NE(png, nullptr);
        EXPECT_NE(LoadPNG(picture.c_str()), png);
        Image* fromPng = LoadImagePNG(png, vrx::Linear);
        EXPECT_EQ(fromPng->width, 32);
    });
}

TEST_F(LoadersTest, MissingFilesGiveWhatTheModulesGive)
{
    AnswerPromptsWithEndOfInput();
    std::string out = CaptureStdout([] {
        EXPECT_EQ(LoadPNG("/nonexistent/a.png"), nullptr);
        EXPECT_EQ(LoadImage("/nonexistent/a.png", vrx::Linear)->width, 8); // the checkerboard
        EXPECT_EQ(LoadSound("/nonexistent/a.wav"), nullptr);
        EXPECT_EQ(LoadOgg("/nonexistent/a.ogg"), nullptr);
        EXPECT_EQ(LoadWav("/nonexistent/a.wav"), nullptr);
    });
    EXPECT_NE(out.find("PNG_ReadFile did not find /nonexistent/a.png\n"), std::string::npos);
    EXPECT_NE(out.find("Music_Load did not find /nonexistent/a.ogg\n"), std::string::npos);
}

TEST_F(LoadersTest, AudioLoadersForward)
{
    CaptureStdout([] {
        Music* ogg = LoadOgg(MakeOgg("facade.ogg", 0.5, 1).c_str());
        ASSERT_NE(ogg, nullptr);
        EXPECT_EQ(ogg->type, 0u);
        Music* wav = LoadWav(MakeTone("facade.wav", "-b 16", 0.5, 1).c_str());
        ASSERT_NE(wav, nullptr);
        EXPECT_EQ(wav->type, 1u);
        EXPECT_NE(LoadSound(MakeTone("facade.wav", "-b 16", 0.5, 1).c_str()), nullptr);
    });
}
