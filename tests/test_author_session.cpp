// The editor's write-back with a second writer on the same table: a text editor saving by rename
// and in place, a broken save, an undo in the text editor, the table reached through a symbolic link
// or with a second hard link. Every save of both writers ends up in the file; nothing the text editor
// wrote is lost or changed where the editor did not edit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <fstream>
#include <limits>
#include <set>
#include <string>

#include "modes/author-session.h"
#include "modes/file-watch.h"
#include "vrel/vrel-file.h"
#include "vrel/vrel-run.h"
#include "modes/track-editor.h"
#include "process.h"

static const char* const TABLE =
    "# a comment the editor must keep\n"
    "flash\n"
    "        0  0            step\n"
    "       16  1            ramp\n"
    "\n"
    "# the glow's own comment\n"
    "glow\n"
    "        0  0.5          linear\n";

enum TableKind { PlainTable, SymlinkedTable, HardLinkedTable };

// The author's text editor: it writes the file it was opened on, by rename or in place.
struct TextEditor {
    std::string path;
    bool byRename = true;
    void Save(const std::string& text) const
    {
        if (!byRename) {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
            return;
        }
        std::ofstream(path + ".swp", std::ios::binary) << text;
        ASSERT_EQ(rename((path + ".swp").c_str(), path.c_str()), 0);
    }
    std::string Text() const { return ReadFile(path); }
    void Replace(const std::string& from, const std::string& to) const
    {
        std::string text = Text();
        size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << " in\n" << text;
        Save(text.replace(at, from.size(), to));
    }
};

class TwoWriters : public ::testing::TestWithParam<TableKind> {
protected:
    void SetUp() override
    {
        folder = MakeTempDir();
        ASSERT_TRUE(RunShell("mkdir -p '" + folder + "/real'"));
        std::string file = folder + "/real/show.tracks";
        std::ofstream(file) << TABLE;
        table = file;
        outside.path = file;
        if (GetParam() == SymlinkedTable) {
            table = folder + "/show.tracks";
            ASSERT_EQ(symlink("real/show.tracks", table.c_str()), 0);
        }
        if (GetParam() == HardLinkedTable) {
            outside.path = folder + "/other-name.tracks";
            outside.byRename = false; // a rename would part the names itself
            ASSERT_EQ(link(file.c_str(), outside.path.c_str()), 0);
        }
        ASSERT_TRUE(AuthorSession_Open(&session, table)) << session.error;
    }
    void TearDown() override { RunShell("rm -rf '" + folder + "'"); }

    // What author mode does every frame: a save the watch reports is reloaded.
    void Poll()
    {
        if (AuthorSession_TableChanged(&session)) AuthorSession_Reload(&session);
    }
    EditResult Set(const char* track, int row, const char* value)
    {
        editor.selected = track;
        return TrackEditor_SetValue(&editor, &session, row, value);
    }
    std::string Key(const char* track, int row)
    {
        const TrackText* text = AuthorSession_FindTrack(session, track);
        if (text == nullptr) return "no track";
        for (const track_key& key : text->keys)
            if (key.row == row) return sync_value_text(key.value) + " " + TrackTable_TypeName(key.type);
        return "none";
    }

    std::string folder, table;
    TextEditor outside;
    AuthorSession session;
    TrackEditor editor;
};

