// vantore-capture: renders the show frame by frame at a fixed rate, each frame at its exact row
// (row = frame x 8 / fps), and writes an MP4 with the soundtrack's range, or a PNG sequence.
// It draws with the show's own code into an offscreen framebuffer, so it needs a display (yours, or
// Xvfb) but shows no window; it opens no audio device. Run it from the repository root like the show.
#define GL_GLEXT_PROTOTYPES 1 // framebuffer objects are OpenGL 3.0, exported by the system's libGL
#include <GL/freeglut.h>
#include <GL/glext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "capture-output.h"
#include "demo.h"
#include "sync/vrel-syncplayer.h"
#include "sync_tracks.h"
#include "vrel/vrel-system.h"

// Options become a range of frame numbers, the surroundings are checked, and then one loop draws
// each frame and hands its pixels to a FrameWriter, which passes them to the video or the PNG
// output. The row of a frame comes from its number and not from a clock, so slow drawing does not
// change the result. Bad options, an empty range, an unwritable folder, a missing ffmpeg or a
// missing display are refused before the GL context and the output are opened. The GL context must
// exist before the demo is set up.
static const char* const USAGE =
    "usage: vantore-capture [--fps N] [--size WxH] [--out FILE] [--png DIR] [--from ROW] [--to ROW]\n"
    "  --fps N      frames per second (default 60)\n"
    "  --size WxH   frame size in pixels (default 1920x1080; the show is letterboxed into it)\n"
    "  --out FILE   the MP4 to write (default build/vantore.mp4)\n"
    "  --png DIR    write DIR/000000.png ... and DIR/soundtrack.wav instead of a video\n"
    "  --from ROW   first row (default 0)\n"
    "  --to ROW     row to stop before (default: where the \"scene\" track reaches 99)\n";

// At 60 frames per second a frame advances 8 / 60 = 0.133 rows, so a row lasts 7.5 frames.
static const double ROWS_PER_SECOND = 8.0;
static const int SCENE_END = 99;
// Bounds the memory for waiting frames: at 1920x1080 a frame is 1920 x 1080 x 3 = 6220800 bytes,
// so four take about 25 MB.
static const size_t QUEUED_FRAMES = 4;

// The status tells a script whether the capture failed (1) or the command line was refused (2).
enum ExitStatus { EXIT_OK = 0, EXIT_FAILED = 1, EXIT_USAGE = 2 };

struct CaptureOptions {
    int fps = 60;
    int width = 1920, height = 1080;
    std::string out = "build/vantore.mp4";
    // Empty means a video is written; a folder name switches to PNG files, and out is then not
    // used.
    std::string pngFolder;
    double fromRow = 0.0;
    // A negative row stands for "not given". It cannot come from the command line, since _ParseRow
    // refuses negative numbers.
    double toRow = -1.0; // the end of the show
};

// ---------------------------------------------------------------------------------------------
// Options

static bool _ParseInt(const char* text, int* value)
{
    char* end = nullptr;
    long parsed = strtol(text, &end, 10);
    // Refuses empty text, trailing characters as in "60fps", and zero, by which the frame rate
    // would later divide. A number too long for a long comes back as the largest or smallest long,
    // so the range check catches it too.
    if (end == text || *end != '\0' || parsed <= 0 || parsed > 100000) return false;
    *value = static_cast<int>(parsed);
    return true;
}

static bool _ParseRow(const char* text, double* row)
{
    char* end = nullptr;
    *row = strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(*row) && *row >= 0.0;
}

static bool _ParseSize(const char* text, int* width, int* height)
{
    std::string size = text;
    size_t x = size.find('x');
    // "1920x1080" splits at index 4. The && stops at the first half that fails, so the sizes are
    // compared only once both have been parsed. The limit of 8192 is tighter than the one in
    // _ParseInt.
    return x != std::string::npos && _ParseInt(size.substr(0, x).c_str(), width) &&
           _ParseInt(size.substr(x + 1).c_str(), height) && *width <= 8192 && *height <= 8192;
}

// What each option with a value accepts, for the message that refuses a value.
struct OptionRule {
    const char* name;
    const char* allowed;
};
// Every option here takes a value; _ParseOptions relies on that when it steps over two arguments
// at a time. A new option needs an entry here and a branch in _ParseValue, whose last line would
// otherwise store its value as the PNG folder.
static const OptionRule OPTION_RULES[] = {
    {"--fps", "a whole number of frames per second from 1 to 100000"},
    {"--size", "WIDTHxHEIGHT, each from 1 to 8192, such as 1920x1080"},
    {"--out", "a file name"},
    {"--png", "a folder name"},
    {"--from", "a row, 0 or more"},
    {"--to", "a row, 0 or more"},
};

