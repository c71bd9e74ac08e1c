// Run modes: the command line of a show, and the mode it picks.
#include "vrel/vrel-run.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "run-modes.h"

// Turns the command line into one RunOptions and hands it to the author mode, the capture mode or
// plain play. Two passes read the arguments: the first finds the option that picks the mode and
// marks what it used up, the second looks up the rest in a rule table and holds each against that
// mode, so their order is free. Parsers answer false for a bad value, a refusal prints one line to
// standard error, and the public function then adds the usage text and returns 2.
static const char* const USAGE_TEXT =
    "usage: %s [--window] | --author [TABLE] [--row R] [--paused] [--loop FROM:TO] [--out DIR]\n"
    "       | --capture FILE.mp4 | --png DIR [--table TABLE] [--size WxH] [--fps N] [--from ROW] [--to ROW] | --help\n"
    "  (no options)      play the show full screen; --window plays it in a window\n"
    "  --author [TABLE]  play it in a window with its tracks from the table TABLE (default: the one the build\n"
    "                    compiled in), reloaded whenever the table is saved\n"
    "    --row R         start at row R           --paused        start paused\n"
    "    --loop FROM:TO  loop the rows FROM to TO --out DIR       where \"2\" writes track files and\n"
    "                                                             sync_tracks.h/.cpp (default author-out)\n"
    "    keys: Space pause, Left/Right a beat (Shift: a row, Ctrl: the selected track's previous/next key),\n"
    "          Up/Down a bar (the table's), PageUp/PageDown the previous/next scene, Home row 0, g go to a row,\n"
    "          [ ] loop start and end, L loop on/off, Tab overlay full/1 line/off, 2 or Ctrl+S write out (in\n"
    "          the grid, where digits type values: Ctrl+S), Escape twice quit;\n"
    "          a click or drag on the timeline's ruler (its foot) seeks\n"
    "    editing the selected track at the current row (saved to the table at once): Ctrl+Up/Down or a click\n"
    "          on its overlay line selects, / narrows the list to names with the typed part, n adds a new\n"
    "          track to the table, Enter types a value and Enter sets it (Escape cancels), i and Shift+i cycle\n"
    "          the key's type, Delete removes it, drag a key on the timeline to move it in time (Shift+drag:\n"
    "          its value); a click selects a key, Shift+click more, a box on the timeline the keys in it, and\n"
    "          Delete, i and a drag act on them all; Ctrl+C copies them (none selected: the loop's rows) and\n"
    "          Ctrl+V pastes its first row at the current row; Ctrl+Z undo, Ctrl+Y redo; T the timeline,\n"
    "          - and = zoom it; refusals and failures show on the line over the timeline\n"
    "    F2 the grid: a column a track, a line a row, the cursor (a cell) at the current row: Left/Right a\n"
    "          track, Up/Down a row (Ctrl: a beat), PageUp/PageDown a bar, g go to a row, the wheel scrolls;\n"
    "          digits type a value into the cell (Enter for a negative one) and Enter sets it and moves the\n"
    "          cursor on (* and a number: by that many rows), Delete removes the key, i cycles its type,\n"
    "          + and - nudge it (Shift: a tenth; s and a number sets the step); Ctrl+Insert/Ctrl+Delete\n"
    "          insert/remove the row in every track (with a block: its rows in its tracks); Shift+arrows or\n"
    "          a drag select a block, Ctrl+C/Ctrl+X copy/cut it, Ctrl+V pastes at the cursor, Escape drops it\n"
    "  --capture FILE    render the show frame by frame into an H.264 video with its music as AAC\n"
    "  --png DIR         the same as DIR/000000.png ... and DIR/soundtrack.wav\n"
    "    --table TABLE   the tracks and timing of the table TABLE, as --author plays them (default: the\n"
    "                    tracks the program was built with)\n"
    "    --size WxH      frame size (default 1920x1080; the show is letterboxed into it)\n"
    "    --fps N         frames per second (default 60)\n"
    "    --from ROW      first row (default 0)\n"
    "    --to ROW        row to stop before (default: where the show ends itself)\n"
    "  --help            this text\n";

// Exclusive limit: the highest whole row is 9999999, the figure the rule texts give. It lies well
// inside int, so _Run_ParseLoop can cast a parsed row without overflow.
static const int MAX_ROW = 10000000;

// ---------------------------------------------------------------------------------------------
// Option values

static bool _Run_ParseRow(const char* text, double* row)
{
    // strtod leaves end at the first character it did not use: at text itself when there is no
    // number, at the x in "12x". Both are refused below.
    char* end = nullptr;
    *row = strtod(text, &end);
    // strtod also reads "inf" and "nan", hence the finite test. *row is already overwritten when
    // this answers false, so a caller must not use it then.
    return end != text && *end == '\0' && std::isfinite(*row) && *row >= 0.0 && *row < MAX_ROW;
}

