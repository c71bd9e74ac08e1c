// Browser music: the soundtrack decoded into 16-bit PCM held once (an Ogg stream a piece at a time
// between frames, so that a long music never freezes the page), played through the page's Web Audio
// context in half-second pieces scheduled ahead on that context's clock. The show's position is read
// from the same clock (the context's time against the time the music started, less the output's
// latency), so whatever stalls the audio (a suspended context, a call on a phone, a change of output)
// stalls the picture with it. Without Web Audio (node, tools) the same player keeps time by the
// system clock, as a silent music does on the PC.
#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "cross/vrel-ogg-stream.h"
#include "vrel/vrel-log.h"
#include "vrel/vrel-music.h"

static const int DECODE_PIECE_BYTES = 64 * 1024;
static const double DECODE_SLICE_MS = 8.0; // per turn of the browser's event loop: the page stays responsive

// The player, one per music, kept in Module.vrelMusic. Positions are in frames; a status is the
// SoundStatus of the C side (0 stopped, 1 playing, 2 paused, 3 initial). A music asked to play while
// it still decodes waits at its position and starts once all of it is in.
EM_JS(void, web_music_define, (), {
    if (Module.vrelMusic) return;
    var STOPPED = 0, PLAYING = 1, PAUSED = 2, INITIAL = 3;
    var PIECE_SECONDS = 0.5, AHEAD_SECONDS = 2, LEAD_SECONDS = 0.02;
    var players = {}, nextId = 1, shared = null, pumping = 0, toldSilent = false;

    // The page's context (made in the visitor's gesture), else one of our own, resumed at the first
    // gesture; none where there is no Web Audio.
    var context = function() {
        if (typeof window === 'undefined') return null;
        if (window.vrel && window.vrel.audio) return window.vrel.audio;
        var Made = window.AudioContext || window.webkitAudioContext;
        if (!Made) return null;
        if (!shared) {
            shared = new Made();
            ['keydown', 'mousedown', 'touchstart'].forEach(function(name) {
                addEventListener(name, function() { if (shared.state === 'suspended') shared.resume(); }, { once: true });
            });
        }
        return shared;
    };
    // The context's time of what reaches the ear now.
    var heardNow = function(p) {
        if (!p.context) return performance.now() / 1000;
        return p.context.currentTime - (p.context.outputLatency || 0) - (p.context.baseLatency || 0);
    };
    var silence = function(p) {
        p.pieces.forEach(function(node) { node.onended = null; try { node.stop(); } catch (e) {} node.disconnect(); });
        p.pieces = [];
    };
    var piece = function(p, first, count) {
        var buffer = p.context.createBuffer(p.channels, count, p.rate);
        var at = (p.samples >> 1) + first * p.channels;
        for (var c = 0; c < p.channels; c++) {
            var data = buffer.getChannelData(c);
            for (var i = 0; i < count; i++) data[i] = HEAP16[at + i * p.channels + c] / 32768;
        }
        var node = p.context.createBufferSource();
        node.buffer = buffer;
        node.connect(p.context.destination);
        node.musicSeconds = first / p.rate; // where in the music it starts, for tools that follow what is heard
        node.onended = function() {
            if (p.pieces.indexOf(node) >= 0) p.pieces.splice(p.pieces.indexOf(node), 1);
            node.disconnect();
        };
        return node;
    };
    // Keeps a couple of seconds scheduled; a piece due in the past (a page held up) starts at once
    // from where the music has got to, so the sound keeps its place on the clock.
    var schedule = function(p) {
        if (!p.context || p.status !== PLAYING || !p.ready) return;
        var horizon = p.context.currentTime + AHEAD_SECONDS, size = Math.round(PIECE_SECONDS * p.rate);
        while (p.startAt + p.scheduled / p.rate < horizon) {
            if (p.next >= p.frames) {
                if (!p.looping) return;
                p.next = 0;
            }
            var count = Math.min(size, p.frames - p.next), node = piece(p, p.next, count);
            var when = p.startAt + p.scheduled / p.rate, late = p.context.currentTime - when;
            if (late >= count / p.rate) {
                node.onended = null;
                node.disconnect();
            } else {
                node.start(Math.max(when, 0), Math.max(late, 0));
                p.pieces.push(node);
            }
            p.next += count;
            p.scheduled += count;
        }
    };
    var begin = function(p, frame) {
        silence(p);
        p.status = PLAYING;
        p.offset = frame;
        if (!p.ready) return;
        p.next = frame;
        p.scheduled = 0;
        p.startAt = p.context ? p.context.currentTime + LEAD_SECONDS : heardNow(p);
        schedule(p);
        if (p.context && !pumping) pumping = setInterval(function() { Object.values(players).forEach(schedule); }, 250);
    };
    // Where the music is at the context's time `now`: by default what reaches the ear now.
    var position = function(p, now) {
        if (p.status !== PLAYING) return p.status === PAUSED ? p.offset : 0;
        if (!p.ready) return p.offset;
        var at = p.offset + Math.max(0, (now === undefined ? heardNow(p) : now) - p.startAt) * p.rate;
        if (at >= p.frames) {
            if (!p.looping || p.frames <= 0) {
                silence(p);
                p.status = STOPPED;
                p.offset = 0;
                return 0;
            }
            at %= p.frames;
        }
        schedule(p);
        return at;
    };

    Module.vrelMusic = {
        create: function(channels, rate, frames) {
            var p = { channels: channels, rate: rate, frames: frames, samples: 0, ready: false, status: INITIAL, offset: 0,
                      looping: false, pieces: [], next: 0, scheduled: 0, startAt: 0, progress: 0, context: context() };
            try {
                if (p.context) p.context.createBuffer(channels, 1, rate);
            } catch (e) {
                err('This browser cannot play audio at ' + rate + ' Hz: the show runs without sound');
                p.context = null;
            }
            if (!p.context && !toldSilent) out('No audio device: the show runs without sound');
            toldSilent = toldSilent || !p.context;
            players[nextId] = p;
            return nextId++;
        },
        decoded: function(id, samples, frames, progress, ready) {
            var p = players[id];
            p.samples = samples;
            p.progress = progress;
            if (!ready) return;
            p.frames = frames;
            p.ready = true;
            if (p.status === PLAYING) begin(p, Math.min(p.offset, frames));
        },
        // How far the music still decoding has got (0 to 1), or -1 when none is.
        decoding: function() {
            var least = -1;
            Object.values(players).forEach(function(p) { if (!p.ready) least = least < 0 ? p.progress : Math.min(least, p.progress); });
            return least;
        },
        play: function(id) {
            var p = players[id];
            position(p);
            begin(p, p.status === PLAYING ? 0 : p.offset); // a playing music restarts, as an OpenAL source does
        },
        // A pause holds the music where the sound stops: what the context has played by now is still
        // heard on the way to the ear, so a resume goes on after it instead of playing it twice.
        setPaused: function(id, paused) {
            var p = players[id], at = position(p, p.context && paused ? p.context.currentTime : undefined);
            if (paused && p.status === PLAYING) {
                silence(p);
                p.offset = at;
                p.status = PAUSED;
            } else if (!paused && p.status === PAUSED) {
                begin(p, p.offset);
            }
        },
        stop: function(id) {
            var p = players[id];
            silence(p);
            p.status = STOPPED;
            p.offset = 0;
        },
        seek: function(id, frame) {
            var p = players[id];
            position(p);
            if (p.status === PLAYING) begin(p, frame);
            else p.offset = frame;
        },
        setLooping: function(id, looping) {
            var p = players[id], at = position(p);
            p.looping = looping;
            if (p.status === PLAYING && p.ready) begin(p, at); // the pieces ahead follow the new rule
        },
        position: function(id) { return position(players[id]); },
        frames: function(id) { return players[id].frames; },
        status: function(id) { position(players[id]); return players[id].status; },
        remove: function(id) { silence(players[id]); delete players[id]; }
    };
});

