// synctool: inspect sync track files and turn tracks into compiled-in source.
//
//   synctool export HEADER SOURCE TRACKFILE...   generated declaration and implementation from track files
//   synctool build TABLE HEADER SOURCE           the same from a text table of tracks
//   synctool dump TRACKFILE...                   each track's keys as a text table
//   synctool value TRACKFILE ROW                 a track's value at a fractional row
//   synctool plot TABLE OUT.svg [--from ROW] [--to ROW]   every track of a table as a lane of an SVG plot
//   synctool registry TABLE SOURCE               a list of a table's compiled-in tracks by name, for tools
//
// Exit status: 0 on success, 1 for unreadable or damaged input, 2 for a usage error.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sync/device.h"
#include "sync/track.h"
#include "track-plot.h"
#include "track-table.h"
#include "text-file.h"

static const char* const USAGE =
    "usage: synctool export HEADER SOURCE TRACKFILE... | build TABLE HEADER SOURCE | dump TRACKFILE... | "
    "value TRACKFILE ROW | plot TABLE OUT.svg [--from ROW] [--to ROW] | registry TABLE SOURCE\n";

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

static int _CommandPlot(int argc, char** argv)
{
    if (argc < 4) return _Usage();
    int fromRow = 0, toRow = -1;
    for (int i = 4; i < argc; i += 2) {
        std::string option = argv[i];
        bool parsed = i + 1 < argc;
        if (parsed && option == "--from")
            parsed = _ParseRowOption(argv[i + 1], &fromRow);
        else if (parsed && option == "--to")
            parsed = _ParseRowOption(argv[i + 1], &toRow);
        else
            parsed = false;
        if (!parsed) {
            fprintf(stderr, "synctool: plot takes --from ROW and --to ROW, rows from 0 to %d ('%s' is not)\n", MAX_PLOT_ROW,
                    i + 1 < argc ? argv[i + 1] : argv[i]);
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
    std::string error;
    if (!TrackPlot_Write(argv[3], table, fromRow, toRow, &error)) {
        fprintf(stderr, "synctool: %s\n", error.c_str());
        return EXIT_BAD_INPUT;
    }
    return EXIT_OK;
}

static int _CommandRegistry(int argc, char** argv)
{
    if (argc != 4) return _Usage();
    std::vector<TrackText> table;
    if (!_ReadTable(argv[2], &table)) return EXIT_BAD_INPUT;
    TextFile text;
    FILE* out = TextFile_Open(&text);
    if (out == nullptr) return EXIT_BAD_INPUT;
    fprintf(out, "// generated by synctool registry: every compiled-in track by name\n#include \"sync_tracks.h\"\n"
                 "#include \"track-registry.h\"\n\nconst CompiledTrack compiledTracks[] = {\n");
    for (const TrackText& track : table)
        fprintf(out, "    {\"%s\", &%s},\n", track.name.c_str(), sync_track_identifier(track.name.c_str()).c_str());
    fprintf(out, "};\nconst int compiledTrackCount = %zu;\n", table.size());
    if (TextFile_Save(&text, argv[3]) == 0) return EXIT_OK;
    fprintf(stderr, "synctool: %s: cannot write the file: %s\n", argv[3], strerror(errno));
    return EXIT_BAD_INPUT;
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
    fprintf(stderr, "synctool: unknown command '%s'\n", argv[1]);
    return _Usage();
}