// Both limits are inclusive, and *value changes only on success.
static bool _Run_ParseInt(const char* text, int low, int high, int* value)
{
    char* end = nullptr;
    long parsed = strtol(text, &end, 10);
    // A number too large for long comes back from strtol as the largest or smallest long, which
    // the range test refuses like any other value outside the limits.
    if (end == text || *end != '\0' || parsed < low || parsed > high) return false;
    *value = static_cast<int>(parsed);
    return true;
}

static bool _Run_ParseSize(const char* text, int* width, int* height)
{
    std::string size = text;
    // "1920x1080" splits at index 4 into "1920" and "1080". A missing half leaves an empty string,
    // in which strtol finds no number, and a second x stays in the height and fails there.
    size_t x = size.find('x');
    return x != std::string::npos && _Run_ParseInt(size.substr(0, x).c_str(), 1, 8192, width) &&
           _Run_ParseInt(size.substr(x + 1).c_str(), 1, 8192, height);
}

static bool _Run_ParseLoop(const char* text, int* from, int* to)
{
    // Parsed into locals first, so from and to stay untouched unless both halves are good rows and
    // the second is the higher: "64:128" passes, "64:64" and "64:" do not.
    double first, last;
    std::string loop = text;
    size_t colon = loop.find(':');
    if (colon == std::string::npos || !_Run_ParseRow(loop.substr(0, colon).c_str(), &first) ||
        !_Run_ParseRow(loop.substr(colon + 1).c_str(), &last) || last <= first)
        return false;
    *from = static_cast<int>(first);
    *to = static_cast<int>(last);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The options: one row each, with the mode it belongs to and what its value may be

typedef bool (*ValueParser)(const char* value, RunOptions* options);

// A null allowed text is what makes an option a plain flag: the parser then gets a null value and
// its result is ignored. Otherwise the same text serves as the hint in both value refusals.
struct OptionRule {
    const char* name;
    RunOptions::Mode mode;   // the mode it belongs to (Play: any)
    const char* allowed;     // what the value may be; null for an option without one
    ValueParser parse;
};

// Each parser stores into the options and answers whether the value was good, in one expression.
// The options that pick the mode have no row here, since _Run_ParseMode has marked them as taken
// before this table is searched.
static const OptionRule OPTION_RULES[] = {
    {"--window", RunOptions::Play, nullptr, [](const char*, RunOptions* o) { return o->window = true; }},
    {"--paused", RunOptions::Author, nullptr, [](const char*, RunOptions* o) { return o->paused = true; }},
    {"--row", RunOptions::Author, "a row from 0 to 9999999", [](const char* v, RunOptions* o) { return _Run_ParseRow(v, &o->row); }},
    {"--loop", RunOptions::Author, "FROM:TO, two rows from 0 to 9999999 with FROM below TO",
     [](const char* v, RunOptions* o) { return o->loop = _Run_ParseLoop(v, &o->loopFrom, &o->loopTo); }},
    {"--out", RunOptions::Author, "a folder name", [](const char* v, RunOptions* o) { return !(o->out = v).empty(); }},
    {"--table", RunOptions::Capture, "a track table file", [](const char* v, RunOptions* o) { return !(o->table = v).empty(); }},
    {"--fps", RunOptions::Capture, "a whole number of frames per second from 1 to 1000",
     [](const char* v, RunOptions* o) { return _Run_ParseInt(v, 1, 1000, &o->fps); }},
    {"--size", RunOptions::Capture, "WIDTHxHEIGHT, each from 1 to 8192, such as 1920x1080",
     [](const char* v, RunOptions* o) { return _Run_ParseSize(v, &o->width, &o->height); }},
    {"--from", RunOptions::Capture, "a row from 0 to 9999999", [](const char* v, RunOptions* o) { return _Run_ParseRow(v, &o->fromRow); }},
    {"--to", RunOptions::Capture, "a row from 0 to 9999999", [](const char* v, RunOptions* o) { return _Run_ParseRow(v, &o->toRow); }},
};

// Matches the whole name, so "--fps=30" finds no rule; the caller turns null into a refusal.
static const OptionRule* _Run_FindRule(const char* name)
{
    for (const OptionRule& rule : OPTION_RULES)
        if (strcmp(name, rule.name) == 0) return &rule;
    return nullptr;
}

// Answers false in every case, so that a parser can report and fail in one return statement. The
// format may use up to three %s; printf ignores the arguments it does not name.
static bool _Run_Refuse(const char* program, const char* format, const char* a, const char* b = "", const char* c = "")
{
    fprintf(stderr, "%s: ", program);
    fprintf(stderr, format, a, b, c);
    fputc('\n', stderr);
    return false;
}

// Picks the mode from --author [TABLE], --capture FILE or --png DIR, wherever it stands, marking the
// arguments it takes; the other options are then checked against the mode.
static bool _Run_ParseMode(int argc, char** argv, RunOptions* options, std::vector<bool>* taken)
{
    bool modeSeen = false;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option != "--author" && option != "--capture" && option != "--png") continue;
        // Also refuses the same mode option given twice.
        if (modeSeen) return _Run_Refuse(argv[0], "%s: only one of --author, --capture and --png at a time", argv[i]);
        modeSeen = true;
        (*taken)[i] = true;
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (option == "--author") {
            options->mode = RunOptions::Author;
            // The table is optional: in "--author --row 8" the dash shows that no table was given,
            // and --row is left for the second pass.
            if (value != nullptr && value[0] != '-') {
                options->table = value;
                (*taken)[++i] = true;
            }
            continue;
        }
        // Here the value is required, so "--capture --fps 30" is refused rather than writing to a
        // file named --fps.
        if (value == nullptr || value[0] == '\0' || value[0] == '-')
            return _Run_Refuse(argv[0], "%s needs a value: %s", argv[i], option == "--png" ? "a folder name" : "a file name");
        options->mode = RunOptions::Capture;
        (option == "--png" ? options->pngFolder : options->video) = value;
        (*taken)[++i] = true;
    }
    return true;
}