EM_JS(int, web_music_create, (int channels, int rate, double frames), { return Module.vrelMusic.create(channels, rate, frames); });
EM_JS(void, web_music_decoded, (int id, const s16* samples, double frames, double progress, int ready),
      { Module.vrelMusic.decoded(id, samples, frames, progress, ready); });
EM_JS(void, web_music_play, (int id), { Module.vrelMusic.play(id); });
EM_JS(void, web_music_set_paused, (int id, int paused), { Module.vrelMusic.setPaused(id, paused !== 0); });
EM_JS(void, web_music_stop, (int id), { Module.vrelMusic.stop(id); });
EM_JS(void, web_music_seek, (int id, double frame), { Module.vrelMusic.seek(id, frame); });
EM_JS(void, web_music_set_looping, (int id, int looping), { Module.vrelMusic.setLooping(id, looping !== 0); });
EM_JS(double, web_music_position, (int id), { return Module.vrelMusic.position(id); });
EM_JS(double, web_music_frames, (int id), { return Module.vrelMusic.frames(id); });
EM_JS(int, web_music_status, (int id), { return Module.vrelMusic.status(id); });
EM_JS(void, web_music_remove, (int id), { Module.vrelMusic.remove(id); });

// An Ogg music still decoding: the stream, and the music it fills. The music's record may be copied
// (a reload), so the decoding follows the player's id, not the record.
struct WebDecoding {
    OggStream stream;
    int player;
    s16* samples = nullptr; // the music's PCM once it is all in
    bool finished = false;
    bool cancelled = false;
};

