// synctool: inspect sync track files and turn tracks into compiled-in source.
//
//   synctool export HEADER SOURCE TRACKFILE...   generated declaration and implementation from track files
//   synctool build TABLE HEADER SOURCE           the same from a text table of tracks
//   synctool dump TRACKFILE...                   each track's keys as a text table
//   synctool value TRACKFILE ROW                 a track's value at a fractional row
//   synctool plot TABLE OUT.svg [--from ROW] [--to ROW]   every track of a table as a lane of an SVG plot
//   synctool registry TABLE SOURCE               registers a table's compiled-in tracks by name, for the author mode
//   synctool tempo MUSIC                         the music's tempo, and the rows a second it gives at 4 rows a beat
//   synctool onsets MUSIC [--name TRACK] [--value V] [--fall ROWS] [--threshold T] [--beats] [--rows-per-second R]
//                                                a track block with a key on every hit (or beat) of the music
//   synctool plot ... --music MUSIC              adds the music's waveform above the lanes, its onsets marked
//
// Exit status: 0 on success, 1 for unreadable or damaged input, 2 for a usage error.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "music-analysis.h"
#include "vrel/vrel-waveform.h"
#include "sync/device.h"
#include "sync/track.h"
#include "track-plot.h"
#include "sync/track-table.h"
#include "text-file.h"

static const char* const USAGE =
    "usage: synctool export HEADER SOURCE TRACKFILE... | build TABLE HEADER SOURCE | dump TRACKFILE... | "
    "value TRACKFILE ROW | plot TABLE OUT.svg [--from ROW] [--to ROW] [--music MUSIC] | registry TABLE SOURCE | "
    "tempo MUSIC | onsets MUSIC [--name TRACK] [--value V] [--fall ROWS] [--threshold T] [--beats] [--rows-per-second R]\n";

enum ExitStatus { EXIT_OK = 0, EXIT_BAD_INPUT = 1, EXIT_USAGE = 2 };

static int _Usage()
{
    fputs(USAGE, stderr);
    return EXIT_USAGE;
}

static int _HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "dir/sync_logo-3ApentaBorder.track" names the track "logo:pentaBorder": the base name before the
// first '_' is dropped and the "-XX" escapes are decoded.
static std::string _TrackNameFromPath(const std::string& path)
{
    std::string file = path.substr(path.find_last_of('/') + 1);
    const std::string extension = ".track";
    if (file.size() > extension.size() && file.compare(file.size() - extension.size(), extension.size(), extension) == 0)
        file.resize(file.size() - extension.size());
    size_t underscore = file.find('_');
    if (underscore != std::string::npos) file = file.substr(underscore + 1);
    std::string name;
    for (size_t i = 0; i < file.size(); ++i) {
        if (file[i] == '-' && i + 2 < file.size() && _HexDigit(file[i + 1]) >= 0 && _HexDigit(file[i + 2]) >= 0) {
            name += static_cast<char>(_HexDigit(file[i + 1]) * 16 + _HexDigit(file[i + 2]));
            i += 2;
        } else {
            name += file[i];
        }
    }
    return name;
}

// A track read from its file; the name is kept alive with the keys, which it owns.
struct LoadedTrack {
    LoadedTrack() = default;
    LoadedTrack(const LoadedTrack&) = delete;
    LoadedTrack& operator=(const LoadedTrack&) = delete;
    ~LoadedTrack() { free(track.keys); }
    std::string name;
    sync_track track = {nullptr, nullptr, 0};
};

static bool _LoadTrackFile(const char* path, LoadedTrack* loaded)
{
    FILE* probe = fopen(path, "rb");
    if (probe == nullptr) {
        fprintf(stderr, "synctool: %s: cannot read the file\n", path);
        return false;
    }
    fclose(probe);
    loaded->name = _TrackNameFromPath(path);
    if (sync_read_track_file(path, &loaded->track) != 0) return false; // the reader named the fault
    loaded->track.name = loaded->name.c_str();
    return true;
}

static bool _LoadTrackFiles(char** paths, std::vector<LoadedTrack>* tracks)
{
    for (size_t i = 0; i < tracks->size(); ++i)
        if (!_LoadTrackFile(paths[i], &(*tracks)[i])) return false;
    return true;
}

static int _Export(const char* header, const char* source, const std::vector<sync_track>& tracks)
{
    std::vector<const sync_track*> pointers;
    for (const sync_track& track : tracks) pointers.push_back(&track);
    int written = sync_export_tracks(pointers.data(), static_cast<int>(pointers.size()), header, source);
    return written == 0 ? EXIT_OK : EXIT_BAD_INPUT; // the export named the file and the reason
}

