// synctool-music: the commands of synctool that listen to a music (synctool runs this program for them).
//
//   synctool-music tempo MUSIC [--table TABLE]  the music's tempo (written into the table's tempo line)
//   synctool-music onsets MUSIC [--name TRACK] [--value V] [--fall ROWS] [--threshold T] [--level L] [--beats]
//                  [--band kick|snare|hat|LOW-HIGH | --kit]
//                  [--table TABLE | --bpm B --rows-per-beat N | --rows-per-second R]
//                                               a track block with a key on every hit (or beat) of the music
//   synctool-music plot TABLE OUT.svg ... --music MUSIC   synctool's plot with the music's waveform above the lanes
//
// Exit status: 0 on success, 1 for unreadable or damaged input, 2 for a usage error.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "band-hits.h"
#include "music-analysis.h"
#include "synctool-common.h"
#include "tempo-search.h"
#include "vrel/vrel-file.h"
#include "vrel/vrel-waveform.h"

static const double DEFAULT_ONSET_THRESHOLD = 0.3; // aubio's own default

// The music, at a rate the analysis can listen at (ANALYSIS_LOWEST_RATE, music-analysis.h).
static bool _DecodeMusic(const char* path, MusicSamples* samples)
{
    if (!Music_DecodeFile(path, samples)) {
        fprintf(stderr, "synctool: %s: cannot decode it as Ogg Vorbis or WAV music (the reason is above)\n", path);
        return false;
    }
    if (samples->sampleRate >= ANALYSIS_LOWEST_RATE && samples->sampleRate <= ANALYSIS_HIGHEST_RATE) return true;
    fprintf(stderr, "synctool: %s: its %d Hz are %s the %d Hz the analysis listens at; resample it first (sox %s -r 44100 "
                    "music.wav)\n", path, samples->sampleRate, samples->sampleRate < ANALYSIS_LOWEST_RATE ? "below" : "above",
            samples->sampleRate < ANALYSIS_LOWEST_RATE ? ANALYSIS_LOWEST_RATE : ANALYSIS_HIGHEST_RATE, path);
    Music_FreeSamples(samples);
    return false;
}

// The waveform lane of a plot: the music's peaks per pixel column and its onsets, in rows.
static bool _PlotMusic(const char* path, double rowsPerSecond, PlotMusic* music)
{
    MusicSamples samples;
    if (!_DecodeMusic(path, &samples)) return false;
    music->binsPerRow = TRACK_PLOT_PIXELS_PER_ROW;
    music->envelope = Waveform_PeakEnvelope(samples, 1.0 / (rowsPerSecond * music->binsPerRow));
    for (double onset : Analysis_Onsets(samples, DEFAULT_ONSET_THRESHOLD)) music->onsetRows.push_back(onset * rowsPerSecond);
    Music_FreeSamples(&samples);
    return true;
}

// The table as text, checked as a table (its timing read): the tempo is set in the very text.
static bool _ReadTableText(const char* path, std::string* text, SyncTiming* timing)
{
    std::vector<TrackText> table;
    std::string error;
    if (TrackTable_ReadText(path, text, &error)) {
        std::istringstream parsed(*text);
        if (TrackTable_Parse(parsed, path, &table, &error, timing)) return true;
    }
    fprintf(stderr, "synctool: %s\n", error.c_str());
    return false;
}

// A tempo in doubt: the candidates with their fits, and how the author writes the one they hear.
static void _TellDoubt(const TempoVerdict& verdict)
{
    printf("no tempo found for certain: %s\n", verdict.doubt.c_str());
    if (verdict.detected > 0.0)
        printf("the beat detector alone hears %s beats a minute\n", TrackTable_TempoText(verdict.detected).c_str());
    if (!verdict.candidates.empty()) printf("the tempos whose beat grid the hits fit best (1: every hit on a beat, every beat a hit):\n");
    for (size_t i = 0; i < verdict.candidates.size() && i < 5; ++i)
        printf("  %-8s fits %.2f\n", TrackTable_TempoText(verdict.candidates[i].beatsPerMinute).c_str(), verdict.candidates[i].fit);
    printf("listen for the beat (count along with the music), then write it by hand as a line of the table before its\n"
           "first track: tempo N (for example \"tempo %s\")\n",
           verdict.candidates.empty() ? "120" : TrackTable_TempoText(verdict.candidates[0].beatsPerMinute).c_str());
}