static const OptionRule* _FindRule(const std::string& option)
{
    for (const OptionRule& rule : OPTION_RULES)
        if (option == rule.name) return &rule;
    return nullptr;
}

static bool _ParseValue(const std::string& option, const char* value, CaptureOptions* options)
{
    // The option has already been found in OPTION_RULES, so what remains after the four tests is
    // --out or --png. The conditional at the end yields the chosen string itself, and the
    // assignment writes into it.
    if (option == "--fps") return _ParseInt(value, &options->fps);
    if (option == "--size") return _ParseSize(value, &options->width, &options->height);
    if (option == "--from") return _ParseRow(value, &options->fromRow);
    if (option == "--to") return _ParseRow(value, &options->toRow);
    (option == "--out" ? options->out : options->pngFolder) = value;
    return true;
}

static bool _ParseOptions(int argc, char** argv, CaptureOptions* options)
{
    for (int i = 1; i < argc; ++i) {
        const OptionRule* rule = _FindRule(argv[i]);
        if (rule == nullptr) {
            fprintf(stderr, "vantore-capture: unknown option '%s'\n", argv[i]);
            return false;
        }
        if (i + 1 >= argc) {
            fprintf(stderr, "vantore-capture: %s needs a value: %s\n", rule->name, rule->allowed);
            return false;
        }
        if (!_ParseValue(argv[i], argv[i + 1], options)) {
            fprintf(stderr, "vantore-capture: bad value '%s' for %s: give %s\n", argv[i + 1], rule->name, rule->allowed);
            return false;
        }
        // Steps over the value just used. An option given twice keeps its last value, except that
        // --out and --png are separate settings.
        ++i;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The range of frames

static double _EndOfShowRow()
{
    // The first key whose whole part is 99 ends the show, whatever keys follow it. Without one the
    // last key's row serves, and a track without keys gives 0, which _FrameRange then refuses as
    // empty.
    for (int i = 0; i < scene->num_keys; ++i)
        if (static_cast<int>(scene->keys[i].value) == SCENE_END) return scene->keys[i].row;
    return scene->num_keys > 0 ? scene->keys[scene->num_keys - 1].row : 0.0;
}

static bool _FrameRange(const CaptureOptions& options, CaptureRange* range)
{
    double toRow = options.toRow >= 0.0 ? options.toRow : _EndOfShowRow();
    range->fps = options.fps;
    range->width = options.width;
    range->height = options.height;
    // Both ends round up, so the range holds the frames at or after fromRow and before toRow. Rows
    // 1 to 3 at 60 fps give 7.5 and 22.5, so the first frame is 8 and the end is 23: 15 frames, 8
    // to 22, at rows 1.07 to 2.93. A toRow that falls exactly on a frame leaves that frame out.
    range->firstFrame = static_cast<int>(ceil(options.fromRow * options.fps / ROWS_PER_SECOND));
    int endFrame = static_cast<int>(ceil(toRow * options.fps / ROWS_PER_SECOND));
    range->frameCount = endFrame - range->firstFrame;
    range->soundtrackPath = DEMO_SOUNDTRACK_PATH;
    // Also false when toRow does not lie beyond fromRow, as the count is then zero or negative.
    return range->frameCount > 0;
}

// ---------------------------------------------------------------------------------------------
// Rendering offscreen

struct Offscreen {
    GLuint framebuffer, colour, depth;
};

static bool _Offscreen_Create(int width, int height, Offscreen* target)
{
    glGenFramebuffers(1, &target->framebuffer);
    // The framebuffer stays bound on return, and the drawing and the read-back in _DrawFrame count
    // on that. Colour and depth must have the same size as the frames read later.
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    glGenRenderbuffers(1, &target->colour);
    glBindRenderbuffer(GL_RENDERBUFFER, target->colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target->colour);
    glGenRenderbuffers(1, &target->depth);
    glBindRenderbuffer(GL_RENDERBUFFER, target->depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target->depth);
    // A driver may refuse the size or the formats without any call above returning a failure; this
    // status is where it shows.
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// A hidden window gives the GL context; the frames go to the offscreen framebuffer.
static bool _OpenContext(const CaptureOptions& options, Offscreen* target)
{
    // GLUT gets an argument list of its own, so it does not interpret the capture's options. The
    // name is an array because glutInit takes writable strings.
    int argumentCount = 1;
    char name[] = "vantore-capture";
    char* arguments[] = {name, nullptr};
    glutInit(&argumentCount, arguments);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(64, 64);
    // Creating the window makes its GL context current, which every GL call below needs. Its 64 x
    // 64 size has no bearing on the frames.
    glutCreateWindow("vantore-capture");
    glutHideWindow();
    if (!_Offscreen_Create(options.width, options.height, target)) {
        fprintf(stderr, "vantore-capture: cannot make a %d x %d offscreen framebuffer (it needs OpenGL 3.0)\n",
                options.width, options.height);
        return false;
    }
    // The show's 640 x 480 screen, letterboxed into the frame as the runtime fits it into a window.
    vrel_Viewport viewport = vrel_FitViewport(options.width, options.height);
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    return true;
}

static void _DrawFrame(Demo& demo, double row, std::vector<uint8_t>& pixels, int width, int height)
{
    // The row must be set before Draw, which takes its position from the player.
    SyncPlayer_SetFractionalRow(row);
    demo.Draw();
    // By default GL pads each line of pixels to a multiple of 4 bytes. A frame 1921 wide has 5763
    // bytes a line and would be padded to 5764, running past a buffer of width x height x 3.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL delivers the bottom line first, so whoever takes the buffer receives the picture in that
    // order.
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
}

// ---------------------------------------------------------------------------------------------
// Progress

static void _ShowProgress(int done, int total, std::chrono::steady_clock::time_point started)
{
    // The line is rewritten in place with a carriage return, which would only clutter a log or a
    // pipe. The terminal is asked about once.
    static const bool terminal = isatty(STDOUT_FILENO);
    if (!terminal) return;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    double rate = seconds > 0.0 ? done / seconds : 0.0;
    // With 300 of 1200 frames done in 10 seconds the rate is 30, and the 900 left take 30 seconds,
    // shown as 0:30. Both divisions are guarded for the first moments, when the time or the rate
    // may be zero.
    int left = rate > 0.0 ? static_cast<int>((total - done) / rate) : 0;
    printf("\rframe %d of %d  %.1f fps  %d:%02d left   ", done, total, rate, left / 60, left % 60);
    if (done == total) printf("\n");
    fflush(stdout);
}

// ---------------------------------------------------------------------------------------------

// The folder a file goes into ("." for a bare name).
static std::string _FolderOf(const std::string& path)
{
    // "build/vantore.mp4" gives "build" and "/a.mp4" gives "/", where cutting at the slash would
    // leave an empty name.
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

static bool _Prepare(const CaptureOptions& options, std::string* ffmpeg)
{
    if (options.pngFolder.empty()) {
        // H.264 in yuv420p halves both sizes for colour: ffmpeg refuses odd ones, after the start.
        if (options.width % 2 != 0 || options.height % 2 != 0) {
            // The suggested size rounds odd numbers up: 1921x1080 becomes 1922x1080.
            fprintf(stderr, "vantore-capture: a video needs an even width and height (H.264), not %dx%d; "
                            "use --size %dx%d, or --png DIR for frames of any size\n",
                    options.width, options.height, options.width + options.width % 2, options.height + options.height % 2);
            return false;
        }
        std::string folder = _FolderOf(options.out);
        if (access(folder.c_str(), W_OK) != 0) {
            fprintf(stderr, "vantore-capture: cannot write %s: its folder %s %s\n", options.out.c_str(), folder.c_str(),
                    errno == ENOENT ? "does not exist" : strerror(errno));
            return false;
        }
        *ffmpeg = FindProgram("ffmpeg");
        // The path found here goes to _Capture; for PNG output it stays empty, and ffmpeg is not
        // looked for.
        if (ffmpeg->empty()) {
            fprintf(stderr, "vantore-capture: ffmpeg is not installed; install the Debian package \"ffmpeg\" "
                            "(apt-get install ffmpeg), or capture a PNG sequence with --png DIR\n");
            return false;
        }
    } else if (mkdir(options.pngFolder.c_str(), 0777) != 0 && errno != EEXIST) {
        fprintf(stderr, "vantore-capture: cannot make %s: %s\n", options.pngFolder.c_str(), strerror(errno));
        return false;
    }
    // Both kinds of output need the soundtrack, so this check stands outside the branches.
    if (access(DEMO_SOUNDTRACK_PATH, R_OK) != 0) {
        fprintf(stderr, "vantore-capture: cannot read %s; run from the repository root after building\n",
                DEMO_SOUNDTRACK_PATH);
        return false;
    }
    // freeglut ends the process itself when it cannot open a display, so the case is caught here
    // with advice.
    const char* display = getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') {
        fprintf(stderr, "vantore-capture: needs a display; run it under X or with xvfb-run (scripts/capture starts "
                        "Xvfb itself)\n");
        return false;
    }
    return true;
}

static int _Capture(const CaptureOptions& options, const CaptureRange& range, const std::string& ffmpeg)
{
    Offscreen target;
    if (!_OpenContext(options, &target)) return EXIT_FAILED;
    // A static local is constructed when control first reaches it, which here is after the context
    // exists.
    static Demo demo;
    demo.Init();
    // Paused, the player does not move on by itself; _DrawFrame sets each row.
    SyncPlayer_Pause(true);

    VideoOutput video;
    std::string error;
    bool toVideo = options.pngFolder.empty();
    if (toVideo && !VideoOutput_Open(&video, ffmpeg, range, options.out, &error)) {
        fprintf(stderr, "vantore-capture: %s\n", error.c_str());
        return EXIT_FAILED;
    }
    // The lambda holds references to video, options and range, so they must outlive the writer.
    // video is declared earlier and is therefore destroyed later.
    FrameWriter writer(
        [&](const std::vector<uint8_t>& frame, int index) {
            return toVideo ? VideoOutput_Write(&video, frame) : PngOutput_WriteFrame(options.pngFolder, range, frame, index);
        },
        QUEUED_FRAMES);
    size_t frameBytes = static_cast<size_t>(range.width) * range.height * 3;
    auto started = std::chrono::steady_clock::now();
    // A failed write ends the loop early, so the remaining frames are not drawn for nothing.
    for (int i = 0; i < range.frameCount && !writer.Failed(); ++i) {
        std::vector<uint8_t> pixels = writer.TakeBuffer(frameBytes);
        // Computed afresh from the frame number, so rounding errors do not add up: frame 90 at 60
        // fps is 90 x 8 / 60 = row 12.
        double row = (range.firstFrame + i) * ROWS_PER_SECOND / range.fps;
        _DrawFrame(demo, row, pixels, range.width, range.height);
        writer.Submit(std::move(pixels));
        _ShowProgress(i + 1, range.frameCount, started);
    }
    // The writer must finish before the video is closed, as queued frames still go into it. The
    // close and the soundtrack call stand to the left of &&, so they run even when a frame has
    // failed.
    bool written = writer.Finish();
    if (toVideo)
        written = VideoOutput_Close(&video, &error) && written;
    else
        written = PngOutput_WriteSoundtrack(options.pngFolder, range, &error) && written;
    if (!written) {
        // A failed frame may leave no text in error, so a general message stands in.
        fprintf(stderr, "vantore-capture: %s\n", error.empty() ? "writing the frames failed" : error.c_str());
        return EXIT_FAILED;
    }
    printf("%d frames written to %s\n", range.frameCount, toVideo ? options.out.c_str() : options.pngFolder.c_str());
    return EXIT_OK;
}

int main(int argc, char** argv)
{
    // ffmpeg may end before it has all the frames (it names its reason); the write then fails with
    // EPIPE and the capture reports it, instead of the process dying of the signal.
    signal(SIGPIPE, SIG_IGN);
    CaptureOptions options;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0) {
            fputs(USAGE, stdout);
            return EXIT_OK;
        }
    }
    if (!_ParseOptions(argc, argv, &options)) {
        fputs(USAGE, stderr);
        return EXIT_USAGE;
    }
    CaptureRange range;
    // Checked before _Prepare, so an empty range counts as a usage error with status 2.
    if (!_FrameRange(options, &range)) {
        fprintf(stderr, "vantore-capture: the range of rows holds no frame\n");
        fputs(USAGE, stderr);
        return EXIT_USAGE;
    }
    std::string ffmpeg;
    if (!_Prepare(options, &ffmpeg)) return EXIT_FAILED;
    int status = _Capture(options, range, ffmpeg);
    vrel_CheckLeaks();
    return status;
}
