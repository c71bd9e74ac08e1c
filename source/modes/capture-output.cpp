// Capture outputs: the frame writer thread, ffmpeg on a pipe, PNG frames and the soundtrack's range.
#include "capture-output.h"

#include "png-writer.h"

#include <sndfile.h>
#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <cstring>

#include "vrel/vrel-music.h"

// Moves captured frames from the caller to an encoder on another thread. A caller takes a buffer,
// fills it and submits it; the writer's thread passes it to the write function with a running
// index, then returns it for reuse. One mutex and one condition variable serve both the waiting
// and the spare queue. For video, ffmpeg is started first, raw frames go down its pipe, and
// closing that pipe lets it complete the file. For images, each frame becomes its own file and the
// sound is cut to the same range separately.
extern char** environ;

// ---------------------------------------------------------------------------------------------
// Frame writer

FrameWriter::FrameWriter(WriteFunction writeFunction, size_t queueDepth)
    : write(std::move(writeFunction)), depth(queueDepth), thread(&FrameWriter::Run, this)
{
}

// Finish may already have been called; the joinable check there makes this second call harmless.
FrameWriter::~FrameWriter() { Finish(); }

std::vector<uint8_t> FrameWriter::TakeBuffer(size_t bytes)
{
    std::vector<uint8_t> buffer;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!spare.empty()) {
            buffer = std::move(spare.front());
            spare.pop_front();
        }
    }
    // A reused buffer keeps its old pixels, since resize fills only bytes it adds, so the caller
    // must overwrite the whole frame.
    buffer.resize(bytes);
    return buffer;
}

void FrameWriter::Submit(std::vector<uint8_t> frame)
{
    std::unique_lock<std::mutex> guard(lock);
    // The frame being written has already left the queue, so a depth of 2 allows two waiting plus
    // one in the writer. A depth of 0 would block here forever.
    changed.wait(guard, [this] { return pending.size() < depth; });
    pending.push_back(std::move(frame));
    changed.notify_all();
}

bool FrameWriter::Finish()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        closing = true;
        changed.notify_all();
    }
    // Closing does not discard frames: Run leaves only once the queue is empty, so this join lasts
    // until the backlog is through.
    if (thread.joinable()) thread.join();
    return !failed;
}

bool FrameWriter::Failed()
{
    std::lock_guard<std::mutex> guard(lock);
    return failed;
}

void FrameWriter::Run()
{
    while (true) {
        std::vector<uint8_t> frame;
        {
            std::unique_lock<std::mutex> guard(lock);
            changed.wait(guard, [this] { return !pending.empty() || closing; });
            // Waking with nothing pending can only mean closing, because the wait ends for one of
            // those two reasons.
            if (pending.empty()) return;
            frame = std::move(pending.front());
            pending.pop_front();
            // Submitters and this thread wait on the same condition, so all are woken and each
            // rechecks its own.
            changed.notify_all();
        }
        // After a failed write the rest are dropped, but still taken, so the renderer never blocks.
        bool writeFailed = !failed && !write(frame, written);
        // Dropped frames count too, so an index always matches the order of submission.
        ++written;
        std::lock_guard<std::mutex> guard(lock);
        if (writeFailed) failed = true;
        spare.push_back(std::move(frame));
    }
}

// ---------------------------------------------------------------------------------------------
// Video through ffmpeg

// The frames arrive bottom row first, hence the vertical flip. The soundtrack starts at the range's
// start and is padded with silence, and the video's end ends the file: the frame count is known only
// when the show has ended itself.
std::vector<std::string> VideoOutput_Arguments(const std::string& ffmpeg, const CaptureRange& range, const std::string& path)
{
    char size[32], start[32];
    snprintf(size, sizeof(size), "%dx%d", range.width, range.height);
    // With -ss ahead of the second -i, the seek applies to the soundtrack alone. First frame 90 at
    // 60 fps gives "1.500000".
    snprintf(start, sizeof(start), "%.6f", range.StartSeconds());
    return {ffmpeg, "-hide_banner", "-loglevel", "error", "-y",
            "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size, "-framerate", std::to_string(range.fps), "-i", "pipe:0",
            "-ss", start, "-i", range.soundtrackPath,
            "-map", "0:v:0", "-map", "1:a:0", "-vf", "vflip", "-af", "apad", "-shortest",
            "-c:v", "libx264", "-preset", "ultrafast", "-crf", "18", "-pix_fmt", "yuv420p",
            "-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", path};
}