TEST_P(TwoWriters, EverySaveOfBothWritersIsKept)
{
    // The editor's save reaches every name of the file; its own save reloads as no news.
    ASSERT_TRUE(Set("flash", 8, "0.25").done);
    EXPECT_NE(outside.Text().find("        8  0.25         step\n"), std::string::npos) << outside.Text();
    Poll();
    EXPECT_EQ(session.error, "");

    // A save by the text editor is reloaded, and the next edit goes over it.
    outside.Replace("0  0.5          linear", "0  0.75         linear");
    Poll();
    EXPECT_EQ(Key("glow", 0), "0.75 linear");
    editor.selected = "glow";
    ASSERT_TRUE(TrackEditor_CycleType(&editor, &session, 0, 1).done);
    EXPECT_NE(outside.Text().find("        0  0.75         smooth\n"), std::string::npos) << outside.Text();

    // A save the watch has not reported yet: the edit is refused and the save loaded; done again, it goes over it.
    outside.Replace("# a comment the editor must keep\n", "# a comment the editor must keep\n# and a second one\n");
    EditResult refused = Set("flash", 32, "2");
    EXPECT_FALSE(refused.done);
    EXPECT_NE(refused.said.find("saved from outside"), std::string::npos) << refused.said;
    ASSERT_TRUE(Set("flash", 32, "2").done);
    EXPECT_NE(outside.Text().find("# and a second one\n"), std::string::npos) << outside.Text();

    // A broken save stays byte for byte until the author mends it; no edit is saved over it.
    std::string broken = outside.Text() + "       40  sixty        step\n";
    outside.Save(broken);
    Poll();
    EXPECT_NE(session.error, "");
    EditResult overBroken = Set("flash", 48, "3");
    EXPECT_FALSE(overBroken.done);
    EXPECT_NE(overBroken.said.find("does not parse"), std::string::npos) << overBroken.said;
    EXPECT_FALSE(TrackEditor_Undo(&editor, &session).done);
    EXPECT_EQ(outside.Text(), broken);
    outside.Replace("40  sixty", "40  60   ");
    Poll();
    EXPECT_EQ(session.error, "");
    EXPECT_EQ(Key("glow", 40), "60 step");

    // The text editor goes back to a text the editor itself saved earlier: that is news, and it shows.
    std::string mended = outside.Text();
    ASSERT_TRUE(Set("glow", 8, "1").done);
    outside.Save(mended);
    Poll();
    EXPECT_EQ(Key("glow", 8), "none");

    // An undo takes back only its own keys, in the table as it is now: a later outside save to the
    // same track stays. Where the outside save changed the undone key itself, the undo is refused.
    ASSERT_TRUE(Set("flash", 56, "5").done);
    outside.Replace("16  1            ramp", "16  0.5          ramp");
    Poll();
    ASSERT_TRUE(TrackEditor_Undo(&editor, &session).done);
    EXPECT_EQ(Key("flash", 56), "none");
    EXPECT_EQ(Key("flash", 16), "0.5 ramp");
    ASSERT_TRUE(TrackEditor_Redo(&editor, &session).done);
    EXPECT_EQ(Key("flash", 56), "5 ramp");
    outside.Replace("56  5 ", "56  6 ");
    Poll();
    std::string before = outside.Text();
    EditResult undo = TrackEditor_Undo(&editor, &session);
    EXPECT_FALSE(undo.done);
    EXPECT_NE(undo.said.find("changed since"), std::string::npos) << undo.said;
    EXPECT_EQ(outside.Text(), before);

    // Every save of both is in the file, and the lines the editor did not edit are as written.
    std::string text = ReadFile(table);
    for (const char* line : {"# a comment the editor must keep\n# and a second one\n", "# the glow's own comment\nglow\n",
                             "        8  0.25         step\n", "       16  0.5          ramp\n", "       32  2 ",
                             "        0  0.75         smooth\n", "       40  60           step\n", "       56  6 "})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    if (GetParam() == HardLinkedTable) {
        EXPECT_EQ(ReadFile(outside.path), text) << "the two names stay one file";
    }
}

static std::string KindName(const ::testing::TestParamInfo<TableKind>& kind)
{
    static const char* const names[] = {"Plain", "Symlinked", "HardLinked"};
    return names[kind.param];
}
INSTANTIATE_TEST_SUITE_P(Tables, TwoWriters, ::testing::Values(PlainTable, SymlinkedTable, HardLinkedTable), KindName);

// A link pointed at another table is followed: the show plays the new one, and edits go to it.
TEST(SymlinkedTable, ALinkPointedElsewhereIsFollowed)
{
    std::string folder = MakeTempDir();
    std::ofstream(folder + "/a.tracks") << "glow\n        0  1            step\n";
    std::ofstream(folder + "/b.tracks") << "glow\n        0  2            step\n";
    std::string table = folder + "/show.tracks";
    ASSERT_EQ(symlink("a.tracks", table.c_str()), 0);
    AuthorSession session;
    ASSERT_TRUE(AuthorSession_Open(&session, table));
    ASSERT_TRUE(RunShell("ln -sfn b.tracks '" + table + "'"));
    EXPECT_TRUE(AuthorSession_TableChanged(&session));
    EXPECT_EQ(AuthorSession_Reload(&session), ReloadParsed);
    ASSERT_EQ(session.table.size(), 1u);
    EXPECT_EQ(session.table[0].keys[0].value, 2.0f);
    // A save to the new target is seen there.
    std::ofstream(folder + "/b.tracks") << "glow\n        0  3            step\n";
    EXPECT_TRUE(AuthorSession_TableChanged(&session));
    EXPECT_EQ(AuthorSession_Reload(&session), ReloadParsed);
    EXPECT_EQ(session.table[0].keys[0].value, 3.0f);
    RunShell("rm -rf '" + folder + "'");
}

