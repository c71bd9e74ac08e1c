// The usage, table reading and the plot command, for synctool and synctool-music alike.
#include "synctool-common.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Holds the command-line pieces both programs use: the usage text, strict number parsing, table
// reading that reports its own errors, and the plot command. Plotting parses its options, reads
// the table for its timing, has the caller's reader fill in the music at that timing's row rate,
// settles the last row and then writes the output. Bad arguments end in EXIT_USAGE, failed reads
// or writes in EXIT_BAD_INPUT.
const char* const SYNCTOOL_USAGE =
    "usage: synctool export HEADER SOURCE TRACKFILE... | build TABLE HEADER SOURCE | dump TRACKFILE... | "
    "value TRACKFILE ROW | plot TABLE OUT.svg [--from ROW] [--to ROW] [--music MUSIC] | registry TABLE SOURCE | "
    "tempo MUSIC [--table TABLE] | onsets MUSIC [--name TRACK] [--value V] [--fall ROWS] [--threshold T] [--level L] [--beats] "
    "[--band kick|snare|hat|LOW-HIGH | --kit] [--table TABLE | --bpm B --rows-per-beat N | --rows-per-second R]\n"
    "  tempo:  --table writes the tempo found into the table's tempo line (the rest of it stays as it is); in doubt it\n"
    "          lists the tempos it weighed and how well each fits, writes nothing, and ends with status 1\n"
    "  onsets: --threshold T is the detector's sensitivity (aubio's, 0.3 by default: lower finds softer hits);\n"
    "          --level L keeps the hits whose peak is at least L (0 to 1) of the loudest hit's: 0 keeps them all,\n"
    "          0.5 only the strong ones (kicks over hats); --beats lays a key on every beat, up to the last sound;\n"
    "          rows follow the table's timing (--table), or --bpm and --rows-per-beat (120 and 4 when not given),\n"
    "          or --rows-per-second; --beats keeps the tempo of --table or --bpm, else the one it finds;\n"
    "          --band keeps one part of the kit from a full mix, heard in its band (kick 30-120 Hz, snare 1-4 kHz,\n"
    "          hat 7-16 kHz, or LOW-HIGH in Hz), each hit judged against that band's own loudness nearby (--level,\n"
    "          0.25 by default); --kit writes a track for each of kick, snare and hat (under --name: NAME:kick ...);\n"
    "          each hit's key falls to 0 over --fall rows (2), ending the row before the next hit\n"
    "  plot:   beats, bars and seconds follow the table's timing\n";

int Synctool_Usage()
{
    fputs(SYNCTOOL_USAGE, stderr);
    return EXIT_USAGE;
}

bool Synctool_ReadTable(const char* path, std::vector<TrackText>* table, SyncTiming* timing)
{
    std::string error;
    if (TrackTable_Read(path, table, &error, timing)) return true;
    fprintf(stderr, "synctool: %s\n", error.c_str());
    return false;
}

bool Synctool_ParseNumber(const char* text, double low, double high, double* number)
{
    char* end = nullptr;
    *number = strtod(text, &end);
    // An unmoved end means no number was read, and anything left over refuses text such as 12x.
    // NaN fails the comparisons, so it is refused too. The caller's number is overwritten even
    // when the answer is false.
    return end != text && *end == '\0' && *number >= low && *number <= high;
}

static const int MAX_PLOT_ROW = 1000000;

static bool _ParseRowOption(const char* text, int* row)
{
    char* end = nullptr;
    long value = strtol(text, &end, 10);
    // Text too large for a long comes back from strtol as LONG_MAX and fails the upper limit. On
    // failure row keeps its old value.
    if (end == text || *end != '\0' || value < 0 || value > MAX_PLOT_ROW) return false;
    *row = static_cast<int>(value);
    return true;
}

int Synctool_Plot(int argc, char** argv, PlotMusicReader readMusic)
{
    if (argc < 4) return Synctool_Usage();
    // A toRow of -1 means --to was not given; the option parser accepts no negative row, so the
    // two cannot be confused.
    int fromRow = 0, toRow = -1;
    const char* musicPath = nullptr;
    for (int i = 4; i < argc; i += 2) {
        std::string option = argv[i];
        // Options come in pairs, so a last one without its value fails here, before argv[i + 1] is
        // used.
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
            fprintf(stderr, "synctool: plot takes --from ROW and --to ROW, rows from 0 to %d, and --music MUSIC ('%s' is not one; "
                            "the rows a second come from the table's timing lines)\n",
                    MAX_PLOT_ROW, i + 1 < argc ? argv[i + 1] : argv[i]);
            return Synctool_Usage();
        }
    }
    std::vector<TrackText> table;
    SyncTiming timing;
    if (!Synctool_ReadTable(argv[2], &table, &timing)) return EXIT_BAD_INPUT;
    PlotMusic music;
    if (musicPath != nullptr) {
        if (readMusic == nullptr) {
            fprintf(stderr, "synctool: this program cannot read music; synctool-music plots with --music\n");
            return EXIT_USAGE;
        }
        // The reader needs the table's row rate to line the waveform up with the rows, so the
        // table must be read first.
        if (!readMusic(musicPath, timing.RowsPerSecond(), &music)) return EXIT_BAD_INPUT;
    }
    if (toRow < 0) {
        // A bar past the last key or the music's end, within the limit --to has (the arithmetic in 64
        // bits: a key can sit at INT_MAX).
        int64_t end = static_cast<int64_t>(TrackPlot_LastRow(table)) + timing.RowsPerBar();
        // Bins divided by bins per row give the music's length in rows: 1000 bins at 4 a row end
        // at row 250.
        int64_t musicEnd = static_cast<int64_t>(ceil(music.envelope.size() / music.binsPerRow));
        if (musicEnd > end) end = musicEnd;
        // Limited while still in 64 bits, because a key at INT_MAX plus a bar would not fit an
        // int.
        toRow = static_cast<int>(end < MAX_PLOT_ROW ? end : MAX_PLOT_ROW);
        if (end > MAX_PLOT_ROW)
            fprintf(stderr, "synctool: the table's keys go on past row %d; plotting up to it (use --from and --to for "
                            "a later stretch)\n", MAX_PLOT_ROW);
    }
    // Tested once the default end is known, since --from alone can lie past it: --from 500 with an
    // end worked out as 116 stops here. Equal rows are refused as well.
    if (toRow <= fromRow) {
        fprintf(stderr, "synctool: nothing to plot: --to (%d) must lie after --from (%d)\n", toRow, fromRow);
        return Synctool_Usage();
    }
    std::string error;
    if (!TrackPlot_Write(argv[3], table, timing, fromRow, toRow, musicPath != nullptr ? &music : nullptr, &error)) {
        fprintf(stderr, "synctool: %s\n", error.c_str());
        return EXIT_BAD_INPUT;
    }
    return EXIT_OK;
}
