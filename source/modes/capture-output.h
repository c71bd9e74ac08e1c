// capture-output: where the frames of a capture go.
//
// Frames are width x height RGB bytes, bottom row first, as glReadPixels gives them. A FrameWriter
// writes them in order on a thread of its own, so that rendering and read-back of the next frames
// overlap with encoding; Submit blocks while a few frames are already waiting. The outputs are an
// ffmpeg process fed raw frames on a pipe (H.264 video, the soundtrack's range muxed in as AAC), or a
// numbered PNG sequence with the soundtrack's range as a WAV file.
#pragma once
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct CaptureRange {
    int fps;
    int width, height;
    int firstFrame, frameCount;  // frames firstFrame .. firstFrame + frameCount - 1
    std::string soundtrackPath;
    double StartSeconds() const { return static_cast<double>(firstFrame) / fps; }
    double Seconds() const { return static_cast<double>(frameCount) / fps; }
};

class FrameWriter {
public:
    using WriteFunction = std::function<bool(const std::vector<uint8_t>& frame, int index)>;
    FrameWriter(WriteFunction write, size_t depth);
    ~FrameWriter();
    std::vector<uint8_t> TakeBuffer(size_t bytes); // a buffer of that size to fill, reused when one is free
    void Submit(std::vector<uint8_t> frame);       // queues the next frame
    bool Finish();                                 // waits until every frame is written; false when a write failed
    bool Failed();                                 // true once a write has failed (later frames are dropped)

private:
    void Run();
    WriteFunction write;
    size_t depth;
    std::deque<std::vector<uint8_t>> pending, spare;
    std::mutex lock;
    std::condition_variable changed;
    bool closing = false, failed = false;
    int written = 0;
    std::thread thread;
};

// Video through ffmpeg
struct VideoOutput {
    FILE* pipe = nullptr;
#ifdef _WIN32
    void* process = nullptr; // its handle
#else
    pid_t pid = -1;
#endif
};
std::string FindProgram(const std::string& name); // its path on PATH (on Windows first beside the program), or "" when it is not installed
std::vector<std::string> VideoOutput_Arguments(const std::string& ffmpeg, const CaptureRange& range, const std::string& path);
bool VideoOutput_Open(VideoOutput* video, const std::string& ffmpeg, const CaptureRange& range, const std::string& path,
                      std::string* error);
bool VideoOutput_Write(VideoOutput* video, const std::vector<uint8_t>& frame);
bool VideoOutput_Close(VideoOutput* video, std::string* error); // waits for ffmpeg to finish the file

// PNG sequence
bool PngOutput_WriteFrame(const std::string& folder, const CaptureRange& range, const std::vector<uint8_t>& frame,
                          int index); // folder/NNNNNN.png, index counted from the capture's first frame
bool PngOutput_WriteSoundtrack(const std::string& folder, const CaptureRange& range, std::string* error); // folder/soundtrack.wav
