// track-table: the readable text form of sync tracks, for authoring and reviewing choreography.
//
//   # a comment
//   logo:pentaBorder          <- a track name, at the start of a line
//       0  0    linear        <- its keys, indented: row, value, type (step, linear, smooth, ramp)
//      32  10   step
//
// Values are written in the shortest decimal form that reads back to the same float. The table may open
// with the show's timing, before its first track (each line optional, in any order):
//   tempo 128                 <- beats a minute (120 when not given)
//   rows-per-beat 4           <- (4 when not given)
//   beats-per-bar 3           <- (4 when not given)
//
// A table's text can be edited in place, one track at a time: TrackTable_ReplaceKeys gives a track
// new keys by touching only the lines of the keys that change (a changed key's line is rewritten, a
// removed key's line goes, a new key's line comes after the key before it). Comments, blank lines,
// the other tracks and the spacing of every untouched line stay byte for byte, and CRLF tables get
// CRLF lines.
#pragma once
#include <cstdio>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "sync/track.h"

struct TrackText {
    std::string name;
    std::vector<track_key> keys;
    int nameLine = -1;         // the line of the name in the text it was read from, counted from 0
    std::vector<int> keyLines; // the line of each key
};

static const size_t TRACK_TABLE_MAX_BYTES = 128u << 20; // far past any show's table (300,000 keys take about 6 MB)

bool TrackTable_ReadText(const char* path, std::string* text, std::string* error); // the whole file; false with a message for a folder, a file over the limit (with its size) or a read that fails
bool TrackTable_Read(const char* path, std::vector<TrackText>* tracks, std::string* error,
                     SyncTiming* timing = nullptr); // false with a message; the timing the table gives, when asked
bool TrackTable_Parse(std::istream& in, const std::string& name, std::vector<TrackText>* tracks, std::string* error,
                      SyncTiming* timing = nullptr); // the same from a stream; messages begin with name
bool TrackTable_CheckExportNames(const std::vector<std::string>& names, std::string* error); // false with why when a name cannot name generated code (as a table's names are checked)
void TrackTable_Write(FILE* out, const char* name, const track_key* keys, int count);        // one track as text
const char* TrackTable_TypeName(key_type type);   // "step", "linear", "smooth", "ramp"
std::string TrackTable_Digest(const std::string& text); // 16 hex digits that change with any byte of a table's text
std::string TrackTable_FormatKey(const track_key& key); // a key's line as TrackTable_Write writes it, without its end

// Editing the text. preferredLines (by row) are used for new keys they describe exactly (an undo puts
// back the very bytes it took); replacedLines receives, by row, the lines the edit removed or rewrote.
std::string TrackTable_SetTempo(const std::string& text, double beatsPerMinute); // the tempo line set, the rest byte for byte
std::string TrackTable_TempoText(double beatsPerMinute); // to 0.01, without the zeros it does not need: 128, 127.5, 97.83
std::string TrackTable_ReplaceKeys(const std::string& text, const TrackText& track, const std::vector<track_key>& keys,
                                   const std::map<int, std::string>& preferredLines, std::map<int, std::string>* replacedLines);

// Several tracks edited in one go: each change names a track of the table (those naming none are left
// out) and receives the lines its edit removed or rewrote.
struct KeysChange {
    std::string track;
    std::vector<track_key> keys;
    std::map<int, std::string> preferredLines;
    std::map<int, std::string> replacedLines;
};
std::string TrackTable_ReplaceKeysOfTracks(const std::string& text, const std::vector<TrackText>& table,
                                           std::vector<KeysChange>* changes);