static int _CommandExport(int argc, char** argv)
{
    if (argc < 5) return _Usage();
    std::vector<LoadedTrack> loaded(argc - 4);
    if (!_LoadTrackFiles(argv + 4, &loaded)) return EXIT_BAD_INPUT;
    std::vector<sync_track> tracks;
    for (LoadedTrack& track : loaded) tracks.push_back(track.track);
    return _Export(argv[2], argv[3], tracks);
}

static bool _ReadTable(const char* path, std::vector<TrackText>* table)
{
    std::string error;
    if (TrackTable_Read(path, table, &error)) return true;
    fprintf(stderr, "synctool: %s\n", error.c_str());
    return false;
}

static int _CommandBuild(int argc, char** argv)
{
    if (argc != 5) return _Usage();
    std::vector<TrackText> table;
    if (!_ReadTable(argv[2], &table)) return EXIT_BAD_INPUT;
    std::vector<sync_track> tracks;
    for (TrackText& text : table)
        tracks.push_back(sync_track{text.name.c_str(), text.keys.data(), static_cast<int>(text.keys.size())});
    return _Export(argv[3], argv[4], tracks);
}

static int _CommandDump(int argc, char** argv)
{
    if (argc < 3) return _Usage();
    std::vector<LoadedTrack> loaded(argc - 2);
    if (!_LoadTrackFiles(argv + 2, &loaded)) return EXIT_BAD_INPUT;
    for (const LoadedTrack& track : loaded) TrackTable_Write(stdout, track.track.name, track.track.keys, track.track.num_keys);
    return EXIT_OK;
}

static int _CommandValue(int argc, char** argv)
{
    if (argc != 4) return _Usage();
    char* end = nullptr;
    double row = strtod(argv[3], &end);
    if (*end != '\0' || end == argv[3]) return _Usage();
    LoadedTrack loaded;
    if (!_LoadTrackFile(argv[2], &loaded)) return EXIT_BAD_INPUT;
    printf("%.9g\n", sync_get_val(&loaded.track, row));
    return EXIT_OK;
}

static const int MAX_PLOT_ROW = 1000000;

static bool _ParseRowOption(const char* text, int* row)
{
    char* end = nullptr;
    long value = strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > MAX_PLOT_ROW) return false;
    *row = static_cast<int>(value);
    return true;
}

static const double SHOW_ROWS_PER_SECOND = 8.0;
static const int ROWS_PER_BEAT = 4;
static const double DEFAULT_ONSET_THRESHOLD = 0.3; // aubio's own default

static bool _DecodeMusic(const char* path, MusicSamples* samples)
{
    if (Music_DecodeFile(path, samples)) return true;
    fprintf(stderr, "synctool: %s: cannot decode it as Ogg Vorbis or WAV music (the reason is above)\n", path);
    return false;
}

// The waveform lane of a plot: the music's peaks per pixel column and its onsets, in rows.
static bool _PlotMusic(const char* path, PlotMusic* music)
{
    MusicSamples samples;
    if (!_DecodeMusic(path, &samples)) return false;
    music->binsPerRow = TRACK_PLOT_PIXELS_PER_ROW;
    music->envelope = Waveform_PeakEnvelope(samples, 1.0 / (SHOW_ROWS_PER_SECOND * music->binsPerRow));
    for (double onset : Analysis_Onsets(samples, DEFAULT_ONSET_THRESHOLD)) music->onsetRows.push_back(onset * SHOW_ROWS_PER_SECOND);
    Music_FreeSamples(&samples);
    return true;
}