// synctool tempo MUSIC [--table TABLE]: with a table, the tempo goes into its tempo line and the rest
// of the table stays as it is; a table that does not read, or a music whose tempo is in doubt, leaves
// it alone (status 1).
static int _CommandTempo(int argc, char** argv)
{
    const char* tablePath = argc == 5 && strcmp(argv[3], "--table") == 0 ? argv[4] : nullptr;
    if (argc != 3 && tablePath == nullptr) return Synctool_Usage();
    SyncTiming timing;
    std::string text;
    if (tablePath != nullptr && !_ReadTableText(tablePath, &text, &timing)) return EXIT_BAD_INPUT;
    MusicSamples samples;
    if (!_DecodeMusic(argv[2], &samples)) return EXIT_BAD_INPUT;
    TempoVerdict verdict = Tempo_Find(samples);
    Music_FreeSamples(&samples);
    if (!verdict.trusted) {
        _TellDoubt(verdict);
        if (tablePath != nullptr) fprintf(stderr, "synctool: %s: no tempo to write; the table is unchanged\n", tablePath);
        return EXIT_BAD_INPUT;
    }
    timing.beatsPerMinute = verdict.beatsPerMinute;
    printf("%s beats per minute: %.2f rows per second at %d rows a beat\n", TrackTable_TempoText(timing.beatsPerMinute).c_str(),
           timing.RowsPerSecond(), timing.rowsPerBeat);
    if (tablePath == nullptr) return EXIT_OK;
    std::string edited = TrackTable_SetTempo(text, timing.beatsPerMinute);
    if (vrel_SaveFile(tablePath, edited.data(), edited.size()) != 0) {
        fprintf(stderr, "synctool: %s: cannot write the file: %s\n", tablePath, strerror(errno));
        return EXIT_BAD_INPUT;
    }
    printf("%s: tempo written\n", tablePath);
    return EXIT_OK;
}

struct OnsetOptions {
    std::string name = "onsets";
    float value = 1.0f;
    int fall = 2;
    double threshold = DEFAULT_ONSET_THRESHOLD;
    double level = -1.0; // keep the hits at least this share of the loudest hit's peak (-1: not given)
    bool beats = false;
    std::string band;    // --band: the hits of one part of the kit (band-hits.h), "" for every onset
    bool kit = false;    // --kit: a track for each of the kick, the snare and the hats
    SyncTiming timing;          // from --table, or --bpm and --rows-per-beat
    double rowsPerSecond = 0.0; // from --rows-per-second; else the timing's
    const char* table = nullptr;
    bool tempoGiven = false;    // --table or --bpm: --beats keeps this tempo rather than the detected one
    bool timingGiven = false;   // --bpm or --rows-per-beat
};

static bool _ParseOnsetOption(const std::string& option, const char* value, OnsetOptions* options)
{
    double number = 0.0;
    if (option == "--name") {
        options->name = value;
        return true;
    }
    if (option == "--table") {
        options->table = value;
        options->tempoGiven = true;
        return true;
    }
    if (option == "--value" && Synctool_ParseNumber(value, -1e30, 1e30, &number)) {
        options->value = static_cast<float>(number);
        return true;
    }
    if (option == "--fall" && Synctool_ParseNumber(value, 0, 100000, &number)) {
        options->fall = static_cast<int>(number);
        return true;
    }
    // 1 to 1000 beats a minute: any music, and a beat grid's phase search stays within a minute's steps.
    if (option == "--bpm" && Synctool_ParseNumber(value, 1.0, 1000.0, &options->timing.beatsPerMinute)) {
        options->tempoGiven = options->timingGiven = true;
        return true;
    }
    if (option == "--rows-per-beat" && Synctool_ParseNumber(value, 1, 1000, &number) && number == floor(number)) {
        options->timing.rowsPerBeat = static_cast<int>(number);
        options->timingGiven = true;
        return true;
    }
    BandRange band;
    if (option == "--band" && Band_Parse(value, &band)) {
        options->band = value;
        return true;
    }
    if (option == "--threshold") return Synctool_ParseNumber(value, 0.0, 100.0, &options->threshold);
    if (option == "--level") return Synctool_ParseNumber(value, 0.0, 1.0, &options->level);
    if (option == "--rows-per-second")
        return Synctool_ParseNumber(value, 0.0, 1e6, &options->rowsPerSecond) && options->rowsPerSecond > 0.0;
    return false;
}

static bool _ParseOnsetOptions(int argc, char** argv, OnsetOptions* options)
{
    for (int i = 3; i < argc; ++i) {
        if (strcmp(argv[i], "--beats") == 0) {
            options->beats = true;
            continue;
        }
        if (strcmp(argv[i], "--kit") == 0) {
            options->kit = true;
            continue;
        }
        if (i + 1 >= argc || !_ParseOnsetOption(argv[i], argv[i + 1], options)) {
            fprintf(stderr, "synctool: onsets: bad option '%s'%s%s\n", argv[i], i + 1 < argc ? " or value " : "",
                    i + 1 < argc ? argv[i + 1] : "");
            return false;
        }
        ++i;
    }
    if ((options->kit || !options->band.empty()) && options->beats) {
        fprintf(stderr, "synctool: onsets: --beats lays a grid over every hit; a part of the kit (--band, --kit) keeps its own\n");
        return false;
    }
    if (options->kit && !options->band.empty()) {
        fprintf(stderr, "synctool: onsets: --kit gives every part's track; give it or --band, not both\n");
        return false;
    }
    int sources = (options->table != nullptr) + options->timingGiven + (options->rowsPerSecond > 0.0);
    if (sources > 1) {
        fprintf(stderr, "synctool: onsets: give the timing once: --table, or --bpm and --rows-per-beat, or --rows-per-second\n");
        return false;
    }
    return true;
}