static void _WebMusic_Finish(WebDecoding* decoding)
{
    size_t frames = 0;
    decoding->samples = OggStream_TakeSamples(&decoding->stream, &frames);
    decoding->finished = true;
    OggStream_Close(&decoding->stream);
    web_music_decoded(decoding->player, decoding->samples, static_cast<double>(frames), 1.0, 1);
}

static void _WebMusic_DecodeSlice(void* argument)
{
    WebDecoding* decoding = static_cast<WebDecoding*>(argument);
    if (decoding->cancelled) {
        OggStream_Close(&decoding->stream);
        free(decoding->samples);
        delete decoding;
        return;
    }
    double until = emscripten_get_now() + DECODE_SLICE_MS;
    bool finished = false;
    while (!finished && emscripten_get_now() < until) finished = OggStream_Decode(&decoding->stream, DECODE_PIECE_BYTES);
    if (finished) return _WebMusic_Finish(decoding);
    web_music_decoded(decoding->player, reinterpret_cast<const s16*>(decoding->stream.pcm), 0.0,
                      OggStream_Progress(&decoding->stream), 0);
    emscripten_async_call(_WebMusic_DecodeSlice, decoding, 0);
}

// What each music owns here, found by its player's id.
struct WebMusicData {
    int player;
    WebDecoding* decoding; // an Ogg music's; null for a WAV music
    s16* samples;          // a WAV music's PCM
};
static const int MAX_MUSICS = 64;
static WebMusicData owned[MAX_MUSICS];

static WebMusicData* _WebMusic_Owned(int player)
{
    for (WebMusicData& data : owned)
        if (data.player == player) return &data;
    return nullptr;
}

static Music* _WebMusic_New(const char* path, u32 type, int channels, int rate, double frames, WebDecoding* decoding, s16* samples)
{
    web_music_define();
    Music* music = new Music();
    Music_Init(music);
    music->type = type;
    music->sourceId = static_cast<u32>(web_music_create(channels, rate, frames));
    music->silent.sampleRate = rate;
    snprintf(music->path, sizeof(music->path), "%s", path);
    WebMusicData* slot = _WebMusic_Owned(0);
    if (slot != nullptr) *slot = {static_cast<int>(music->sourceId), decoding, samples};
    return music;
}