static int _CommandPlot(int argc, char** argv)
{
    if (argc < 4) return _Usage();
    int fromRow = 0, toRow = -1;
    const char* musicPath = nullptr;
    for (int i = 4; i < argc; i += 2) {
        std::string option = argv[i];
        bool parsed = i + 1 < argc;
        if (parsed && option == "--from")
            parsed = _ParseRowOption(argv[i + 1], &fromRow);
        else if (parsed && option == "--to")
            parsed = _ParseRowOption(argv[i + 1], &toRow);
        else if (parsed && option == "--music")
            musicPath = argv[i + 1];
        else
            parsed = false;
        if (!parsed) {
            fprintf(stderr, "synctool: plot takes --from ROW and --to ROW, rows from 0 to %d, and --music MUSIC ('%s' is not one)\n",
                    MAX_PLOT_ROW, i + 1 < argc ? argv[i + 1] : argv[i]);
            return _Usage();
        }
    }
    std::vector<TrackText> table;
    if (!_ReadTable(argv[2], &table)) return EXIT_BAD_INPUT;
    if (toRow < 0) {
        // A bar past the last key, within the limit --to has (the arithmetic in 64 bits: a key can sit at INT_MAX).
        int64_t end = static_cast<int64_t>(TrackPlot_LastRow(table)) + 16;
        toRow = static_cast<int>(end < MAX_PLOT_ROW ? end : MAX_PLOT_ROW);
        if (end > MAX_PLOT_ROW)
            fprintf(stderr, "synctool: the table's keys go on past row %d; plotting up to it (use --from and --to for "
                            "a later stretch)\n", MAX_PLOT_ROW);
    }
    if (toRow <= fromRow) {
        fprintf(stderr, "synctool: nothing to plot: --to (%d) must lie after --from (%d)\n", toRow, fromRow);
        return _Usage();
    }
    PlotMusic music;
    if (musicPath != nullptr && !_PlotMusic(musicPath, &music)) return EXIT_BAD_INPUT;
    std::string error;
    if (!TrackPlot_Write(argv[3], table, fromRow, toRow, musicPath != nullptr ? &music : nullptr, &error)) {
        fprintf(stderr, "synctool: %s\n", error.c_str());
        return EXIT_BAD_INPUT;
    }
    return EXIT_OK;
}

// A path as a C string literal: quotes, backslashes and other bytes outside printable ASCII escaped.
static std::string _CString(const std::string& text)
{
    std::string literal = "\"";
    for (unsigned char c : text) {
        char escaped[8];
        if (c == '"' || c == '\\') snprintf(escaped, sizeof(escaped), "\\%c", c);
        else if (c < 0x20 || c >= 0x7F) snprintf(escaped, sizeof(escaped), "\\%03o", c);
        else snprintf(escaped, sizeof(escaped), "%c", c);
        literal += escaped;
    }
    return literal + "\"";
}

// The registry registers the tracks and the table's absolute path (the author mode's default table)
// when the program starts, from a static initialiser in the program itself.
static int _CommandRegistry(int argc, char** argv)
{
    if (argc != 4) return _Usage();
    std::vector<TrackText> table;
    if (!_ReadTable(argv[2], &table)) return EXIT_BAD_INPUT;
    char* absolute = realpath(argv[2], nullptr);
    std::string tablePath = absolute != nullptr ? absolute : argv[2];
    free(absolute);
    TextFile text;
    FILE* out = TextFile_Open(&text);
    if (out == nullptr) return EXIT_BAD_INPUT;
    fprintf(out, "// generated by synctool registry: every compiled-in track by name, and the table they come from\n"
                 "#include \"sync_tracks.h\"\n#include \"vrel/vrel-run.h\"\n\nstatic const vrel_CompiledTrack tracks[] = {\n");
    for (const TrackText& track : table)
        fprintf(out, "    {\"%s\", &%s},\n", track.name.c_str(), sync_track_identifier(track.name.c_str()).c_str());
    if (table.empty()) fprintf(out, "    {nullptr, nullptr}, // an array needs a row; the count says there is none\n");
    fprintf(out, "};\n[[maybe_unused]] static const bool registered = vrel_RegisterCompiledTracks(tracks, %zu, %s);\n", table.size(),
            _CString(tablePath).c_str());
    if (TextFile_Save(&text, argv[3]) == 0) return EXIT_OK;
    fprintf(stderr, "synctool: %s: cannot write the file: %s\n", argv[3], strerror(errno));
    return EXIT_BAD_INPUT;
}

static int _CommandTempo(int argc, char** argv)
{
    if (argc != 3) return _Usage();
    MusicSamples samples;
    if (!_DecodeMusic(argv[2], &samples)) return EXIT_BAD_INPUT;
    double beatsPerMinute = Analysis_Tempo(samples);
    Music_FreeSamples(&samples);
    if (beatsPerMinute <= 0.0)
        printf("no steady beat found\n");
    else
        printf("%.1f beats per minute: %.2f rows per second at %d rows a beat\n", beatsPerMinute,
               beatsPerMinute / 60.0 * ROWS_PER_BEAT, ROWS_PER_BEAT);
    return EXIT_OK;
}

struct OnsetOptions {
    std::string name = "onsets";
    float value = 1.0f;
    int fall = 2;
    double threshold = DEFAULT_ONSET_THRESHOLD;
    bool beats = false;
    double rowsPerSecond = SHOW_ROWS_PER_SECOND;
};