// Each hit becomes a key at its nearest row with the value, falling linearly to 0 over the fall
// (a fall of 0 holds the value for one row). A fall that would reach the next hit is shortened to end
// the row before it, so a flash falls between every two hits; a hit on the row after another leaves
// no row to fall in, and holds the value into it. Both are told on standard error.
static std::vector<track_key> _HitKeys(const std::vector<double>& seconds, const OnsetOptions& options)
{
    std::vector<int> rows;
    for (double second : seconds) {
        int row = static_cast<int>(lround(second * options.rowsPerSecond));
        if (row >= 0 && (rows.empty() || row > rows.back())) rows.push_back(row);
    }
    std::vector<track_key> keys;
    int shortened = 0, adjacent = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        int fallEnd = rows[i] + (options.fall > 0 ? options.fall : 1);
        if (i + 1 < rows.size() && fallEnd >= rows[i + 1]) {
            fallEnd = rows[i + 1] - 1;
            if (fallEnd > rows[i]) ++shortened;
        }
        if (fallEnd == rows[i]) {
            ++adjacent;
            keys.push_back({rows[i], options.value, KEY_STEP});
            continue;
        }
        keys.push_back({rows[i], options.value, options.fall > 0 ? KEY_LINEAR : KEY_STEP});
        keys.push_back({fallEnd, 0.0f, KEY_STEP});
    }
    if (shortened > 0)
        fprintf(stderr, "synctool: %d of %zu falls were shortened to end the row before the next hit\n", shortened, rows.size());
    if (adjacent > 0)
        fprintf(stderr, "synctool: %d hits come the row before another: no row is left to fall in, the value holds into the next hit\n",
                adjacent);
    return keys;
}

static int _CommandOnsets(int argc, char** argv)
{
    if (argc < 3) return Synctool_Usage();
    OnsetOptions options;
    if (!_ParseOnsetOptions(argc, argv, &options)) return Synctool_Usage();
    std::vector<TrackText> check;
    std::string error;
    std::istringstream nameLine(options.name + "\n");
    if (!TrackTable_Parse(nameLine, "--name", &check, &error)) {
        fprintf(stderr, "synctool: %s\n", error.c_str());
        return EXIT_USAGE;
    }
    std::vector<TrackText> table;
    if (options.table != nullptr && !Synctool_ReadTable(options.table, &table, &options.timing)) return EXIT_BAD_INPUT;
    if (options.rowsPerSecond <= 0.0) options.rowsPerSecond = options.timing.RowsPerSecond();
    MusicSamples samples;
    if (!_DecodeMusic(argv[2], &samples)) return EXIT_BAD_INPUT;
    if (options.kit || !options.band.empty()) {
        double level = options.level >= 0.0 ? options.level : BAND_DEFAULT_LEVEL;
        std::vector<std::string> parts = options.kit ? std::vector<std::string>{"kick", "snare", "hat"} : std::vector<std::string>{options.band};
        for (const std::string& part : parts) {
            BandRange band;
            Band_Parse(part, &band);
            // --kit names its tracks after the parts, under --name when one is given: kick, or drums:kick.
            std::string name = !options.kit ? options.name : options.name == "onsets" ? part : options.name + ":" + part;
            std::vector<track_key> keys = _HitKeys(Band_Hits(samples, band, level), options);
            TrackTable_Write(stdout, name.c_str(), keys.data(), static_cast<int>(keys.size()));
        }
        Music_FreeSamples(&samples);
        return EXIT_OK;
    }
    std::vector<double> hits = Analysis_Loudest(Analysis_Onsets(samples, options.threshold), samples, std::max(0.0, options.level));
    if (options.beats) {
        double beatsPerMinute = options.tempoGiven ? options.timing.beatsPerMinute : Tempo_Find(samples).beatsPerMinute;
        hits = Analysis_Beats(beatsPerMinute, hits, samples);
    }
    Music_FreeSamples(&samples);
    std::vector<track_key> keys = _HitKeys(hits, options);
    TrackTable_Write(stdout, options.name.c_str(), keys.data(), static_cast<int>(keys.size()));
    return EXIT_OK;
}

int main(int argc, char** argv)
{
    if (argc < 2) return Synctool_Usage();
    std::string command = argv[1];
    if (command == "tempo") return _CommandTempo(argc, argv);
    if (command == "onsets") return _CommandOnsets(argc, argv);
    if (command == "plot") return Synctool_Plot(argc, argv, _PlotMusic);
    fprintf(stderr, "synctool-music: unknown command '%s' (the track commands are synctool's)\n", argv[1]);
    return Synctool_Usage();
}
