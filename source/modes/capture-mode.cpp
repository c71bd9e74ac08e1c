// Capture mode: the show rendered offscreen frame by frame at a fixed rate, each frame at its exact
// row (row = frame x the player's rows per second / fps), written as an MP4 with the show's music for
// the range, or as a PNG sequence with a WAV. It needs a display (one's own, or Xvfb) but shows no
// window, and opens no audio device: the music keeps time on its silent clock.
#include <GL/gl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "capture-output.h"
#include "run-modes.h"
#include "sync/vrel-syncplayer.h"
#include "vrel/vrel-assert.h"
#include "vrel/vrel-system.h"
#include "vrel-platform.h"

static const size_t QUEUED_FRAMES = 4;
static const int LONGEST_CAPTURE_SECONDS = 3600; // a show that never ends itself, captured without --to

// ---------------------------------------------------------------------------------------------
// Before the show starts: what would make the capture fail later is checked first

// The folder a file goes into ("." for a bare name).
static std::string _FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

static bool _Capture_CheckVideo(const RunOptions& options, std::string* ffmpeg)
{
    *ffmpeg = FindProgram("ffmpeg");
    if (ffmpeg->empty()) {
        fprintf(stderr, "capture: ffmpeg is not installed; install the Debian package \"ffmpeg\" (apt-get install "
                        "ffmpeg), or capture a PNG sequence with --png DIR\n");
        return false;
    }
    // H.264 in yuv420p halves both sizes for colour: ffmpeg refuses odd ones, after the start.
    if (options.width % 2 != 0 || options.height % 2 != 0) {
        fprintf(stderr, "capture: a video needs an even width and height (H.264), not %dx%d; use --size %dx%d, or --png "
                        "DIR for frames of any size\n",
                options.width, options.height, options.width + options.width % 2, options.height + options.height % 2);
        return false;
    }
    std::string folder = _FolderOf(options.video);
    if (access(folder.c_str(), W_OK) != 0) {
        fprintf(stderr, "capture: cannot write %s: its folder %s %s\n", options.video.c_str(), folder.c_str(),
                errno == ENOENT ? "does not exist" : strerror(errno));
        return false;
    }
    return true;
}