// Values and rows an edit cannot store are refused with the reason, never stored as something else;
// a drag moves in time and keeps the value, a Shift drag changes the value within what the table
// reads back, rows stay at 0 or after, and a click that moves nothing is no edit.
TEST(EditorLimits, ValuesRowsAndClicks)
{
    std::string folder = MakeTempDir();
    std::string table = folder + "/show.tracks";
    std::ofstream(table) << "glow\n        2  10           linear\n        9  3e+38        step\n";
    AuthorSession session;
    ASSERT_TRUE(AuthorSession_Open(&session, table));
    TrackEditor editor;
    editor.selected = "glow";
    for (const char* typed : {"1e39", "-1e39", "1e-50"}) {
        EditResult result = TrackEditor_SetValue(&editor, &session, 4, typed);
        EXPECT_FALSE(result.done) << typed;
        EXPECT_NE(result.said.find("out of range"), std::string::npos) << result.said;
    }
    std::string before = ReadFile(table);

    // A click: pressed and let go where it was.
    ASSERT_TRUE(TrackEditor_DragStart(&editor, &session, 0, false));
    TrackEditor_DragTo(&editor, &session, 2, 0.0f);
    EditResult click = TrackEditor_DragEnd(&editor, &session);
    EXPECT_EQ(click.said, "1 key of glow selected");
    EXPECT_EQ(ReadFile(table), before);
    EXPECT_TRUE(editor.done.empty()) << "no undo step";

    // In time, to a row before 0: it stops at 0 with its value.
    ASSERT_TRUE(TrackEditor_DragStart(&editor, &session, 0, false));
    TrackEditor_DragTo(&editor, &session, -7, 55.0f);
    ASSERT_TRUE(TrackEditor_DragEnd(&editor, &session).done);
    EXPECT_NE(ReadFile(table).find("        0  10           linear\n"), std::string::npos) << ReadFile(table);

    // In value, far up: finite, and the table still reads.
    ASSERT_TRUE(TrackEditor_DragStart(&editor, &session, 1, true));
    TrackEditor_DragTo(&editor, &session, 9, std::numeric_limits<float>::infinity());
    TrackEditor_DragTo(&editor, &session, 9, 3.4e38f);
    ASSERT_TRUE(TrackEditor_DragEnd(&editor, &session).done);
    std::vector<TrackText> reread;
    std::string error;
    EXPECT_TRUE(TrackTable_Read(table.c_str(), &reread, &error)) << error;
    ASSERT_EQ(AuthorSession_FindTrack(session, "glow")->keys.size(), 2u);
    float value = AuthorSession_FindTrack(session, "glow")->keys[1].value;
    EXPECT_TRUE(std::isfinite(value));
    EXPECT_LE(value, 1e30f);
    RunShell("rm -rf '" + folder + "'");
}

// The overlay lists the table's tracks in the table's order, narrowed by part of a name, and the
// selection walks that list; a new track typed in the editor goes to the end of the table (with the
// table's line ends) and takes keys as any other; names the table would refuse are refused with why.
TEST(EditorTracks, TheListFollowsTheTableAndNewTracksJoinIt)
{
    std::string folder = MakeTempDir(), table = folder + "/show.tracks";
    std::ofstream(table) << "zeta\n        0  1            step\nalpha\n        0  2            step\nalphabet\n";
    AuthorSession session;
    ASSERT_TRUE(AuthorSession_Open(&session, table)) << session.error;
    EXPECT_EQ(AuthorSession_ListedTracks(session), (std::vector<std::string>{"zeta", "alpha", "alphabet"}));
    TrackEditor editor;
    editor.selected = "zeta";
    session.filter = "alpha";
    EXPECT_EQ(AuthorSession_ListedTracks(session), (std::vector<std::string>{"alpha", "alphabet"}));
    const char* walk[] = {"alpha", "alphabet", "alpha"}; // from a track the list does not show: its first
    for (const char* expected : walk) {
        TrackEditor_SelectNext(&editor, session, 1);
        EXPECT_EQ(editor.selected, expected);
    }
    session.filter.clear();
    TrackEditor_SelectNext(&editor, session, -1);
    EXPECT_EQ(editor.selected, "zeta");

    std::string before = ReadFile(table);
    for (const char* refused : {"alpha", "9lives", "", "sync_timing", "new", "alpha_keys"}) {
        EditResult result = TrackEditor_NewTrack(&editor, &session, refused);
        EXPECT_FALSE(result.done) << refused;
        EXPECT_FALSE(result.said.empty());
    }
    // A name the table has is said to be there, at its own line; one that clashes once ':' is '_' says so.
    EXPECT_NE(TrackEditor_NewTrack(&editor, &session, "alpha").said.find(table + ":3: the table has a track alpha already"),
              std::string::npos);
    EXPECT_NE(TrackEditor_NewTrack(&editor, &session, "alpha_keys").said.find("clashes with the track at line 3"), std::string::npos);
    EXPECT_EQ(ReadFile(table), before) << "a refused name changes nothing";

    ASSERT_TRUE(TrackEditor_NewTrack(&editor, &session, "glow").done);
    EXPECT_EQ(editor.selected, "glow");
    ASSERT_TRUE(TrackEditor_SetValue(&editor, &session, 8, "3").done);
    EXPECT_EQ(ReadFile(table), before + "\nglow\n        8  3            step\n");
    EXPECT_EQ(AuthorSession_ListedTracks(session).back(), "glow");

    std::ofstream(table, std::ios::trunc) << "zeta\r\n        0  1            step"; // CRLF, no final line end
    ASSERT_EQ(AuthorSession_Reload(&session), ReloadParsed);
    ASSERT_TRUE(TrackEditor_NewTrack(&editor, &session, "glow").done);
    EXPECT_EQ(ReadFile(table), "zeta\r\n        0  1            step\r\n\r\nglow\r\n");
    RunShell("rm -rf '" + folder + "'");
}