#ifndef _WIN32 // Windows starts ffmpeg its own way (windows/win-video.cpp)
std::string FindProgram(const std::string& name)
{
    const char* path = getenv("PATH");
    std::string directories = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The last entry has no colon after it: for "/a:/b" the end becomes 5, start then becomes 6,
    // past the size, and the loop stops. Empty entries are skipped.
    while (start <= directories.size()) {
        size_t end = directories.find(':', start);
        if (end == std::string::npos) end = directories.size();
        std::string candidate = directories.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

bool VideoOutput_Open(VideoOutput* video, const std::string& ffmpeg, const CaptureRange& range, const std::string& path,
                      std::string* error)
{
    int ends[2];
    if (pipe(ends) != 0) {
        *error = std::string("cannot make a pipe: ") + strerror(errno);
        return false;
    }
    std::vector<std::string> arguments = VideoOutput_Arguments(ffmpeg, range, path);
    std::vector<char*> argv;
    // These pointers reach into the strings of arguments, which must stay unchanged until the
    // spawn returns.
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    // The child must not keep the write end, or its own copy would stop its standard input from
    // ever reaching the end.
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    int spawned = posix_spawn(&video->pid, ffmpeg.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Only the child should read. With this copy closed, writing after ffmpeg has exited meets a
    // broken pipe instead of blocking on a full one.
    close(ends[0]);
    // posix_spawn returns the error number itself, hence strerror on the result and not on errno.
    if (spawned != 0) {
        close(ends[1]);
        *error = "cannot start " + ffmpeg + ": " + strerror(spawned);
        return false;
    }
    // A process started later would otherwise inherit the write end and keep ffmpeg waiting for
    // more frames after the close.
    fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    video->pipe = fdopen(ends[1], "wb");
    return video->pipe != nullptr;
}

#endif

bool VideoOutput_Write(VideoOutput* video, const std::vector<uint8_t>& frame)
{
    return fwrite(frame.data(), 1, frame.size(), video->pipe) == frame.size();
}

#ifndef _WIN32
bool VideoOutput_Close(VideoOutput* video, std::string* error)
{
    // The pipe closes before the wait: ffmpeg finishes on end of input, so the other order would
    // leave both processes waiting.
    if (video->pipe != nullptr) fclose(video->pipe);
    video->pipe = nullptr;
    int status = 0;
    // The pid check comes first because waitpid with -1, the initial value, would wait for any
    // child.
    if (video->pid <= 0 || waitpid(video->pid, &status, 0) != video->pid) {
        *error = "lost track of ffmpeg";
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    char reason[64];
    if (WIFEXITED(status))
        snprintf(reason, sizeof(reason), "with status %d", WEXITSTATUS(status));
    else
        snprintf(reason, sizeof(reason), "by signal %d", WTERMSIG(status));
    *error = std::string("ffmpeg stopped ") + reason + " before the video was finished (its messages are above)";
    return false;
}

#endif

// ---------------------------------------------------------------------------------------------
// PNG sequence

bool PngOutput_WriteFrame(const std::string& folder, const CaptureRange& range, const std::vector<uint8_t>& frame, int index)
{
    char name[32];
    snprintf(name, sizeof(name), "/%06d.png", index);
    // Speed over size: the sequence is an intermediate.
    return PngWriter_Write((folder + name).c_str(), range.width, range.height, 3, frame.data(), true, 1);
}

// The soundtrack's range as 16-bit PCM, decoded by the music loader's own decoders (Ogg or WAV).
bool PngOutput_WriteSoundtrack(const std::string& folder, const CaptureRange& range, std::string* error)
{
    MusicSamples samples;
    if (!Music_DecodeFile(range.soundtrackPath.c_str(), &samples)) {
        *error = "cannot decode " + range.soundtrackPath;
        return false;
    }
    SF_INFO format = {};
    format.samplerate = samples.sampleRate;
    format.channels = samples.channels;
    format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    std::string path = folder + "/soundtrack.wav";
    SNDFILE* wav = sf_open(path.c_str(), SFM_WRITE, &format);
    // The range, cut to what the soundtrack holds (it may end before the range does).
    size_t first = static_cast<size_t>(range.StartSeconds() * samples.sampleRate + 0.5);
    // Adding 0.5 rounds to the nearest sample frame: 90 video frames at 60 fps and 44100 Hz make
    // 66150.
    size_t wanted = static_cast<size_t>(range.Seconds() * samples.sampleRate + 0.5);
    // Clamping the start first keeps the unsigned subtraction below from wrapping when the range
    // begins after the soundtrack's end; zero frames are then written.
    first = first < samples.frames ? first : samples.frames;
    size_t frames = samples.frames - first < wanted ? samples.frames - first : wanted;
    bool written = wav != nullptr &&
                   sf_writef_short(wav, samples.data + first * static_cast<size_t>(samples.channels), static_cast<sf_count_t>(frames)) ==
                       static_cast<sf_count_t>(frames);
    // sf_close stands first so that the file is closed even after a short write, and its own
    // failure counts too.
    if (wav != nullptr) written = sf_close(wav) == 0 && written;
    Music_FreeSamples(&samples);
    if (!written) *error = "cannot write " + path;
    return written;
}
