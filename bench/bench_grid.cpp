// The author mode's grid on big tables at 1280 x 1024: what the grid adds to a frame, how soon a key
// typed into it is on screen (the press lands anywhere within the runtime's 16 ms tick, the edit saves
// and applies at once, the next tick draws), and how long edits take on a table of 300,000 keys.
// Run under a display.
#include <GL/freeglut.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "author-session.h"
#include "bench-common.h"
#include "bench-window.h"
#include "track-editor.h"
#include "track-grid.h"
#include "vrel/vrel-opengl.h"

static const int WIDTH = 1280, HEIGHT = 1024, TRACKS = 300, FRAMES = 100, EDITS = 41;
static const double TICK_SECONDS = 0.016;
static const int CURRENT_ROW = 1000;

// A table of TRACKS tracks with keysPerTrack keys each, a row apart by 4, of every type.
static std::string MakeTable(int keysPerTrack)
{
    std::string text = "tempo 120\n";
    char line[64];
    for (int track = 0; track < TRACKS; ++track) {
        snprintf(line, sizeof(line), "\nlayer%03d:amount\n", track);
        text += line;
        for (int key = 0; key < keysPerTrack; ++key) {
            static const char* const types[] = {"step", "linear", "smooth", "ramp"};
            snprintf(line, sizeof(line), "%9d  %-12g %s\n", key * 4, (key * 37 + track) % 100 / 10.0, types[(key + track) % 4]);
            text += line;
        }
    }
    return text;
}

static void DrawFrame(TrackGrid* grid, const AuthorSession& session, const std::string& selected, bool withGrid)
{
    vrel_glClear(GL_COLOR_BUFFER_BIT);
    vrel_InitOrthoProjection();
    if (withGrid) TrackGrid_Draw(grid, session, selected, CURRENT_ROW, session.timing, true, nullptr);
    Draw_EndFrame();
    glutSwapBuffers();
    glFinish();
}

struct Table {
    std::string path;
    AuthorSession session;
    TrackEditor editor;
};

static bool OpenTable(Table* table, const std::string& folder, int keysPerTrack)
{
    table->path = folder + "/keys-" + std::to_string(keysPerTrack) + ".tracks";
    std::ofstream(table->path) << MakeTable(keysPerTrack);
    table->editor.selected = "layer150:amount";
    return AuthorSession_Open(&table->session, table->path);
}

// What the grid adds to a frame: frames with it against frames without, each finished.
static void GridFrames(Table* table)
{
    TrackGrid grid;
    std::vector<double> without, with;
    int calls = 0;
    for (int frame = 0; frame < FRAMES; ++frame) {
        without.push_back(TimeRuns(1, [&] { DrawFrame(&grid, table->session, table->editor.selected, false); })[0]);
        with.push_back(TimeRuns(1, [&] { DrawFrame(&grid, table->session, table->editor.selected, true); })[0]);
        calls = Draw_CallsLastFrame();
    }
    printf("grid on %d tracks: a frame with it %.2f ms (%d draw calls), without %.2f ms: the grid's own drawing %.2f ms (median of %d; "
           "goal under 2 ms)\n",
           TRACKS, Median(with) * 1e3, calls, Median(without) * 1e3, (Median(with) - Median(without)) * 1e3, FRAMES);
}

static void TypedToScreen(Table* table)
{
    TrackGrid grid;
    std::vector<double> latencies;
    for (int edit = 0; edit < EDITS; ++edit) {
        usleep(static_cast<useconds_t>(rand() % 16000));
        double pressed = Now();
        TrackEditor_SetValue(&table->editor, &table->session, CURRENT_ROW, edit % 2 ? "0.3" : "0.9");
        double nextTick = pressed + TICK_SECONDS - fmod(pressed, TICK_SECONDS);
        while (Now() < nextTick) usleep(200);
        DrawFrame(&grid, table->session, table->editor.selected, true);
        latencies.push_back(Now() - pressed);
    }
    printf("a key typed into the grid, on screen: median %.1f ms, worst %.1f ms (goal: median under 50 ms)\n", Median(latencies) * 1e3,
           Worst(latencies) * 1e3);
}

static void Edits(Table* table, int keys)
{
    TrackEditor* editor = &table->editor;
    AuthorSession* session = &table->session;
    int value = 0;
    std::vector<double> set = TimeRuns(5, [&] { TrackEditor_SetValue(editor, session, 8, std::to_string(++value)); });
    std::vector<double> inserted = TimeRuns(3, [&] {
        TrackEditor_ShiftRows(editor, session, {0, TRACKS, CURRENT_ROW, 1}, true);
    });
    std::vector<double> undone = TimeRuns(3, [&] { TrackEditor_Undo(editor, session); });
    printf("%d keys: a key set %.0f ms, a row inserted in every track %.0f ms, its undo %.0f ms (medians; goal: an edit within 500 ms)\n",
           keys, Median(set) * 1e3, Median(inserted) * 1e3, Median(undone) * 1e3);
}

int main()
{
    if (!OpenBenchWindow(WIDTH, HEIGHT, "bench_grid")) return 1;
    glViewport(0, 0, WIDTH, HEIGHT);
    char folder[] = "/tmp/bench-grid-XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    srand(7);
    Table small, large;
    bool opened = OpenTable(&small, folder, 34) && OpenTable(&large, folder, 1000);
    if (opened) {
        GridFrames(&small);
        TypedToScreen(&small);
        Edits(&small, TRACKS * 34);
        Edits(&large, TRACKS * 1000);
    }
    Shell("rm -rf " + std::string(folder));
    return opened ? 0 : 1;
}