// Every table track is a show track: one the build lacks is made at load and found by name with the
// table's keys (and without them once the table drops it). n on a show track the table lacks starts
// it from the keys the show plays, so its value does not jump.
TEST(EditorTracks, TableTracksAreLiveAndANewTrackKeepsTheShowsKeys)
{
    static track_key pulseKeys[] = {{0, 3.0f, KEY_STEP}, {8, 5.0f, KEY_LINEAR}, {16, 7.0f, KEY_STEP}};
    static sync_track pulseTrack = {"pulse", pulseKeys, 3};
    static sync_track* pulse = &pulseTrack;
    static const vrel_CompiledTrack compiled[] = {{"pulse", &pulse}};
    vrel_RegisterCompiledTracks(compiled, 1, "");
    std::string folder = MakeTempDir(), table = folder + "/show.tracks";
    std::ofstream(table) << "scene:glow\n        0  0.25         step\n";
    AuthorSession session;
    ASSERT_TRUE(AuthorSession_Open(&session, table)) << session.error;
    const vrel_CompiledTrack* glow = vrel_FindCompiledTrack("scene:glow");
    ASSERT_NE(glow, nullptr) << "a table track the build lacks is made";
    EXPECT_EQ(sync_get_val(*glow->track, 4), 0.25);
    EXPECT_EQ(AuthorSession_ListedTracks(session), (std::vector<std::string>{"scene:glow", "pulse"}));

    TrackEditor editor;
    ASSERT_TRUE(TrackEditor_NewTrack(&editor, &session, "pulse").done);
    EXPECT_EQ(ReadFile(table), "scene:glow\n        0  0.25         step\n\npulse\n        0  3            step\n"
                               "        8  5            linear\n       16  7            step\n");
    EXPECT_EQ(sync_get_val(pulse, 12), 6.0) << "the same keys, from the table now";
    EXPECT_EQ(session.builtIn.count("pulse"), 0u);

    std::ofstream(table, std::ios::trunc) << "pulse\n        0  1            step\n";
    ASSERT_EQ(AuthorSession_Reload(&session), ReloadParsed);
    EXPECT_EQ((*vrel_FindCompiledTrack("scene:glow")->track)->num_keys, 0) << "dropped from the table: no keys";
    EXPECT_EQ(AuthorSession_ListedTracks(session), (std::vector<std::string>{"pulse"}));
    RunShell("rm -rf '" + folder + "'");
}

// Each prompt takes what it asks for: a row digits, a value a number's characters, a name what a
// track name may hold.
TEST(EditorPrompts, EachTakesWhatItAsksFor)
{
    struct Case {
        PromptKind kind;
        const char* keys;
        const char* typed;
    } cases[] = {
        {PromptRow, "1a2.-3", "123"},
        {PromptValue, "-1.5e3x", "-1.5e3"},
        {PromptTrackName, "mist:cube_2 !", "mist:cube_2"},
        {PromptFilter, "cu.be", "cube"},
    };
    for (const Case& c : cases) {
        TrackEditor editor;
        TrackEditor_StartPrompt(&editor, c.kind, 0);
        for (const char* key = c.keys; *key; ++key) TrackEditor_Type(&editor, *key);
        EXPECT_EQ(editor.typed, c.typed) << c.keys;
        TrackEditor_Type(&editor, 8); // Backspace
        EXPECT_EQ(editor.typed, std::string(c.typed).substr(0, strlen(c.typed) - 1));
    }
}