// What the capture options say together: a range that holds rows, a size H.264 can take.
static bool _Run_CheckCapture(const char* program, const RunOptions& options)
{
    // A negative toRow means no end was given, as --to itself accepts no negative row. Equal rows
    // are refused too, because the end row is not rendered: from 100 to 100 holds nothing.
    if (options.toRow >= 0.0 && options.toRow <= options.fromRow) {
        char to[32], from[32];
        snprintf(to, sizeof(to), "%g", options.toRow);
        snprintf(from, sizeof(from), "%g", options.fromRow);
        return _Run_Refuse(program, "--to (%s) must lie after --from (%s)", to, from);
    }
    // H.264 in yuv420p halves both sizes for colour: ffmpeg would refuse odd ones, after the start.
    if (!options.video.empty() && (options.width % 2 != 0 || options.height % 2 != 0)) {
        std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
        // Adding the remainder rounds an odd size up and leaves an even one alone: 1279x720
        // suggests 1280x720. The largest odd size, 8191, becomes 8192, which --size still accepts.
        std::string even = std::to_string(options.width + options.width % 2) + "x" + std::to_string(options.height + options.height % 2);
        return _Run_Refuse(program, "a video needs an even width and height (H.264), not %s; use --size %s, or --png DIR "
                                    "for frames of any size", size.c_str(), even.c_str());
    }
    return true;
}

static bool _Run_ParseOptions(int argc, char** argv, RunOptions* options)
{
    std::vector<bool> taken(static_cast<size_t>(argc), false);
    // Must run first: the mode test below needs the final mode, even when --author or --capture
    // stands last.
    if (!_Run_ParseMode(argc, argv, options, &taken)) return false;
    for (int i = 1; i < argc; ++i) {
        if (taken[i]) continue;
        const OptionRule* rule = _Run_FindRule(argv[i]);
        if (rule == nullptr)
            return _Run_Refuse(argv[0], argv[i][0] == '-' ? "unknown option '%s'" : "unexpected argument '%s'", argv[i]);
        // "--fps 30" with --author stops here; --window, whose rule says Play, passes in every
        // mode.
        if (rule->mode != RunOptions::Play && rule->mode != options->mode)
            return _Run_Refuse(argv[0], "%s belongs to %s", argv[i], rule->mode == RunOptions::Author ? "--author" : "--capture and --png");
        if (rule->allowed == nullptr) {
            rule->parse(nullptr, options);
            continue;
        }
        if (i + 1 >= argc) return _Run_Refuse(argv[0], "%s needs a value: %s", argv[i], rule->allowed);
        // The next argument is taken as the value even if it starts with a dash, so "--row
        // --paused" is reported as a bad value for --row.
        if (!rule->parse(argv[i + 1], options))
            return _Run_Refuse(argv[0], "bad value '%s' for %s: give %s", argv[i + 1], argv[i], rule->allowed);
        // Steps over the value, which would otherwise be looked up as an option itself.
        ++i;
    }
    // Checked only after the loop, since --from, --to and --size may come in any order.
    return options->mode != RunOptions::Capture || _Run_CheckCapture(argv[0], *options);
}

// ---------------------------------------------------------------------------------------------
// Public functions

int vrel_RunShow(int argc, char** argv, const char* platformName, vrx::ScreenAspect aspect, vrel_Callback init,
                 vrel_Callback update, vrel_Callback draw, u32 flags)
{
    // argc may be 0, and then argv[0] is no usable name.
    const char* program = argc > 0 ? argv[0] : "show";
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            // USAGE_TEXT is itself the format, with one %s for the program's name; a literal
            // percent sign added to it must be doubled.
            printf(USAGE_TEXT, program);
            return 0;
        }
    }
    RunOptions options;
    if (!_Run_ParseOptions(argc, argv, &options)) {
        fprintf(stderr, USAGE_TEXT, program);
        return 2;
    }
    // Cleared before flags is copied into show, so that all three ways of running see the change.
    if (options.window) flags &= ~static_cast<u32>(FlagFullScreen);
    ShowCallbacks show = {platformName, aspect, init, update, draw, flags};
    if (options.mode == RunOptions::Author) return AuthorMode_Run(options, show);
    if (options.mode == RunOptions::Capture) return CaptureMode_Run(options, show);
    vrel_InitSystem(platformName, aspect, init, update, draw, flags);
    return 0;
}
