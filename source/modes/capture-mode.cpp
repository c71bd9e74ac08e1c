// Capture mode: the show rendered offscreen frame by frame at a fixed rate, each frame at its exact
// row (row = frame x the player's rows per second / fps), written as an MP4 with the show's music for
// the range, or as a PNG sequence with a WAV. It needs a display (one's own, or Xvfb) but shows no
// window, and opens no audio device: the music keeps time on its silent clock.
#include <GL/gl.h>
#include <unistd.h>
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "author-session.h"
#include "capture-output.h"
#include "run-modes.h"
#include "sync/vrel-syncplayer.h"
#include "vrel/vrel-assert.h"
#include "vrel/vrel-draw.h"
#include "vrel/vrel-file.h"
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
#ifdef _WIN32
        fprintf(stderr, "capture: ffmpeg.exe is neither beside this program nor on PATH; put it there, or capture a PNG "
                        "sequence with --png DIR\n");
#else
        fprintf(stderr, "capture: ffmpeg is not installed; install the Debian package \"ffmpeg\" (apt-get install "
                        "ffmpeg), or capture a PNG sequence with --png DIR\n");
#endif
        return false;
    }
    std::string folder = _FolderOf(options.video);
    if (access(folder.c_str(), W_OK) != 0) {
        fprintf(stderr, "capture: cannot write %s: its folder %s %s\n", options.video.c_str(), folder.c_str(),
                errno == ENOENT ? "does not exist" : (std::string("is not writable: ") + strerror(errno)).c_str());
        return false;
    }
    return true;
}

// Whether a folder holds a frame sequence already (000000.png, ..., soundtrack.wav): new frames
// among old ones would make a sequence no show ever drew.
static bool _Capture_HoldsFrames(const std::string& folder)
{
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return false;
    bool holds = false;
    while (const dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        bool frame = name.size() == 10 && name.compare(6, 4, ".png") == 0 &&
                     name.find_first_not_of("0123456789") == 6;
        holds = holds || frame || name == "soundtrack.wav";
    }
    closedir(listing);
    return holds;
}

// The PNG folder: made when missing; a folder the frames can be written into, holding no earlier ones.
static bool _Capture_CheckPngFolder(const std::string& folder)
{
    struct stat info;
    if (vrel_MakeFolder(folder.c_str()) != 0 && errno != EEXIST) {
        fprintf(stderr, "capture: cannot make %s: %s\n", folder.c_str(), strerror(errno));
        return false;
    }
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        fprintf(stderr, "capture: %s is not a folder; give a folder for the frames\n", folder.c_str());
        return false;
    }
    if (access(folder.c_str(), W_OK) != 0) {
        fprintf(stderr, "capture: cannot write into %s: %s\n", folder.c_str(), strerror(errno));
        return false;
    }
    if (_Capture_HoldsFrames(folder)) {
        fprintf(stderr, "capture: %s holds frames of an earlier capture; give a new or empty folder (or remove them "
                        "first), so that no old frame is left among the new ones\n", folder.c_str());
        return false;
    }
    return true;
}

static bool _Capture_Prepare(const RunOptions& options, std::string* ffmpeg)
{
    if (options.pngFolder.empty() ? !_Capture_CheckVideo(options, ffmpeg) : !_Capture_CheckPngFolder(options.pngFolder)) return false;
#ifndef _WIN32 // a Windows desktop is always there
    const char* display = getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') {
        fprintf(stderr, "capture: needs a display; run it under X or with xvfb-run\n");
        return false;
    }
#endif
    return true;
}

// ---------------------------------------------------------------------------------------------
// The tracks: the table's when one is given (every track of it live, as in author mode), else the
// built ones, with a word when the table they were built from has changed since

static void _Capture_WarnOfAChangedTable()
{
    std::string path = RunModes_TablePath(), digest = RunModes_TableDigest();
    std::string text, error;
    if (path.empty() || digest.empty() || !TrackTable_ReadText(path.c_str(), &text, &error) || TrackTable_Digest(text) == digest)
        return; // a table gone is no news
    fprintf(stderr, "capture: %s changed since this program was built: the capture plays the built tracks; rebuild, or give "
                    "--table\n", path.c_str());
}

static bool _Capture_TakeTable(const std::string& table)
{
    static AuthorSession session; // its keys are the tracks' until the capture ends
    if (!AuthorSession_Open(&session, table)) {
        fprintf(stderr, "capture: %s; nothing was captured\n", session.error.c_str());
        return false;
    }
    SyncPlayer_SetTiming(session.timing);
    printf("capture: the tracks and timing of %s\n", table.c_str());
    return true;
}

// ---------------------------------------------------------------------------------------------
// The show, started offscreen

// Wherever the show asks to exit (its init failing, or its own end from update), the capture decides.
static void _Capture_OnExit(int) { throw ShowEnded(); }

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
    if (options.table.empty()) _Capture_WarnOfAChangedTable();
    else if (!_Capture_TakeTable(options.table)) return false;
    // The row comes from the frame number from now on, not from the music.
    SyncPlayer_Pause(true);
    SyncPlayer_HoldRow(true);
    // An init that set its own viewport (as for a 640 x 480 window) is fitted to the frame again.
    vrel_Viewport viewport = vrel_FitViewport(options.width, options.height);
    Draw_SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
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
    Draw_EndFrame();
    Draw_ReadPixels(0, 0, width, height, GL_RGB, pixels->data());
}

// Draws the frames until the range ends or the show ends itself; returns the frames handed to writer.
// Each frame is the show's update then its draw at the frame's row, as a tick and its display. The
// frames are those before the row where the show ended itself (the row of the update that ended it):
// rows x fps / rows per second of them, counted as for --to.
static int _Capture_Frames(const RunOptions& options, const ShowCallbacks& show, const FrameRange& range, FrameWriter& writer,
                           bool* endedItself, double* endRow)
{
    double rowsPerSecond = _SyncPlayer_GetSingleton()->rowsPerSecond;
    size_t frameBytes = static_cast<size_t>(options.width) * options.height * 3;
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
            *endRow = row;
            break;
        }
        std::vector<uint8_t> pixels = writer.TakeBuffer(frameBytes);
        show.draw();
        _Capture_Read(&pixels, options.width, options.height);
        writer.Submit(std::move(pixels));
        ++written;
        _ShowProgress(written, range.showEnds ? 0 : range.last - range.first, row, started);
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
    double endRow = 0.0;
    range.frameCount = _Capture_Frames(options, show, frames, writer, &endedItself, &endRow);
    if (range.frameCount == 0 && endedItself) {
        writer.Finish();
        if (toVideo && !VideoOutput_Close(&video, &error)) unlink(options.video.c_str()); // no frame: no video
        fprintf(stderr, "capture: nothing to capture from row %g: the show has ended itself by row %g; give an earlier "
                        "--from\n", options.fromRow, endRow);
        return 2;
    }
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
#ifdef SIGPIPE
    signal(SIGPIPE, SIG_IGN);
#endif
    std::string ffmpeg;
    if (!_Capture_Prepare(options, &ffmpeg)) return 1;
    vrel_SetAssertPrompts(false);
    _vrel_SetExitHandler(_Capture_OnExit);
    int status = _Capture_Run(options, show, ffmpeg);
    _vrel_SetExitHandler(nullptr);
    vrel_CheckLeaks();
    return status;
}