// Several keys at once: clicks and Shift+clicks select, a copy pasted a bar later replaces what was
// there, a drag moves the selection as one and stops at the key before it, i and Delete act on all of
// them; each is one undo step.
TEST(EditorSelection, SelectedKeysCopyPasteMoveAndDeleteTogether)
{
    std::string folder = MakeTempDir(), table = folder + "/show.tracks";
    std::ofstream(table) << "flash\n        0  1            ramp\n        4  0.1          step\n        8  1            ramp\n"
                            "       12  0.1          step\n       20  0            step\n";
    AuthorSession session;
    ASSERT_TRUE(AuthorSession_Open(&session, table)) << session.error;
    TrackEditor editor;
    editor.selected = "flash";
    auto click = [&](int key, bool shift) {
        const track_key& at = AuthorSession_FindTrack(session, "flash")->keys[key];
        EXPECT_TRUE(TrackEditor_DragStart(&editor, &session, key, shift));
        TrackEditor_DragTo(&editor, &session, at.row, at.value);
        return TrackEditor_DragEnd(&editor, &session).said;
    };
    EXPECT_EQ(click(1, false), "1 key of flash selected");
    EXPECT_EQ(click(0, false), "1 key of flash selected");
    click(1, true);
    EXPECT_EQ(click(2, true), "3 keys of flash selected");
    EXPECT_EQ(editor.keyRows, (std::set<int>{0, 4, 8}));
    EXPECT_TRUE(editor.done.empty()) << "selecting is no edit";

    ASSERT_TRUE(TrackEditor_Copy(&editor, session, 0, 0).done);
    EditResult pasted = TrackEditor_Paste(&editor, &session, 16);
    ASSERT_TRUE(pasted.done) << pasted.said;
    EXPECT_EQ(ReadFile(table), "flash\n        0  1            ramp\n        4  0.1          step\n        8  1            ramp\n"
                               "       12  0.1          step\n       16  1            ramp\n       20  0.1          step\n"
                               "       24  1            ramp\n");
    EXPECT_EQ(editor.keyRows, (std::set<int>{16, 20, 24}));

    // Dragged by the key at 20: two rows on, then as far back as the key at 12 lets them.
    ASSERT_TRUE(TrackEditor_DragStart(&editor, &session, 5, false));
    TrackEditor_DragTo(&editor, &session, 22, 0.0f);
    EXPECT_EQ(AuthorSession_FindTrack(session, "flash")->keys[4].row, 18);
    TrackEditor_DragTo(&editor, &session, 0, 0.0f);
    EditResult moved = TrackEditor_DragEnd(&editor, &session);
    EXPECT_EQ(moved.said, "moved 3 keys of flash from row 20 to row 17, 0.1");
    EXPECT_EQ(editor.keyRows, (std::set<int>{13, 17, 21}));

    ASSERT_TRUE(TrackEditor_CycleType(&editor, &session, 0, 1).done);
    EXPECT_NE(ReadFile(table).find("       13  1            step\n       17  0.1          linear\n       21  1            step\n"),
              std::string::npos) << ReadFile(table);
    size_t steps = editor.done.size();
    ASSERT_TRUE(TrackEditor_DeleteKey(&editor, &session, 0).done);
    EXPECT_EQ(AuthorSession_FindTrack(session, "flash")->keys.size(), 4u);
    EXPECT_EQ(editor.done.size(), steps + 1) << "one undo step";
    ASSERT_TRUE(TrackEditor_Undo(&editor, &session).done);
    EXPECT_EQ(AuthorSession_FindTrack(session, "flash")->keys.size(), 7u);

    // With nothing selected, a copy takes the loop range.
    editor.keyRows.clear();
    EXPECT_FALSE(TrackEditor_Copy(&editor, session, 0, 0).done);
    EditResult range = TrackEditor_Copy(&editor, session, 0, 10);
    EXPECT_EQ(range.said, "copied 3 keys of flash");
    RunShell("rm -rf '" + folder + "'");
}

// A session on a table of its own in a fresh folder, with an editor on it.
struct EditorOnTable {
    explicit EditorOnTable(const std::string& text)
    {
        folder = MakeTempDir();
        table = folder + "/show.tracks";
        std::ofstream(table) << text;
        opened = AuthorSession_Open(&session, table);
    }
    ~EditorOnTable() { RunShell("rm -rf '" + folder + "'"); }
    void SaveFromOutside(const std::string& text) const
    {
        std::ofstream(table + ".swp") << text;
        rename((table + ".swp").c_str(), table.c_str());
    }
    void Drag(int key, std::initializer_list<int> rows, const std::function<void()>& meanwhile = [] {})
    {
        ASSERT_TRUE(TrackEditor_DragStart(&editor, &session, key, false));
        for (int row : rows) {
            TrackEditor_DragTo(&editor, &session, row, 0.0f);
            meanwhile();
        }
    }
    std::string folder, table;
    bool opened = false;
    AuthorSession session;
    TrackEditor editor;
};

