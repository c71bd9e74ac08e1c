// composer: renders the show's soundtrack from its score and encodes it as Ogg Vorbis.
// Usage: composer OUTPUT.ogg [OUTPUT.wav]
//
// The accents of the mist cube scene are taken from the compiled-in "mist:cube_light" track, so the
// music hits exactly where a cube flashes. The mix is freed of DC, kept below full scale and encoded
// with libvorbisenc at quality 0.4, stereo, 44.1 kHz.
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "sync_tracks.h"
#include "synth.h"

// Synthesises a stereo soundtrack sample by sample and writes it as an Ogg Vorbis file. main sizes
// the mix, hands the rows of the cube's changes to Score_Play, which calls the voices below, then
// masters and encodes the result. A voice turns its row into a start sample, loops over its own
// length and sums into the mix through _Add, so voices overlap and their total level has no limit
// until _Master scales it. The noise voices share one generator state, so the order of calls
// decides which noise a hit gets: an added noisy hit changes the noise of those after it.
static const double PI = 3.14159265358979323846;
static const float PEAK_TARGET = 0.8f; // leaves room for the encoder's own overshoot
static const float VORBIS_QUALITY = 0.4f;

// ---------------------------------------------------------------------------------------------
// Building blocks

// A deterministic noise source, so every build renders the same soundtrack.
static uint32_t noiseState = 0x9E3779B9u;
static float _Noise()
{
    // An xorshift step: a non-zero state never becomes zero, while a zero seed would stay zero and
    // give a constant -1. Dividing by 2^31 maps the state to 0 to 2, and the subtraction centres
    // it on zero.
    noiseState ^= noiseState << 13;
    noiseState ^= noiseState >> 17;
    noiseState ^= noiseState << 5;
    return static_cast<float>(noiseState) / 2147483648.0f - 1.0f;
}

double RowToSeconds(double row) { return row / ROWS_PER_SECOND; }