static bool _Capture_Prepare(const RunOptions& options, std::string* ffmpeg)
{
    if (options.toRow >= 0.0 && options.toRow <= options.fromRow) {
        fprintf(stderr, "capture: --to (%g) must lie after --from (%g)\n", options.toRow, options.fromRow);
        return false;
    }
    if (options.pngFolder.empty()) {
        if (!_Capture_CheckVideo(options, ffmpeg)) return false;
    } else if (mkdir(options.pngFolder.c_str(), 0777) != 0 && errno != EEXIST) {
        fprintf(stderr, "capture: cannot make %s: %s\n", options.pngFolder.c_str(), strerror(errno));
        return false;
    }
    const char* display = getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') {
        fprintf(stderr, "capture: needs a display; run it under X or with xvfb-run\n");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The show, started offscreen

// Wherever the show asks to exit (its init failing, or its own end from update), the capture decides.
static void _Capture_OnExit() { throw ShowEnded(); }

static bool _Capture_StartShow(const RunOptions& options, const ShowCallbacks& show)
{
    if (!Platform_InitOffscreen(show.platformName, show.aspect, options.width, options.height)) return false;
    try {
        show.init();
    } catch (const ShowEnded&) {
        fprintf(stderr, "capture: the show stopped while it started (its messages are above); nothing was captured\n");
        return false;
    }
    SyncPlayer* player = _SyncPlayer_GetSingleton();
    if (player->music == nullptr || player->rowsPerSecond <= 0.0) {
        fprintf(stderr, "capture: the show set up no sync player on its music (SyncPlayer_Init in its init): there is "
                        "no row to capture by\n");
        return false;
    }
    // The row comes from the frame number from now on, not from the music.
    SyncPlayer_Pause(true);
    SyncPlayer_HoldRow(true);
    // An init that set its own viewport (as for a 640 x 480 window) is fitted to the frame again.
    vrel_Viewport viewport = vrel_FitViewport(options.width, options.height);
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Progress

static void _ShowProgress(int done, int total, double row, std::chrono::steady_clock::time_point started)
{
    static const bool terminal = isatty(STDOUT_FILENO);
    if (!terminal) return;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    double rate = seconds > 0.0 ? done / seconds : 0.0;
    if (total > 0) {
        int left = rate > 0.0 ? static_cast<int>((total - done) / rate) : 0;
        printf("\rframe %d of %d  row %.1f  %.1f fps  %d:%02d left   ", done, total, row, rate, left / 60, left % 60);
    } else {
        printf("\rframe %d  row %.1f  %.1f fps   ", done, row, rate);
    }
    fflush(stdout);
}

// ---------------------------------------------------------------------------------------------
// The frames

struct FrameRange {
    int first;      // the first frame's number
    int last;       // the frame to stop before
    bool showEnds;  // no --to: the show's own end ends it
};

static FrameRange _Capture_Range(const RunOptions& options, double rowsPerSecond)
{
    FrameRange range;
    range.first = static_cast<int>(ceil(options.fromRow * options.fps / rowsPerSecond));
    range.showEnds = options.toRow < 0.0;
    range.last = range.showEnds ? range.first + LONGEST_CAPTURE_SECONDS * options.fps
                                : static_cast<int>(ceil(options.toRow * options.fps / rowsPerSecond));
    return range;
}

static void _Capture_Read(std::vector<uint8_t>* pixels, int width, int height)
{
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels->data());
}

// Draws the frames until the range ends or the show ends itself; returns the frames handed to writer.
// Each frame is the show's update then its draw at the frame's row, as a tick and its display. The
// last two frames are held back: when the show ends itself, a last frame that changed no pixel is
// the one in which it saw its end and drew nothing new, and it is left out.
static int _Capture_Frames(const RunOptions& options, const ShowCallbacks& show, const FrameRange& range, FrameWriter& writer,
                           bool* endedItself)
{
    double rowsPerSecond = _SyncPlayer_GetSingleton()->rowsPerSecond;
    size_t frameBytes = static_cast<size_t>(options.width) * options.height * 3;
    std::vector<uint8_t> previous, latest;
    int written = 0;
    auto started = std::chrono::steady_clock::now();
    *endedItself = false;
    for (int frame = range.first; frame < range.last && !writer.Failed(); ++frame) {
        double row = frame * rowsPerSecond / options.fps;
        SyncPlayer_SetFractionalRow(row);
        Platform_EndOffscreenFrame(static_cast<double>(frame) / options.fps);
        try {
            show.update();
        } catch (const ShowEnded&) {
            *endedItself = true;
            break;
        }
        if (!previous.empty()) {
            writer.Submit(std::move(previous));
            ++written;
        }
        previous = std::move(latest);
        latest = writer.TakeBuffer(frameBytes);
        show.draw();
        _Capture_Read(&latest, options.width, options.height);
        _ShowProgress(written + 1, range.showEnds ? 0 : range.last - range.first, row, started);
    }
    bool blankLast = *endedItself && !previous.empty() && previous == latest;
    for (std::vector<uint8_t>* frame : {&previous, &latest}) {
        if (frame->empty() || (frame == &latest && blankLast)) continue;
        writer.Submit(std::move(*frame));
        ++written;
    }
    if (isatty(STDOUT_FILENO)) printf("\n");
    if (!*endedItself && range.showEnds)
        fprintf(stderr, "capture: the show did not end itself within %d seconds; captured that much (give --to ROW)\n",
                LONGEST_CAPTURE_SECONDS);
    return written;
}

static int _Capture_Run(const RunOptions& options, const ShowCallbacks& show, const std::string& ffmpeg)
{
    if (!_Capture_StartShow(options, show)) return 1;
    const SyncPlayer* player = _SyncPlayer_GetSingleton();
    FrameRange frames = _Capture_Range(options, player->rowsPerSecond);
    CaptureRange range = {options.fps, options.width, options.height, frames.first, 0, player->music->path};
    bool toVideo = options.pngFolder.empty();
    VideoOutput video;
    std::string error;
    if (toVideo && !VideoOutput_Open(&video, ffmpeg, range, options.video, &error)) {
        fprintf(stderr, "capture: %s\n", error.c_str());
        return 1;
    }
    FrameWriter writer(
        [&](const std::vector<uint8_t>& frame, int index) {
            return toVideo ? VideoOutput_Write(&video, frame) : PngOutput_WriteFrame(options.pngFolder, range, frame, index);
        },
        QUEUED_FRAMES);
    bool endedItself = false;
    range.frameCount = _Capture_Frames(options, show, frames, writer, &endedItself);
    bool written = writer.Finish();
    if (toVideo)
        written = VideoOutput_Close(&video, &error) && written;
    else
        written = PngOutput_WriteSoundtrack(options.pngFolder, range, &error) && written;
    if (!written || range.frameCount == 0) {
        fprintf(stderr, "capture: %s\n", range.frameCount == 0 ? "the range holds no frame" : error.empty() ? "writing the frames failed" : error.c_str());
        return 1;
    }
    printf("%d frames written to %s%s\n", range.frameCount, toVideo ? options.video.c_str() : options.pngFolder.c_str(),
           endedItself ? " (the show ended itself)" : "");
    return 0;
}

int CaptureMode_Run(const RunOptions& options, const ShowCallbacks& show)
{
    // ffmpeg may end before it has all the frames (it names its reason); the write then fails with
    // EPIPE and the capture reports it, instead of the process dying of the signal.
    signal(SIGPIPE, SIG_IGN);
    std::string ffmpeg;
    if (!_Capture_Prepare(options, &ffmpeg)) return 1;
    vrel_SetAssertPrompts(false);
    _vrel_SetExitHandler(_Capture_OnExit);
    int status = _Capture_Run(options, show, ffmpeg);
    _vrel_SetExitHandler(nullptr);
    vrel_CheckLeaks();
    return status;
}
