// Save-to-screen and edit-to-screen latency of the author mode (vantore --author): the table is written, and frames are drawn on the
// runtime's 16 ms ticks (each tick asks the watcher for saves, as the tool's update does) until a
// pixel shows the change. Beside it, the cost of one frame of the show. Run under a display.
#include <GL/freeglut.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "author-session.h"
#include "timeline.h"
#include "track-editor.h"
#include "bench-common.h"
#include "demo.h"
#include "sync/vrel-syncplayer.h"
#include "vrel/vrel-log.h"

static const int SAVES = 41;
static const double TICK_SECONDS = 0.016;

static std::string Read(const char* path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The table with clear_i at row 271 set to a value (at row 300 it sets the background's brightness).
static std::string WithBrightness(std::string table, const char* value)
{
    const std::string key = "      271  0.2          ramp";
    table.replace(table.find(key), key.size(), std::string("      271  ") + value + "          ramp");
    return table;
}

static unsigned char CornerRed()
{
    unsigned char rgba[4];
    glFinish();
    glReadPixels(600, 20, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return rgba[0];
}

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(640, 480);
    glutCreateWindow("bench-author");
    Log_SetLevel(0);
    static Demo demo;
    demo.Init();
    SyncPlayer_Pause(true);
    SyncPlayer_SetRow(300);

    std::string original = Read(VREL_SOURCE_DIR "/demo/choreography.tracks");
    char folder[] = "/tmp/bench-author-XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    std::string table = std::string(folder) + "/show.tracks";
    std::ofstream(table) << original;
    AuthorSession session;
    AuthorSession_Open(&session, table);
    session.overlay = OverlayHidden;

    std::vector<double> latencies, frames;
    srand(7);
    for (int save = 0; save < SAVES; ++save) {
        demo.Draw();
        unsigned char before = CornerRed();
        usleep(static_cast<useconds_t>(rand() % 16000)); // saves land anywhere within a tick
        double saved = Now();
        std::ofstream(table) << WithBrightness(original, save % 2 ? "0.3" : "0.9");
        for (double tick = saved; Now() - saved < 1.0;) {
            tick += TICK_SECONDS - fmod(Now() - saved, TICK_SECONDS);
            while (Now() < tick) usleep(200);
            if (AuthorSession_TableChanged(&session)) AuthorSession_Reload(&session);
            double start = Now();
            demo.Draw();
            glutSwapBuffers();
            unsigned char now = CornerRed();
            frames.push_back(Now() - start);
            if (now != before) {
                latencies.push_back(Now() - saved);
                break;
            }
        }
    }
    printf("author mode save to screen over %zu saves: median %.1f ms, worst %.1f ms (goals: 50 and 100 ms)\n",
           latencies.size(), Median(latencies) * 1e3, Worst(latencies) * 1e3);
    printf("  one frame of the show (draw, swap, read back): median %.1f ms, worst %.1f ms\n", Median(frames) * 1e3,
           Worst(frames) * 1e3);

    // Edit to screen: a value typed for clear_i at row 300 (the key press lands anywhere within a
    // tick; the edit saves the table and applies it at once), then frames on the runtime's ticks until
    // the background shows it.
    TrackEditor editor;
    editor.selected = "clear_i";
    std::vector<double> edits;
    for (int edit = 0; edit < SAVES; ++edit) {
        demo.Draw();
        unsigned char before = CornerRed();
        usleep(static_cast<useconds_t>(rand() % 16000));
        double pressed = Now();
        TrackEditor_SetValue(&editor, &session, 300, edit % 2 ? "0.3" : "0.9");
        for (double tick = pressed; Now() - pressed < 1.0;) {
            tick += TICK_SECONDS - fmod(Now() - pressed, TICK_SECONDS);
            while (Now() < tick) usleep(200);
            demo.Draw();
            glutSwapBuffers();
            if (CornerRed() != before) {
                edits.push_back(Now() - pressed);
                break;
            }
        }
    }
    printf("author mode edit to screen over %zu edits: median %.1f ms, worst %.1f ms (goal: median under 50 ms)\n",
           edits.size(), Median(edits) * 1e3, Worst(edits) * 1e3);

    // The soundtrack saved while authoring: loaded again in place, the row kept, the waveform redrawn.
    Music* music = _SyncPlayer_GetSingleton()->music;
    Timeline timeline;
    bool reloaded = true;
    std::vector<double> reloads = TimeRuns(5, [&] {
        reloaded = Music_Reload(music) && reloaded;
        SyncPlayer_SetRow(300);
        Timeline_LoadMusic(&timeline, music->path, 8.0);
    });
    printf("author mode soundtrack reload (%.0f s of music, with its waveform): median %.0f ms, worst %.0f ms (goal: under 500 ms)\n",
           Music_GetLengthSeconds(music), Median(reloads) * 1e3, Worst(reloads) * 1e3);
    Shell("rm -rf " + std::string(folder));
    return latencies.size() == SAVES && edits.size() == SAVES && reloaded ? 0 : 1;
}