Music* Music_LoadOgg(const char* path)
{
    Log_InfoF("Loading music from %s\n", path);
    WebDecoding* decoding = new WebDecoding();
    OggStream* stream = &decoding->stream;
    bool opened = OggStream_Open(stream, path);
    // Up to its first audio at once: a stream with none is refused here, as on the PC.
    while (opened && stream->decodedBytes == 0 && !OggStream_Decode(stream, DECODE_PIECE_BYTES)) {}
    if (!opened || stream->decodedBytes == 0) {
        if (opened) Log_Error("Music_Load failed to decode the stream\n");
        OggStream_Close(stream);
        delete decoding;
        return nullptr;
    }
    double frames = static_cast<double>(stream->claimedBytes) / (stream->channels * 2);
    Music* music = _WebMusic_New(path, 0, stream->channels, stream->sampleRate, frames, decoding, nullptr);
    decoding->player = static_cast<int>(music->sourceId);
    if (stream->finished) _WebMusic_Finish(decoding);
    else emscripten_async_call(_WebMusic_DecodeSlice, decoding, 0);
    return music;
}

Music* Music_LoadWav(const char* path)
{
    Log_InfoF("Loading music from %s\n", path);
    s16* samples = nullptr;
    size_t frames = 0;
    int channels = 0, rate = 0;
    if (!Sound_DecodeFile(path, &samples, &frames, &channels, &rate)) return nullptr;
    Music* music = _WebMusic_New(path, 1, channels, rate, static_cast<double>(frames), nullptr, samples);
    web_music_decoded(static_cast<int>(music->sourceId), samples, static_cast<double>(frames), 1.0, 1);
    return music;
}

Music* Music_FromSamples(const char* path, MusicSamples* samples)
{
    Music* music = _WebMusic_New(path, 1, samples->channels, samples->sampleRate, static_cast<double>(samples->frames), nullptr,
                                 samples->data);
    web_music_decoded(static_cast<int>(music->sourceId), samples->data, static_cast<double>(samples->frames), 1.0, 1);
    *samples = {}; // the music's now
    return music;
}

void Music_Init(Music* music) { music->looping = false; }

void Music_DeleteData(Music* music)
{
    WebMusicData* data = _WebMusic_Owned(static_cast<int>(music->sourceId));
    if (data == nullptr) return;
    web_music_remove(data->player);
    if (data->decoding != nullptr && !data->decoding->finished) {
        data->decoding->cancelled = true; // the slice under way lets it go
    } else if (data->decoding != nullptr) {
        free(data->decoding->samples);
        delete data->decoding;
    }
    free(data->samples);
    *data = {};
}

bool Music_Play(Music* music, bool)
{
    web_music_play(static_cast<int>(music->sourceId));
    return true;
}

void Music_SetPaused(Music* music, bool paused) { web_music_set_paused(static_cast<int>(music->sourceId), paused ? 1 : 0); }

void Music_SetLooping(Music* music, bool looping)
{
    music->looping = looping;
    web_music_set_looping(static_cast<int>(music->sourceId), looping ? 1 : 0);
}

bool Music_GetLooping(Music* music) { return music->looping; }

void Music_Stop(Music* music) { web_music_stop(static_cast<int>(music->sourceId)); }

// The millionth of a frame absorbs the rounding of a position set in frames, so that it reads back as
// those very frames.
s64 Music_GetPositionFrames(Music* music) { return static_cast<s64>(floor(web_music_position(static_cast<int>(music->sourceId)) + 1e-6)); }

int Music_GetSampleRate(Music* music) { return music->silent.sampleRate; }

// While an Ogg music decodes, the length its header announces; then the length that decoded.
double Music_GetLengthSeconds(Music* music)
{
    int rate = Music_GetSampleRate(music);
    return rate > 0 ? web_music_frames(static_cast<int>(music->sourceId)) / rate : 0.0;
}

void Music_SetPositionFrames(Music* music, s64 frames)
{
    int rate = Music_GetSampleRate(music);
    if (rate <= 0) return;
    // Past its end the music has nothing to play: it stops there, as on the PC.
    if (frames < 0 || static_cast<double>(frames) / rate >= Music_GetLengthSeconds(music)) return Music_Stop(music);
    web_music_seek(static_cast<int>(music->sourceId), static_cast<double>(frames));
}

SoundStatus Music_GetStatus(Music* music) { return static_cast<SoundStatus>(web_music_status(static_cast<int>(music->sourceId))); }
