// synctool: inspect sync track files and turn tracks into compiled-in source.
//
//   synctool export HEADER SOURCE TRACKFILE...   generated declaration and implementation from track files
//   synctool build TABLE HEADER SOURCE           the same from a text table of tracks, with its timing
//   synctool dump TRACKFILE...                   each track's keys as a text table
//   synctool value TRACKFILE ROW                 a track's value at a fractional row
//   synctool plot TABLE OUT.svg [--from ROW] [--to ROW]   every track of a table as a lane of an SVG plot
//   synctool registry TABLE SOURCE               registers a table's compiled-in tracks by name, for the author mode
//   synctool tempo MUSIC [--table TABLE]         the music's tempo (written into the table's tempo line)
//   synctool onsets MUSIC [--name TRACK] [--value V] [--fall ROWS] [--threshold T] [--level L] [--beats]
//                  [--table TABLE | --bpm B --rows-per-beat N | --rows-per-second R]
//                                                a track block with a key on every hit (or beat) of the music
//   synctool plot ... --music MUSIC              adds the music's waveform above the lanes, its onsets marked
//
// tempo, onsets and plot --music are run by synctool-music, so that the track commands load nothing
// of the music decoders and analysis libraries.
//
// Exit status: 0 on success, 1 for unreadable or damaged input, 2 for a usage error.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sync/device.h"
#include "sync/track.h"
#include "sync/track-table.h"
#include "synctool-common.h"
#include "text-file.h"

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

static int _Export(const char* header, const char* source, const std::vector<sync_track>& tracks, const SyncTiming& timing)
{
    std::vector<const sync_track*> pointers;
    for (const sync_track& track : tracks) pointers.push_back(&track);
    int written = sync_export_tracks(pointers.data(), static_cast<int>(pointers.size()), header, source, timing);
    return written == 0 ? EXIT_OK : EXIT_BAD_INPUT; // the export named the file and the reason
}

static int _CommandExport(int argc, char** argv)
{
    if (argc < 5) return Synctool_Usage();
    std::vector<LoadedTrack> loaded(argc - 4);
    if (!_LoadTrackFiles(argv + 4, &loaded)) return EXIT_BAD_INPUT;
    std::vector<sync_track> tracks;
    std::vector<std::string> names;
    for (LoadedTrack& track : loaded) {
        tracks.push_back(track.track);
        names.push_back(track.track.name);
    }
    std::string error;
    if (!TrackTable_CheckExportNames(names, &error)) { // what build refuses in a table, export refuses too
        fprintf(stderr, "synctool: %s\n", error.c_str());
        return EXIT_BAD_INPUT;
    }
    return _Export(argv[2], argv[3], tracks, SyncTiming()); // track files carry no timing
}

static int _CommandBuild(int argc, char** argv)
{
    if (argc != 5) return Synctool_Usage();
    std::vector<TrackText> table;
    SyncTiming timing;
    if (!Synctool_ReadTable(argv[2], &table, &timing)) return EXIT_BAD_INPUT;
    std::vector<sync_track> tracks;
    for (TrackText& text : table)
        tracks.push_back(sync_track{text.name.c_str(), text.keys.data(), static_cast<int>(text.keys.size())});
    return _Export(argv[3], argv[4], tracks, timing);
}

static int _CommandDump(int argc, char** argv)
{
    if (argc < 3) return Synctool_Usage();
    std::vector<LoadedTrack> loaded(argc - 2);
    if (!_LoadTrackFiles(argv + 2, &loaded)) return EXIT_BAD_INPUT;
    for (const LoadedTrack& track : loaded) TrackTable_Write(stdout, track.track.name, track.track.keys, track.track.num_keys);
    return EXIT_OK;
}

static int _CommandValue(int argc, char** argv)
{
    if (argc != 4) return Synctool_Usage();
    char* end = nullptr;
    double row = strtod(argv[3], &end);
    if (*end != '\0' || end == argv[3]) return Synctool_Usage();
    LoadedTrack loaded;
    if (!_LoadTrackFile(argv[2], &loaded)) return EXIT_BAD_INPUT;
    printf("%.9g\n", sync_get_val(&loaded.track, row));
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
    if (argc != 4) return Synctool_Usage();
    std::vector<TrackText> table;
    std::string tableText, error;
    if (!Synctool_ReadTable(argv[2], &table)) return EXIT_BAD_INPUT;
    if (!TrackTable_ReadText(argv[2], &tableText, &error)) {
        fprintf(stderr, "synctool: %s\n", error.c_str());
        return EXIT_BAD_INPUT;
    }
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
    fprintf(out, "};\n[[maybe_unused]] static const bool registered = vrel_RegisterCompiledTracks(tracks, %zu, %s, \"%s\");\n",
            table.size(), _CString(tablePath).c_str(), TrackTable_Digest(tableText).c_str());
    if (TextFile_Save(&text, argv[3]) == 0) return EXIT_OK;
    fprintf(stderr, "synctool: %s: cannot write the file: %s\n", argv[3], strerror(errno));
    return EXIT_BAD_INPUT;
}

// The music commands live in synctool-music, which links the decoders and the analysis libraries:
// beside this program in a build tree, in the library folder of an install.
static std::string _MusicProgram()
{
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0) return "synctool-music";
    std::string folder(self, static_cast<size_t>(length));
    folder.resize(folder.find_last_of('/') + 1);
    std::string beside = folder + "synctool-music";
    if (access(beside.c_str(), X_OK) == 0) return beside;
    return folder + SYNCTOOL_MUSIC_FROM_BINDIR;
}

static bool _NeedsMusic(int argc, char** argv)
{
    std::string command = argv[1];
    if (command == "tempo" || command == "onsets") return true;
    if (command != "plot") return false;
    for (int i = 4; i < argc; ++i)
        if (strcmp(argv[i], "--music") == 0) return true;
    return false;
}

static int _RunMusicProgram(char** argv)
{
    std::string program = _MusicProgram();
    execv(program.c_str(), argv);
    fprintf(stderr, "synctool: cannot run %s for the music commands: %s\n", program.c_str(), strerror(errno));
    return EXIT_BAD_INPUT;
}

int main(int argc, char** argv)
{
    if (argc < 2) return Synctool_Usage();
    std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        fputs(SYNCTOOL_USAGE, stdout);
        return EXIT_OK;
    }
    if (command == "export") return _CommandExport(argc, argv);
    if (command == "build") return _CommandBuild(argc, argv);
    if (command == "dump") return _CommandDump(argc, argv);
    if (command == "value") return _CommandValue(argc, argv);
    if (_NeedsMusic(argc, argv)) return _RunMusicProgram(argv);
    if (command == "plot") return Synctool_Plot(argc, argv, nullptr);
    if (command == "registry") return _CommandRegistry(argc, argv);
    fprintf(stderr, "synctool: unknown command '%s'\n", argv[1]);
    return Synctool_Usage();
}