// A drag saves over the track as it is at its release: a save from outside during it stays (and an
// undo takes back only the moved key), a change of track cancels it with its keys put back, and an
// outside save that adds a key does not drop it.
TEST(EditorDrags, TakeTheTrackAsItIsAtTheirRelease)
{
    const std::string start = "flash\n        0  1            ramp\n       20  0.1          step\nglow\n        0  2            step\n";
    EditorOnTable on(start);
    ASSERT_TRUE(on.opened) << on.session.error;
    on.editor.selected = "flash";
    bool saved = false;
    on.Drag(1, {19, 18}, [&] {
        if (saved) return;
        saved = true;
        on.SaveFromOutside("flash\n        0  0.5          ramp\n       20  0.1          step\nglow\n        0  2            step\n");
        AuthorSession_Reload(&on.session);
    });
    EditResult moved = TrackEditor_DragEnd(&on.editor, &on.session);
    ASSERT_TRUE(moved.done) << moved.said;
    EXPECT_EQ(ReadFile(on.table), "flash\n        0  0.5          ramp\n       18  0.1          step\nglow\n        0  2            step\n");
    ASSERT_TRUE(TrackEditor_Undo(&on.editor, &on.session).done);
    EXPECT_EQ(ReadFile(on.table), "flash\n        0  0.5          ramp\n       20  0.1          step\nglow\n        0  2            step\n")
        << "the undo takes back the move only";

    // A change of track during the drag: the keys go back, and nothing is saved or undoable.
    std::string before = ReadFile(on.table);
    size_t steps = on.editor.done.size();
    on.Drag(1, {22});
    EXPECT_EQ(AuthorSession_FindTrack(on.session, "flash")->keys[1].row, 22);
    EXPECT_TRUE(TrackEditor_CancelDrag(&on.editor, &on.session));
    TrackEditor_SelectNext(&on.editor, on.session, 1);
    EXPECT_EQ(AuthorSession_FindTrack(on.session, "flash")->keys[1].row, 20);
    EXPECT_EQ(TrackEditor_DragEnd(&on.editor, &on.session).said, "");
    EXPECT_EQ(ReadFile(on.table), before);
    EXPECT_EQ(on.editor.done.size(), steps);

    // A key added from outside during the drag: the drag is saved, the new key with it.
    on.editor.selected = "flash";
    on.Drag(1, {24}, [&] {
        on.SaveFromOutside("flash\n        0  0.5          ramp\n       20  0.1          step\n       40  7            step\n"
                           "glow\n        0  2            step\n");
        AuthorSession_Reload(&on.session);
    });
    ASSERT_TRUE(TrackEditor_DragEnd(&on.editor, &on.session).done);
    EXPECT_EQ(ReadFile(on.table), "flash\n        0  0.5          ramp\n       24  0.1          step\n       40  7            step\n"
                                  "glow\n        0  2            step\n");

    // The dragged key removed from outside: nothing saved, and the window says why.
    on.Drag(1, {26}, [&] {
        on.SaveFromOutside("flash\n        0  0.5          ramp\n       40  7            step\n");
        AuthorSession_Reload(&on.session);
    });
    EditResult dropped = TrackEditor_DragEnd(&on.editor, &on.session);
    EXPECT_FALSE(dropped.done);
    EXPECT_NE(dropped.said.find("removed the key of flash at row 24"), std::string::npos) << dropped.said;
    EXPECT_EQ(ReadFile(on.table), "flash\n        0  0.5          ramp\n       40  7            step\n");
}

// An outside writer saving every 5 to 25 ms by rename while the editor makes 60 edits: every save of
// both lands. The writer is as careful as the editor (it replaces only what it read, by exchanging
// names, and tries again otherwise), so a lost save can only be the editor's.
TEST(EditorSaves, AWriterSavingMeanwhileLosesNothing)
{
    EditorOnTable on("# count 0\nflash\n        0  1            step\n");
    on.editor.selected = "flash";
    std::atomic<bool> stop{false};
    std::atomic<int> written{0}, lost{0};
    std::thread writer([&] {
        std::mt19937 random(7);
        for (int count = 1; !stop; ++count) {
            std::string now = ReadFile(on.table);
            size_t end = now.find('\n');
            if (now.compare(0, 8, "# count ") != 0 || end == std::string::npos) continue;
            bool behind = atoi(now.c_str() + 8) != count - 1;
            std::string next = "# count " + std::to_string(count) + now.substr(end);
            if (vrel_SaveFileOver(on.table.c_str(), next.data(), next.size(), now.data(), now.size()) != 0) {
                --count;
                continue;
            }
            // The text read stayed the file's: the editor had saved over the writer's last save. (A
            // text read in the instant an editor's refused save is exchanged in and back is no loss:
            // the writer's save over it is then refused in turn.)
            if (behind) ++lost;
            written = count;
            usleep(5000 + random() % 20000);
        }
    });
    std::set<int> rows;
    for (int edit = 0; rows.size() < 60 && edit < 6000; ++edit) {
        if (AuthorSession_TableChanged(&on.session)) AuthorSession_Reload(&on.session);
        int row = 10 + static_cast<int>(rows.size());
        if (TrackEditor_SetValue(&on.editor, &on.session, row, "2").done) rows.insert(row);
        usleep(3000);
    }
    stop = true;
    writer.join();
    EXPECT_EQ(rows.size(), 60u);
    EXPECT_EQ(lost, 0) << "writer saves overwritten";
    std::string final = ReadFile(on.table);
    EXPECT_EQ(final.substr(0, final.find('\n')), "# count " + std::to_string(written)) << final;
    for (int row : rows) EXPECT_NE(final.find("\n" + std::string(9 - std::to_string(row).size(), ' ') + std::to_string(row) + "  2 "),
                                   std::string::npos) << row << " in\n" << final;
}