static bool _ParseNumber(const char* text, double low, double high, double* number)
{
    char* end = nullptr;
    *number = strtod(text, &end);
    return end != text && *end == '\0' && *number >= low && *number <= high;
}

static bool _ParseOnsetOption(const std::string& option, const char* value, OnsetOptions* options)
{
    double number = 0.0;
    if (option == "--name") {
        options->name = value;
        return true;
    }
    if (option == "--value" && _ParseNumber(value, -1e30, 1e30, &number)) {
        options->value = static_cast<float>(number);
        return true;
    }
    if (option == "--fall" && _ParseNumber(value, 0, 100000, &number)) {
        options->fall = static_cast<int>(number);
        return true;
    }
    if (option == "--threshold") return _ParseNumber(value, 0.0, 100.0, &options->threshold);
    if (option == "--rows-per-second") return _ParseNumber(value, 0.01, 1000.0, &options->rowsPerSecond);
    return false;
}

static bool _ParseOnsetOptions(int argc, char** argv, OnsetOptions* options)
{
    for (int i = 3; i < argc; ++i) {
        if (strcmp(argv[i], "--beats") == 0) {
            options->beats = true;
            continue;
        }
        if (i + 1 >= argc || !_ParseOnsetOption(argv[i], argv[i + 1], options)) {
            fprintf(stderr, "synctool: onsets: bad option '%s'%s%s\n", argv[i], i + 1 < argc ? " or value " : "",
                    i + 1 < argc ? argv[i + 1] : "");
            return false;
        }
        ++i;
    }
    return true;
}

// Each hit becomes a key at its nearest row with the value, falling linearly to 0 over the fall
// (a fall of 0 holds the value for one row); a hit that lands before the fall is over starts afresh.
static std::vector<track_key> _HitKeys(const std::vector<double>& seconds, const OnsetOptions& options)
{
    std::vector<int> rows;
    for (double second : seconds) {
        int row = static_cast<int>(lround(second * options.rowsPerSecond));
        if (row >= 0 && (rows.empty() || row > rows.back())) rows.push_back(row);
    }
    std::vector<track_key> keys;
    for (size_t i = 0; i < rows.size(); ++i) {
        int fallEnd = rows[i] + (options.fall > 0 ? options.fall : 1);
        keys.push_back({rows[i], options.value, options.fall > 0 ? KEY_LINEAR : KEY_STEP});
        if (i + 1 == rows.size() || fallEnd < rows[i + 1]) keys.push_back({fallEnd, 0.0f, KEY_STEP});
    }
    return keys;
}

static int _CommandOnsets(int argc, char** argv)
{
    if (argc < 3) return _Usage();
    OnsetOptions options;
    if (!_ParseOnsetOptions(argc, argv, &options)) return _Usage();
    std::vector<TrackText> check;
    std::string error;
    std::istringstream nameLine(options.name + "\n");
    if (!TrackTable_Parse(nameLine, "--name", &check, &error)) {
        fprintf(stderr, "synctool: %s\n", error.c_str());
        return EXIT_USAGE;
    }
    MusicSamples samples;
    if (!_DecodeMusic(argv[2], &samples)) return EXIT_BAD_INPUT;
    std::vector<double> hits = Analysis_Onsets(samples, options.threshold);
    if (options.beats) hits = Analysis_Beats(Analysis_Tempo(samples), hits, samples);
    Music_FreeSamples(&samples);
    std::vector<track_key> keys = _HitKeys(hits, options);
    TrackTable_Write(stdout, options.name.c_str(), keys.data(), static_cast<int>(keys.size()));
    return EXIT_OK;
}

int main(int argc, char** argv)
{
    if (argc < 2) return _Usage();
    std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        fputs(USAGE, stdout);
        return EXIT_OK;
    }
    if (command == "export") return _CommandExport(argc, argv);
    if (command == "build") return _CommandBuild(argc, argv);
    if (command == "dump") return _CommandDump(argc, argv);
    if (command == "value") return _CommandValue(argc, argv);
    if (command == "plot") return _CommandPlot(argc, argv);
    if (command == "registry") return _CommandRegistry(argc, argv);
    if (command == "tempo") return _CommandTempo(argc, argv);
    if (command == "onsets") return _CommandOnsets(argc, argv);
    fprintf(stderr, "synctool: unknown command '%s'\n", argv[1]);
    return _Usage();
}