// Goes through the MIDI note number: "A4" is semitone 9 in octave 4, so 12 * 5 + 9 = 69, which
// gives 440 Hz. An accidental may cross the octave: "Cb4" becomes 59, the same as "B3". Null or a
// first character outside A to G gives 0.0, which Bass and Lead take as nothing to play.
double NoteFrequency(const char* note)
{
    static const int semitones[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    if (note == nullptr || note[0] < 'A' || note[0] > 'G') return 0.0;
    int semitone = semitones[note[0] - 'A'];
    const char* p = note + 1;
    if (*p == '#') semitone++, p++;
    else if (*p == 'b') semitone--, p++;
    int octave = atoi(p);
    int midi = 12 * (octave + 1) + semitone;
    return 440.0 * pow(2.0, (midi - 69) / 12.0);
}

// Rounds from the row itself rather than adding up row lengths, so rounding errors do not build up
// over the track.
static int _StartSample(double row) { return static_cast<int>(lround(RowToSeconds(row) * SAMPLE_RATE)); }

// Attack-decay-sustain-release envelope; t and the phases in seconds, gate the held time.
static float _Envelope(double t, double attack, double decay, float sustain, double gate, double release)
{
    if (t < 0.0) return 0.0f;
    float level;
    if (t < attack)
        level = static_cast<float>(t / attack);
    else if (t < attack + decay)
        level = 1.0f - (1.0f - sustain) * static_cast<float>((t - attack) / decay);
    else
        level = sustain;
    // The release scales whatever level the earlier phases give at this moment, so a note let go
    // during its attack does not jump. With sustain 0.8, gate 2.0 and release 0.9, t = 2.45 is
    // halfway through the release and gives 0.4.
    if (t > gate) {
        double afterGate = t - gate;
        if (afterGate >= release) return 0.0f;
        level *= static_cast<float>(1.0 - afterGate / release);
    }
    return level;
}

// Percussive envelope: a short linear attack, then an exponential decay faded to zero at the end.
static float _Percussive(double t, double decay, double length)
{
    const double attack = 0.002;
    if (t < 0.0 || t >= length) return 0.0f;
    double level = t < attack ? t / attack : exp(-(t - attack) / decay);
    // The exponential never reaches zero by itself: a kick (decay 0.16, length 0.45) would stop at
    // about 6 % of its level and click. The last fifth of the length therefore ramps down to zero.
    double fadeStart = length * 0.8;
    if (t > fadeStart) level *= (length - t) / (length - fadeStart);
    return static_cast<float>(level);
}

static void _Add(Mix& mix, int sample, float value, float pan)
{
    // Samples outside the mix are dropped, so a voice may ring past the end. The test looks at the
    // left channel alone, so both channels must have the same length.
    if (sample < 0 || sample >= static_cast<int>(mix.left.size())) return;
    // Equal-power panning: pan -1 to 1 becomes an angle of 0 to 90 degrees, and the squares of the
    // two gains add up to 1. The centre gives both sides 0.707, so a sound keeps its loudness
    // wherever it is placed.
    float angle = static_cast<float>((pan + 1.0f) * PI / 4.0);
    mix.left[sample] += value * cosf(angle);
    mix.right[sample] += value * sinf(angle);
}

// A sawtooth with its steps smoothed (polyBLEP), so high notes do not alias.
static float _Saw(double phase, double frequency)
{
    // dt is the part of a cycle one sample covers; the correction touches the samples within dt of
    // the wrap. At p = 0 the plain ramp is -1 and the correction removes -1, giving 0; just before
    // the wrap 1 - 1 also gives 0, so the two sides meet. The frequency passed in must match the
    // speed at which the phase advances. The result is halved, to about -0.5 to 0.5.
    double dt = frequency / SAMPLE_RATE;
    double p = phase - floor(phase);
    double value = 2.0 * p - 1.0;
    if (p < dt) {
        double x = p / dt;
        value -= x + x - x * x - 1.0;
    } else if (p > 1.0 - dt) {
        double x = (p - 1.0) / dt;
        value -= x * x + x + x + 1.0;
    }
    return static_cast<float>(value * 0.5);
}

// ---------------------------------------------------------------------------------------------
// Drums

void Kick(Mix& mix, double row, float gain)
{
    const double length = 0.45;
    int start = _StartSample(row);
    double phase = 0.0;
    for (int i = 0; i < static_cast<int>(length * SAMPLE_RATE); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double frequency = 45.0 + 110.0 * exp(-t / 0.035);
        // The pitch falls from 155 Hz towards 45 Hz, so the phase is summed step by step;
        // multiplying t by the current frequency would bend the sweep wrongly.
        phase += frequency / SAMPLE_RATE;
        // Noise is drawn for the first 90 samples alone, about 2 ms, fading out linearly. Changing
        // that count shifts the noise sequence for the sounds that follow.
        float click = i < 90 ? _Noise() * 0.25f * (1.0f - i / 90.0f) : 0.0f;
        float value = (static_cast<float>(sin(2.0 * PI * phase)) + click) * _Percussive(t, 0.16, length);
        _Add(mix, start + i, value * gain, 0.0f);
    }
}

void Snare(Mix& mix, double row, float gain)
{
    const double length = 0.3;
    int start = _StartSample(row);
    float previous = 0.0f;
    for (int i = 0; i < static_cast<int>(length * SAMPLE_RATE); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        float noise = _Noise();
        float bright = noise - previous; // a first difference keeps the hiss bright
        previous = noise;
        // The 185 Hz body decays faster than the hiss (0.05 against 0.09 seconds), so the hit ends
        // as noise. It already carries its envelope here and must not get the noise's as well.
        float tone = static_cast<float>(sin(2.0 * PI * 185.0 * t)) * _Percussive(t, 0.05, length);
        float value = bright * 0.55f * _Percussive(t, 0.09, length) + tone * 0.6f;
        _Add(mix, start + i, value * gain, 0.1f);
    }
}

void HiHat(Mix& mix, double row, float gain, bool open)
{
    const double length = open ? 0.35 : 0.07;
    int start = _StartSample(row);
    float previous = 0.0f;
    for (int i = 0; i < static_cast<int>(length * SAMPLE_RATE); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        float noise = _Noise();
        float bright = noise - previous;
        previous = noise;
        _Add(mix, start + i, bright * 0.35f * gain * _Percussive(t, open ? 0.12 : 0.018, length), -0.3f);
    }
}

void Crash(Mix& mix, double row, float gain)
{
    const double length = 2.5;
    int start = _StartSample(row);
    float previous = 0.0f;
    for (int i = 0; i < static_cast<int>(length * SAMPLE_RATE); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        float noise = _Noise();
        // Subtracting half of the previous sample, not all of it as the snare does, leaves more
        // low end in the noise.
        float bright = noise - previous * 0.5f;
        previous = noise;
        float value = bright * 0.4f * gain * _Percussive(t, 0.6, length);
        _Add(mix, start + i, value, -0.5f);
        // The same noise goes to both sides at different strengths: the gains add up to about 1.23
        // on the left and 1.12 on the right, a wide sound leaning slightly left.
        _Add(mix, start + i, value * 0.8f, 0.5f);
    }
}

void Boom(Mix& mix, double row, float gain)
{
    const double length = 1.6;
    int start = _StartSample(row);
    double phase = 0.0;
    for (int i = 0; i < static_cast<int>(length * SAMPLE_RATE); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double frequency = 38.0 + 90.0 * exp(-t / 0.06);
        phase += frequency / SAMPLE_RATE;
        _Add(mix, start + i, static_cast<float>(sin(2.0 * PI * phase)) * gain * _Percussive(t, 0.45, length), 0.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// Pitched voices

void Bass(Mix& mix, double row, double rows, const char* note, float gain)
{
    double frequency = NoteFrequency(note);
    if (frequency <= 0.0) return;
    const double release = 0.04;
    // The release is taken out of the note's own time, so the sound ends exactly when its rows do
    // and does not run into a following note.
    double gate = RowToSeconds(rows) - release;
    int start = _StartSample(row);
    float filtered = 0.0f;
    for (int i = 0; i < static_cast<int>((gate + release) * SAMPLE_RATE); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        float raw = _Saw(frequency * t, frequency) * 0.6f + static_cast<float>(sin(2.0 * PI * frequency * t)) * 0.7f;
        // The coefficient of a one-pole low-pass: it starts at 0.33 and settles at 0.08, so the
        // note begins bright and dulls quickly.
        float cutoff = 0.08f + 0.25f * static_cast<float>(exp(-t / 0.08)); // a plucked filter
        filtered += cutoff * (raw - filtered);
        _Add(mix, start + i, filtered * gain * _Envelope(t, 0.004, 0.15, 0.7f, gate, release), 0.0f);
    }
}

void Pad(Mix& mix, double row, double rows, const char* const* notes, int count, float gain)
{
    const double attack = 0.6, release = 0.9;
    // The gate covers all the rows and the release comes after them, so one chord fades out for
    // 0.9 seconds under the next one's 0.6 second attack.
    double gate = RowToSeconds(rows);
    int start = _StartSample(row);
    static const double detune[3] = {0.996, 1.0, 1.004};
    static const float pans[3] = {-0.6f, 0.0f, 0.6f};
    for (int n = 0; n < count; ++n) {
        double frequency = NoteFrequency(notes[n]);
        for (int v = 0; v < 3; ++v) {
            float filtered = 0.0f;
            double f = frequency * detune[v];
            for (int i = 0; i < static_cast<int>((gate + release) * SAMPLE_RATE); ++i) {
                double t = static_cast<double>(i) / SAMPLE_RATE;
                // Three copies of the note, 0.4 % apart, beat slowly against each other: for 220
                // Hz the outer ones lie about 0.9 Hz from the middle. The phase offset of a third
                // of a cycle keeps their steps from lining up at the start.
                filtered += 0.05f * (_Saw(f * t + 0.33 * v, f) - filtered);
                float level = _Envelope(t, attack, 0.5, 0.8f, gate, release);
                // The division evens out the three copies, not the number of notes, so a chord
                // with more notes is louder. Stab divides by its count instead.
                _Add(mix, start + i, filtered * level * gain / 3.0f, pans[v]);
            }
        }
    }
}

void Lead(Mix& mix, double row, double rows, const char* note, float gain, float pan)
{
    double frequency = NoteFrequency(note);
    if (frequency <= 0.0) return;
    const double release = 0.08;
    // Half of the release lies beyond the note's rows, so the tail overlaps a following note by
    // 0.04 seconds.
    double gate = RowToSeconds(rows) - release * 0.5;
    int start = _StartSample(row);
    double phase = 0.0;
    float filtered = 0.0f;
    for (int i = 0; i < static_cast<int>((gate + release) * SAMPLE_RATE); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        // The vibrato, 0.4 % either way at 5.5 Hz, grows in over the first 0.15 seconds, so the
        // note starts on pitch. Because the frequency varies, the phase is summed here too.
        double vibrato = 1.0 + 0.004 * sin(2.0 * PI * 5.5 * t) * (t > 0.15 ? 1.0 : t / 0.15);
        phase += frequency * vibrato / SAMPLE_RATE;
        double fraction = phase - floor(phase);
        float square = (fraction < 0.5 ? 1.0f : -1.0f) * 0.35f + _Saw(phase, frequency) * 0.3f;
        filtered += 0.25f * (square - filtered);
        _Add(mix, start + i, filtered * gain * _Envelope(t, 0.006, 0.12, 0.6f, gate, release), pan);
    }
}

void Stab(Mix& mix, double row, const char* const* notes, int count, float gain)
{
    const double length = 0.5;
    int start = _StartSample(row);
    for (int n = 0; n < count; ++n) {
        double frequency = NoteFrequency(notes[n]);
        // Spreads the notes evenly from -0.5 to 0.5: three notes land at -0.5, 0 and 0.5. A single
        // note goes to the centre, which also avoids dividing by zero.
        float pan = count > 1 ? -0.5f + static_cast<float>(n) / (count - 1) : 0.0f;
        for (int i = 0; i < static_cast<int>(length * SAMPLE_RATE); ++i) {
            double t = static_cast<double>(i) / SAMPLE_RATE;
            float value = _Saw(frequency * t, frequency) * _Percussive(t, 0.09, length);
            _Add(mix, start + i, value * gain / count, pan);
        }
    }
    // A clap-like burst marks the accent's edge.
    for (int i = 0; i < static_cast<int>(0.12 * SAMPLE_RATE); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        _Add(mix, start + i, _Noise() * 0.5f * gain * _Percussive(t, 0.025, 0.12), 0.0f);
    }
}

void Riser(Mix& mix, double row, double rows, float gain)
{
    double length = RowToSeconds(rows);
    int start = _StartSample(row);
    float filtered = 0.0f;
    for (int i = 0; i < static_cast<int>(length * SAMPLE_RATE); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double progress = t / length;
        // The low-pass opens with the square of the progress, from 0.02 to 0.42, while the level
        // rises along the same curve, so most of the build comes late.
        filtered += static_cast<float>(0.02 + 0.4 * progress * progress) * (_Noise() - filtered);
        float level = static_cast<float>(progress * progress);
        if (length - t < 0.01) level *= static_cast<float>((length - t) / 0.01); // no click at the cut
        _Add(mix, start + i, filtered * level * gain, static_cast<float>(sin(t * 3.0) * 0.5));
    }
}

// ---------------------------------------------------------------------------------------------
// Master and encoding

// Removes DC with a gentle high-pass and scales the mix to the peak target.
static void _Master(Mix& mix)
{
    float peak = 0.0f;
    for (std::vector<float>* channel : {&mix.left, &mix.right}) {
        float previousIn = 0.0f, previousOut = 0.0f;
        for (float& sample : *channel) {
            // A constant input cancels out in the difference, and the 0.9995 feedback keeps
            // everything above a few hertz nearly unchanged. The input must be saved before the
            // sample is overwritten in place.
            float out = sample - previousIn + 0.9995f * previousOut;
            previousIn = sample;
            previousOut = out;
            sample = out;
            peak = fmaxf(peak, fabsf(out));
        }
    }
    // The peak is measured after the filter, which changes it, and over both channels, so one
    // factor keeps the stereo balance. A peak of 2.0 gives 0.4; a quiet mix is raised; a silent
    // one is left as it is.
    float scale = peak > 0.0f ? PEAK_TARGET / peak : 1.0f;
    for (std::vector<float>* channel : {&mix.left, &mix.right})
        for (float& sample : *channel) sample *= scale;
}

static bool _WritePages(ogg_stream_state* stream, FILE* out, bool flush)
{
    ogg_page page;
    // Pageout hands over a page once enough data has gathered, while flush forces out what is
    // left. The page points into the stream's own memory, so it is written before the next call.
    while (flush ? ogg_stream_flush(stream, &page) : ogg_stream_pageout(stream, &page)) {
        if (fwrite(page.header, 1, page.header_len, out) != static_cast<size_t>(page.header_len)) return false;
        if (fwrite(page.body, 1, page.body_len, out) != static_cast<size_t>(page.body_len)) return false;
    }
    return true;
}

static bool _EncodeOgg(const Mix& mix, const char* path)
{
    FILE* out = fopen(path, "wb");
    if (out == nullptr) return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, SAMPLE_RATE, VORBIS_QUALITY) != 0) {
        fclose(out);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "tessarun thx");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 20251);
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // The three header packets must come first and in this order. Flushing here makes the audio
    // start on a fresh page, as Ogg Vorbis requires.
    bool ok = _WritePages(&stream, out, true);

    const int chunk = 1024;
    size_t total = mix.left.size();
    for (size_t position = 0; ok && position <= total; position += chunk) {
        int frames = static_cast<int>(position + chunk <= total ? chunk : total - position);
        if (frames > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, frames);
            memcpy(buffer[0], mix.left.data() + position, sizeof(float) * frames);
            memcpy(buffer[1], mix.right.data() + position, sizeof(float) * frames);
        }
        vorbis_analysis_wrote(&dsp, frames); // 0 frames marks the end of the stream
        // One chunk may complete no block or several, so the encoder is drained before it gets
        // more samples.
        while (ok && vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                ok = _WritePages(&stream, out, false);
            }
        }
        if (frames == 0) break;
    }
    ok = ok && _WritePages(&stream, out, true);
    // Torn down in reverse: the block relies on the dsp state, and that on the info, so the info
    // goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // Buffered data may fail to reach the disk only at this point, so the close counts towards
    // success. It stands first so that the file is closed even after an earlier failure.
    return fclose(out) == 0 && ok;
}

// The rows where the white cube moves to another cube: each needs an accent.
static std::vector<int> _CubeLightChanges()
{
    std::vector<int> rows;
    // Starts at the second key, since a change needs a predecessor; repeated values add nothing.
    // Values 3, 3, 5 at rows 272, 280, 288 give row 288 alone. Score_Play uses the rows from 272
    // to 415.
    for (int i = 1; i < mist_cube_light->num_keys; ++i)
        if (mist_cube_light->keys[i].value != mist_cube_light->keys[i - 1].value) rows.push_back(mist_cube_light->keys[i].row);
    return rows;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: composer OUTPUT.ogg\n");
        return 2;
    }
    Mix mix;
    size_t frames = static_cast<size_t>(Score_LengthSeconds() * SAMPLE_RATE);
    // Both channels get their full length before the score plays, because _Add drops what falls
    // outside: an empty mix would stay silent.
    mix.left.assign(frames, 0.0f);
    mix.right.assign(frames, 0.0f);
    Score_Play(mix, _CubeLightChanges());
    _Master(mix);
    if (!_EncodeOgg(mix, argv[1])) {
        fprintf(stderr, "composer: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