// A copy pastes with its first row at the current row, however far from it the copy was made; a
// new track is an undo step of its own (taken back only while it is still the table's end); a table
// moved aside and brought back as it was takes edits again.
TEST(EditorSteps, PasteNewTrackUndoAndATableBroughtBack)
{
    const std::string start = "flash\n       16  1            ramp\n       20  0.1          step\n";
    EditorOnTable on(start);
    ASSERT_TRUE(on.opened) << on.session.error;
    on.editor.selected = "flash";
    ASSERT_TRUE(TrackEditor_Copy(&on.editor, on.session, 16, 24).done) << "a loop's worth, copied at its end";
    ASSERT_TRUE(TrackEditor_Paste(&on.editor, &on.session, 40).done);
    EXPECT_EQ(ReadFile(on.table), start + "       40  1            ramp\n       44  0.1          step\n");
    ASSERT_TRUE(TrackEditor_Undo(&on.editor, &on.session).done);

    ASSERT_TRUE(TrackEditor_NewTrack(&on.editor, &on.session, "glwo").done);
    EXPECT_EQ(ReadFile(on.table), start + "\nglwo\n");
    EditResult undone = TrackEditor_Undo(&on.editor, &on.session);
    EXPECT_EQ(undone.said, "undo: removed the new track glwo");
    EXPECT_EQ(ReadFile(on.table), start);
    EXPECT_EQ(AuthorSession_FindTrack(on.session, "glwo"), nullptr);
    ASSERT_TRUE(TrackEditor_Redo(&on.editor, &on.session).done);
    EXPECT_EQ(ReadFile(on.table), start + "\nglwo\n");
    on.SaveFromOutside(start + "\nglwo\n\nother\n");
    AuthorSession_Reload(&on.session);
    EditResult refused = TrackEditor_Undo(&on.editor, &on.session);
    EXPECT_FALSE(refused.done);
    EXPECT_NE(refused.said.find("the table's end has changed since"), std::string::npos) << refused.said;

    std::string text = ReadFile(on.table);
    ASSERT_EQ(rename(on.table.c_str(), (on.table + ".aside").c_str()), 0);
    EXPECT_EQ(AuthorSession_Reload(&on.session), ReloadFailed);
    ASSERT_EQ(rename((on.table + ".aside").c_str(), on.table.c_str()), 0);
    AuthorSession_Reload(&on.session);
    EXPECT_EQ(on.session.error, "");
    on.editor.selected = "flash";
    EditResult set = TrackEditor_SetValue(&on.editor, &on.session, 8, "3");
    EXPECT_TRUE(set.done) << set.said;
}

// The grid's edits across tracks, each one save and one undo step that gives the very bytes back:
// rows inserted and removed in every track or in a block's tracks only, a block cut and pasted (over
// the block's rows, past the table's last track left out), nudges in tenths, and an undo refused as a
// whole when one of its tracks changed since.
TEST(EditorGrid, RowsAndBlocksAcrossTracks)
{
    const std::string start = "# tracks\n"
                              "a\n        0  1            step\n        8  2            linear\n       12  3            step\n"
                              "\n# b's comment\n"
                              "b\n        4  5            smooth\n        8  6            step\n"
                              "c\n       20  7            ramp\n";
    EditorOnTable on(start);
    ASSERT_TRUE(on.opened) << on.session.error;
    auto keys = [&](const char* track) {
        std::string said;
        for (const track_key& key : AuthorSession_FindTrack(on.session, track)->keys)
            said += std::to_string(key.row) + ":" + sync_value_text(key.value) + " ";
        return said;
    };
    auto undoToStart = [&](const char* what) {
        size_t steps = on.editor.done.size();
        ASSERT_TRUE(TrackEditor_Undo(&on.editor, &on.session).done) << what;
        EXPECT_EQ(ReadFile(on.table), start) << what;
        EXPECT_EQ(on.editor.done.size(), steps - 1) << what;
    };
    on.editor.selected = "a";
    TableBlock everyTrack = {0, 3, 8, 1};
    EditResult inserted = TrackEditor_ShiftRows(&on.editor, &on.session, everyTrack, true);
    EXPECT_EQ(inserted.said, "inserted 1 row at row 8 in every track");
    EXPECT_EQ(keys("a"), "0:1 9:2 13:3 ");
    EXPECT_EQ(keys("b"), "4:5 9:6 ");
    EXPECT_EQ(keys("c"), "21:7 ");
    EXPECT_EQ(ReadFile(on.table).substr(0, 45), start.substr(0, 45)) << "lines before the row stay";
    undoToStart("insert");

    ASSERT_TRUE(TrackEditor_ShiftRows(&on.editor, &on.session, {0, 3, 8, 4}, false).done);
    EXPECT_EQ(keys("a"), "0:1 8:3 ") << "the key on the rows goes, later ones move back";
    EXPECT_EQ(keys("b"), "4:5 ");
    EXPECT_EQ(keys("c"), "16:7 ");
    undoToStart("remove");

    ASSERT_TRUE(TrackEditor_ShiftRows(&on.editor, &on.session, {1, 1, 0, 3}, true).done);
    EXPECT_EQ(keys("a"), "0:1 8:2 12:3 ") << "a block's tracks only";
    EXPECT_EQ(keys("b"), "7:5 11:6 ");
    undoToStart("block insert");

    // A block of a and b, rows 0 to 11, cut (copied and cleared) and pasted at row 12 over c's column.
    EditResult cut = TrackEditor_CopyBlock(&on.editor, &on.session, {0, 2, 0, 12}, true);
    EXPECT_EQ(cut.said, "cut 4 keys from row 0 (2 tracks x 12 rows)");
    EXPECT_EQ(keys("a"), "12:3 ");
    EXPECT_EQ(keys("b"), "");
    on.editor.selected = "b";
    EditResult pasted = TrackEditor_Paste(&on.editor, &on.session, 12);
    EXPECT_EQ(pasted.said, "pasted 4 keys at b at row 12 (2 tracks x 12 rows)");
    EXPECT_EQ(keys("b"), "12:1 20:2 ");
    EXPECT_EQ(keys("c"), "16:5 20:6 ") << "c's key at row 20 is inside the block's rows: pasted over";
    EXPECT_EQ(keys("a"), "12:3 ");
    on.editor.selected = "c";
    EditResult leftOut = TrackEditor_Paste(&on.editor, &on.session, 40);
    EXPECT_NE(leftOut.said.find("1 copied tracks left out: no tracks there"), std::string::npos) << leftOut.said;
    EXPECT_EQ(keys("c"), "16:5 20:6 40:1 48:2 ");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(TrackEditor_Undo(&on.editor, &on.session).done);
    EXPECT_EQ(ReadFile(on.table), start);

    // Nudges: tenths add up to what was meant; a row without a key is refused.
    on.editor.selected = "a";
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(TrackEditor_Nudge(&on.editor, &on.session, 8, 0.1).done);
    EXPECT_NE(ReadFile(on.table).find("\n        8  2.3          linear\n"), std::string::npos) << ReadFile(on.table);
    EditResult nothing = TrackEditor_Nudge(&on.editor, &on.session, 9, 1.0);
    EXPECT_EQ(nothing.said, "no key of a at row 9 to nudge");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(TrackEditor_Undo(&on.editor, &on.session).done);

    // An undo over several tracks goes back whole or not at all.
    ASSERT_TRUE(TrackEditor_ShiftRows(&on.editor, &on.session, everyTrack, true).done);
    std::string shifted = ReadFile(on.table);
    const std::string cKey = "       21  7            ramp\n";
    ASSERT_NE(shifted.find(cKey), std::string::npos) << shifted;
    on.SaveFromOutside(shifted.replace(shifted.find(cKey), cKey.size(), "       21  8            ramp\n"));
    AuthorSession_Reload(&on.session);
    EditResult refused = TrackEditor_Undo(&on.editor, &on.session);
    EXPECT_FALSE(refused.done);
    EXPECT_EQ(refused.said, "cannot undo on c: its keys there have changed since");
    EXPECT_EQ(keys("a"), "0:1 9:2 13:3 ") << "no track went back";
}

// The message line's text: a path leading "file:line: reason" or "file: reason" keeps only the file's
// name, and a long text wraps at spaces to the window's width.
TEST(EditorMessages, PathsShortenAndLinesWrap)
{
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {
        {"/home/a/spring-party/tracks/show.tracks:5: unknown key type 'stpe'", "show.tracks:5: unknown key type 'stpe'"},
        {"/tmp/t/show.tracks: cannot save the table: No space left on device", "show.tracks: cannot save the table: No space left on device"},
        {"wrote 4 track files and sync_tracks.h/.cpp to /tmp/out", "wrote 4 track files and sync_tracks.h/.cpp to /tmp/out"},
        {"assets/zuva_logo.png: the new picture does not load", "zuva_logo.png: the new picture does not load"},
    };
    for (const Case& c : cases) EXPECT_EQ(AuthorSession_ShortPaths(c.text), c.shown);
    EXPECT_EQ(AuthorSession_Wrap("show.tracks:5: unknown key type 'stpe' (the previous tracks stay)", 20),
              (std::vector<std::string>{"show.tracks:5:", "unknown key type", "'stpe' (the previous", "tracks stay)"}));
    EXPECT_EQ(AuthorSession_Wrap(std::string(45, 'x'), 20), (std::vector<std::string>{std::string(20, 'x'), std::string(20, 'x'),
                                                                                       std::string(5, 'x')}));
}

// A music or picture reached through a symbolic link is seen saved where the link leads, and again
// once the link is pointed elsewhere and that file is saved.
TEST(AssetWatch, FollowsSymbolicLinks)
{
    std::string folder = MakeTempDir();
    ASSERT_TRUE(RunShell("cd '" + folder + "' && mkdir assets real && echo a > real/a.ogg && echo b > real/b.ogg && "
                         "ln -s ../real/a.ogg assets/music.ogg"));
    FileWatch watch;
    std::string music = folder + "/assets/music.ogg";
    FileWatch_Add(&watch, music);
    EXPECT_TRUE(FileWatch_Saved(&watch).empty());
    std::ofstream(folder + "/real/a.ogg") << "saved";
    EXPECT_EQ(FileWatch_Saved(&watch), std::vector<std::string>{music}) << "a save where the link leads";
    ASSERT_TRUE(RunShell("ln -sfn ../real/b.ogg '" + music + "'"));
    EXPECT_EQ(FileWatch_Saved(&watch), std::vector<std::string>{music}) << "the link pointed elsewhere";
    std::ofstream(folder + "/real/b.ogg") << "saved";
    EXPECT_EQ(FileWatch_Saved(&watch), std::vector<std::string>{music}) << "a save to its new file";
    RunShell("rm -rf '" + folder + "'");
}
