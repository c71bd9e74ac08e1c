// Reading and writing sync tracks as a text table.
#include "sync/track-table.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string_view>

static const char* const typeNames[] = {"step", "linear", "smooth", "ramp"};

const char* TrackTable_TypeName(key_type type)
{
    int index = static_cast<int>(type);
    return index >= 0 && index <= 3 ? typeNames[index] : "?";
}

static bool _TrackTable_ParseType(std::string_view word, key_type* type)
{
    for (int i = 0; i < 4; ++i) {
        if (word == typeNames[i]) {
            *type = static_cast<key_type>(i);
            return true;
        }
    }
    return false;
}

// FNV-1a, 64 bits: not a secret, only a sign that the text changed.
std::string TrackTable_Digest(const std::string& text)
{
    unsigned long long hash = 14695981039346656037ull;
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    char digits[17];
    snprintf(digits, sizeof(digits), "%016llx", hash);
    return digits;
}

std::string TrackTable_FormatKey(const track_key& key)
{
    char line[96];
    snprintf(line, sizeof(line), "    %5d  %-12s %s", key.row, sync_value_text(key.value).c_str(), TrackTable_TypeName(key.type));
    return line;
}

void TrackTable_Write(FILE* out, const char* name, const track_key* keys, int count)
{
    fprintf(out, "%s\n", name);
    for (int i = 0; i < count; ++i) fprintf(out, "%s\n", TrackTable_FormatKey(keys[i]).c_str());
}

// The fields split at white space as a stream would split them, without the stream's or any
// allocation's cost (a table of 300,000 keys is read again at every edit). A number is read in place:
// strtol and strtof never read past white space, so a field is whole when they end at its end.
static bool _TrackTable_ParseKey(const std::string& line, track_key* key, std::string* fault)
{
    std::string_view fields[4];
    int count = 0;
    auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }; // as the C locale's isspace
    for (size_t at = 0, end = 0; count < 4; at = end) {
        while (at < line.size() && isSpace(line[at])) ++at;
        if (at == line.size()) break;
        for (end = at; end < line.size() && !isSpace(line[end]);) ++end;
        fields[count++] = std::string_view(line).substr(at, end - at);
    }
    std::string_view rowText = fields[0], valueText = fields[1], typeText = fields[2];
    if (count != 3) {
        *fault = "a key needs exactly a row, a value and a type";
        return false;
    }
    char* end = nullptr;
    long row = strtol(rowText.data(), &end, 10);
    if (end != rowText.data() + rowText.size() || row < INT32_MIN || row > INT32_MAX) {
        *fault = "bad row '" + std::string(rowText) + "'";
        return false;
    }
    float value = strtof(valueText.data(), &end);
    if (end != valueText.data() + valueText.size()) {
        *fault = "bad value '" + std::string(valueText) + "'";
        return false;
    }
    if (!std::isfinite(value)) { // inf and nan, and numbers beyond a float: the export cannot write them
        *fault = "value '" + std::string(valueText) + "' is not a finite float";
        return false;
    }
    if (!_TrackTable_ParseType(typeText, &key->type)) {
        *fault = "unknown key type '" + std::string(typeText) + "'";
        return false;
    }
    key->row = static_cast<int>(row);
    key->value = value;
    return true;
}

// Read in pieces against the limit, so that neither a huge file nor an endless one (/dev/zero, a
// pipe) is ever held whole; a file on disk is refused by its size before it is read.
bool TrackTable_ReadText(const char* path, std::string* text, std::string* error)
{
    auto refuse = [&](const std::string& why) {
        *error = std::string(path) + ": " + why;
        return false;
    };
    struct stat info;
    bool known = stat(path, &info) == 0;
    if (known && S_ISDIR(info.st_mode)) return refuse("is a folder, not a table");
    if (known && S_ISREG(info.st_mode) && static_cast<unsigned long long>(info.st_size) > TRACK_TABLE_MAX_BYTES)
        return refuse("is " + std::to_string(info.st_size) + " bytes, more than a table may be (" +
                      std::to_string(TRACK_TABLE_MAX_BYTES >> 20) + " MiB)");
    FILE* file = fopen(path, "rb");
    if (file == nullptr) return refuse(std::string("cannot read the file: ") + strerror(errno));
    text->clear();
    char buffer[65536];
    size_t got = 0;
    bool over = false;
    while (!over && (got = fread(buffer, 1, sizeof(buffer), file)) > 0) {
        over = text->size() + got > TRACK_TABLE_MAX_BYTES;
        if (!over) text->append(buffer, got);
    }
    bool failed = ferror(file) != 0;
    int failure = errno;
    fclose(file);
    if (over) return refuse("goes on past " + std::to_string(TRACK_TABLE_MAX_BYTES >> 20) + " MiB, more than a table may be");
    if (failed) return refuse(std::string("cannot read the file: ") + strerror(failure));
    return true;
}

bool TrackTable_Read(const char* path, std::vector<TrackText>* tracks, std::string* error, SyncTiming* timing)
{
    std::string text;
    if (!TrackTable_ReadText(path, &text, error)) return false;
    std::istringstream in(text);
    return TrackTable_Parse(in, path, tracks, error, timing);
}

// ---------------------------------------------------------------------------------------------
// The timing lines: "tempo 128", "rows-per-beat 4", "beats-per-bar 3", before the first track

enum TimingWord { NOT_TIMING = -1, TEMPO = 0, ROWS_PER_BEAT = 1, BEATS_PER_BAR = 2 };
static const char* const timingWords[] = {"tempo", "rows-per-beat", "beats-per-bar"};
// From 1 to 1000 each: any music's tempo, and rows that a capture or a player can count (a tempo of
// 1e-300 once made a three-second capture endless).
static const double TIMING_LEAST = 1.0, TIMING_MOST = 1000.0;

// A line at the start of the row whose first word is a timing word and that goes on after it (a
// line of the word alone would be a track of that name).
static TimingWord _TrackTable_TimingWord(const std::string& line)
{
    size_t wordEnd = line.find_first_of(" \t");
    if (wordEnd == std::string::npos || line.find_first_not_of(" \t\r", wordEnd) == std::string::npos) return NOT_TIMING;
    for (int i = 0; i < 3; ++i)
        if (line.compare(0, wordEnd, timingWords[i]) == 0) return static_cast<TimingWord>(i);
    return NOT_TIMING;
}

static bool _TrackTable_ParseTiming(const std::string& line, TimingWord word, SyncTiming* timing, std::string* fault)
{
    std::istringstream fields(line);
    std::string name, valueText, extra;
    fields >> name >> valueText;
    char* end = nullptr;
    double value = strtod(valueText.c_str(), &end);
    bool whole = word == TEMPO || value == floor(value);
    bool decimal = valueText.find_first_not_of("0123456789.eE+-") == std::string::npos; // not strtod's hex, inf or nan
    if ((fields >> extra) || *end != '\0' || !decimal || !(value >= TIMING_LEAST && value <= TIMING_MOST) || !whole) {
        *fault = "'" + name + "' takes one " + (word == TEMPO ? "number of beats a minute" : "whole number") + " from 1 to 1000 ('" +
                 line.substr(name.size() + 1) + "' is not one)";
        return false;
    }
    if (word == TEMPO) timing->beatsPerMinute = value;
    if (word == ROWS_PER_BEAT) timing->rowsPerBeat = static_cast<int>(value);
    if (word == BEATS_PER_BAR) timing->beatsPerBar = static_cast<int>(value);
    return true;
}

// Words a generated variable cannot be called: C++'s keywords and alternative tokens, main, and the
// names the generated files and the headers they include declare at file scope.
static bool _TrackTable_TakenWord(const std::string& identifier)
{
    static const char* const taken[] = {
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch", "char",
        "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval", "constexpr", "constinit",
        "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete", "do", "double",
        "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if",
        "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq", "nullptr", "operator", "or",
        "or_eq", "private", "protected", "public", "register", "reinterpret_cast", "requires", "return", "short", "signed",
        "sizeof", "static", "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw",
        "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
        "wchar_t", "while", "xor", "xor_eq", "main", "std", "vrx", "sync_timing", "tracks", "registered", "track_key",
        "sync_track", "key_type", "SyncTiming", "KEY_STEP", "KEY_LINEAR", "KEY_SMOOTH", "KEY_RAMP", "sync_get_val",
        "sync_find_key", "key_linear", "key_smooth", "key_ramp", "start_save_sync", "save_sync", "end_save_sync",
        "sync_export_tracks", "key_type_to_string", "sync_track_identifier", "sync_value_text", "SYNC_PLAYER"};
    for (const char* word : taken)
        if (identifier == word) return true;
    // Reserved to the compiler and its library (its macros among them): a double underscore anywhere,
    // an underscore and a capital first.
    return (identifier[0] == '_' && isupper(static_cast<unsigned char>(identifier[1]))) || identifier.find("__") != std::string::npos;
}

// The export names each track's variables after it (':' becomes '_'): X, X_keys and X_array. So a
// name must be a C++ identifier apart from its colons, no taken word, and none of its three
// variables may be another track's. seen holds the variables so far, each with the words that name
// its track ("the track at line 16") and whether it is that track's own name (X) or one of its arrays.
struct ExportName {
    std::string track;
    bool own;
};

static bool _TrackTable_CheckName(const std::string& name, const std::map<std::string, ExportName>& seen, std::string* fault)
{
    bool valid = !name.empty() && !isdigit(static_cast<unsigned char>(name[0]));
    for (char c : name) valid = valid && (isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':');
    if (!valid) {
        *fault = "track name '" + name + "' cannot name generated code: use letters, digits, '_' and ':', not starting with a digit";
        return false;
    }
    std::string identifier = sync_track_identifier(name.c_str());
    if (_TrackTable_TakenWord(identifier)) {
        *fault = "track name '" + name + "' is taken: '" + identifier + "' is a C++ keyword or a name the generated code or the "
                 "compiler uses";
        return false;
    }
    auto earlier = seen.find(identifier);
    if (earlier != seen.end() && earlier->second.own) {
        *fault = "track name '" + name + "' clashes with " + earlier->second.track + " (the same name once ':' becomes '_')";
        return false;
    }
    for (const char* suffix : {"", "_keys", "_array"}) {
        earlier = seen.find(identifier + suffix);
        if (earlier == seen.end()) continue;
        *fault = "track name '" + name + "' clashes with " + earlier->second.track + ": the generated code would name two things '" +
                 identifier + suffix + "'";
        return false;
    }
    return true;
}

// Every variable the export makes for a track.
static void _TrackTable_MarkNames(const std::string& name, const std::string& track, std::map<std::string, ExportName>* seen)
{
    std::string identifier = sync_track_identifier(name.c_str());
    (*seen)[identifier] = {track, true};
    (*seen)[identifier + "_keys"] = {track, false};
    (*seen)[identifier + "_array"] = {track, false};
}

bool TrackTable_CheckExportNames(const std::vector<std::string>& names, std::string* error)
{
    std::map<std::string, ExportName> seen;
    for (const std::string& name : names) {
        if (!_TrackTable_CheckName(name, seen, error)) return false;
        _TrackTable_MarkNames(name, "the track '" + name + "'", &seen);
    }
    return true;
}

bool TrackTable_Parse(std::istream& in, const std::string& name, std::vector<TrackText>* tracks, std::string* error,
                      SyncTiming* timing)
{
    std::string line, fault;
    std::map<std::string, ExportName> seen; // the export's variable names so far (_TrackTable_MarkNames)
    int timingLines[3] = {0, 0, 0};  // the line each timing word was given at
    SyncTiming read;
    int lineNumber = 0;
    auto refuse = [&] {
        *error = name + ":" + std::to_string(lineNumber) + ": " + fault;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back(); // a table saved with CRLF line ends
        if (lineNumber == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3); // a byte-order mark some editors write
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        TimingWord word = start == 0 ? _TrackTable_TimingWord(line) : NOT_TIMING;
        if (word != NOT_TIMING) {
            if (!tracks->empty())
                fault = std::string("the timing ('") + timingWords[word] + "') goes before the first track";
            else if (timingLines[word] > 0)
                fault = std::string("a second '") + timingWords[word] + "' line (the first is line " + std::to_string(timingLines[word]) + ")";
            if (!fault.empty() || !_TrackTable_ParseTiming(line, word, &read, &fault)) return refuse();
            timingLines[word] = lineNumber;
            continue;
        }
        if (start == 0) {
            std::string trackName = line.substr(0, line.find_last_not_of(" \t") + 1);
            if (!_TrackTable_CheckName(trackName, seen, &fault)) return refuse();
            _TrackTable_MarkNames(trackName, "the track at line " + std::to_string(lineNumber), &seen);
            tracks->push_back(TrackText{trackName, {}, lineNumber - 1, {}});
            continue;
        }
        track_key key;
        if (tracks->empty())
            fault = "a key before the first track name";
        else if (_TrackTable_ParseKey(line, &key, &fault) && !tracks->back().keys.empty() &&
                 key.row <= tracks->back().keys.back().row)
            fault = "rows must be strictly ascending";
        if (!fault.empty()) return refuse();
        tracks->back().keys.push_back(key);
        tracks->back().keyLines.push_back(lineNumber - 1);
    }
    if (in.bad()) { // a read that failed, or a line too long to hold: never a table that just ends there
        fault = "the table could not be read to its end";
        return refuse();
    }
    if (timing != nullptr) *timing = read;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Editing the text in place

// The text's lines without their ends, as views into it.
static std::vector<std::string_view> _TrackTable_Lines(const std::string& text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.emplace_back(text.data() + start, end - start);
        start = end + 1;
    }
    return lines;
}

static bool _TrackTable_SameKey(const track_key& a, const track_key& b)
{
    return a.row == b.row && a.value == b.value && a.type == b.type;
}

// The line for a new key: the preferred one when it says exactly this key, else a fresh one.
static std::string _TrackTable_KeyLine(const track_key& key, const std::map<int, std::string>& preferred, bool crlf)
{
    auto found = preferred.find(key.row);
    if (found != preferred.end()) {
        std::string line = found->second;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        track_key parsed;
        std::string fault;
        if (_TrackTable_ParseKey(line, &parsed, &fault) && _TrackTable_SameKey(parsed, key)) return found->second;
    }
    return TrackTable_FormatKey(key) + (crlf ? "\r" : "");
}

// New lines, each with the line it goes after.
typedef std::vector<std::pair<int, std::string>> Insertions;

// Marks the lines one track's edit removes, and the lines it puts after which line.
static void _TrackTable_MarkChange(const std::vector<std::string_view>& lines, const TrackText& track, KeysChange* change, bool crlf,
                                   std::vector<bool>* removed, Insertions* inserted)
{
    const std::vector<track_key>& keys = change->keys;
    int anchor = track.nameLine; // new lines go after the line of the key before them
    size_t old = 0, next = 0;
    while (old < track.keys.size() || next < keys.size()) {
        bool oldFirst = next == keys.size() || (old < track.keys.size() && track.keys[old].row < keys[next].row);
        bool newFirst = old == track.keys.size() || (next < keys.size() && keys[next].row < track.keys[old].row);
        if (newFirst) {
            inserted->emplace_back(anchor, _TrackTable_KeyLine(keys[next++], change->preferredLines, crlf));
            continue;
        }
        int line = track.keyLines[old];
        bool same = !oldFirst && _TrackTable_SameKey(track.keys[old], keys[next]);
        if (!same) {
            change->replacedLines.emplace_hint(change->replacedLines.end(), track.keys[old].row, lines[line]); // rows ascend
            (*removed)[line] = true;
            if (!oldFirst) inserted->emplace_back(line, _TrackTable_KeyLine(keys[next], change->preferredLines, crlf));
        }
        anchor = line;
        ++old;
        if (!oldFirst) ++next;
    }
}

static bool _TrackTable_IsCRLF(const std::vector<std::string_view>& lines, const TrackText& track)
{
    return track.nameLine >= 0 && !lines[track.nameLine].empty() && lines[track.nameLine].back() == '\r';
}

std::string TrackTable_ReplaceKeysOfTracks(const std::string& text, const std::vector<TrackText>& table,
                                           std::vector<KeysChange>* changes)
{
    std::vector<std::string_view> lines = _TrackTable_Lines(text);
    std::map<std::string, const TrackText*> byName;
    for (const TrackText& track : table) byName[track.name] = &track;
    std::vector<bool> removed(lines.size(), false);
    Insertions inserted;
    bool crlf = false;
    for (KeysChange& change : *changes) {
        auto found = byName.find(change.track);
        if (found == byName.end()) continue;
        crlf = _TrackTable_IsCRLF(lines, *found->second);
        _TrackTable_MarkChange(lines, *found->second, &change, crlf, &removed, &inserted);
    }
    std::stable_sort(inserted.begin(), inserted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // A last line without its end is edited as if it had the table's own (CRLF or LF), which the
    // text's new last line then goes without.
    bool lastHasEnd = text.empty() || text.back() == '\n';
    std::string edited;
    edited.reserve(text.size() + 64);
    auto insertion = inserted.begin();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!removed[i]) edited.append(lines[i]);
        if (!removed[i] && !lastHasEnd && crlf && i + 1 == lines.size()) edited.push_back('\r');
        if (!removed[i]) edited.push_back('\n');
        for (; insertion != inserted.end() && insertion->first == static_cast<int>(i); ++insertion) edited.append(insertion->second).push_back('\n');
    }
    if (!lastHasEnd && !edited.empty()) {
        edited.pop_back();
        if (crlf && !edited.empty() && edited.back() == '\r') edited.pop_back();
    }
    return edited;
}

std::string TrackTable_ReplaceKeys(const std::string& text, const TrackText& track, const std::vector<track_key>& keys,
                                   const std::map<int, std::string>& preferredLines, std::map<int, std::string>* replacedLines)
{
    std::vector<KeysChange> changes = {{track.name, keys, preferredLines, {}}};
    std::string edited = TrackTable_ReplaceKeysOfTracks(text, {track}, &changes);
    *replacedLines = changes[0].replacedLines;
    return edited;
}

std::string TrackTable_TempoText(double beatsPerMinute)
{
    char number[32];
    snprintf(number, sizeof(number), "%.2f", beatsPerMinute);
    std::string tempo = number;
    tempo.erase(tempo.find_last_not_of('0') + 1);
    if (tempo.back() == '.') tempo.pop_back();
    return tempo;
}

// The tempo line replaces the one there is; a table without one gets it after its opening comments
// (before the other timing lines, the first track, or the blank line that ends the comments).
std::string TrackTable_SetTempo(const std::string& text, double beatsPerMinute)
{
    std::string tempo = "tempo " + TrackTable_TempoText(beatsPerMinute);
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    size_t insertAt = std::string::npos;
    bool crlf = false;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        size_t lineEnd = end == std::string::npos ? text.size() : end;
        bool hasCR = lineEnd > start && text[lineEnd - 1] == '\r';
        std::string line = text.substr(start, lineEnd - start - hasCR);
        TimingWord word = _TrackTable_TimingWord(line);
        if (word == TEMPO) return text.substr(0, start) + tempo + text.substr(lineEnd - hasCR);
        bool comment = !line.empty() && line[0] == '#';
        if (insertAt == std::string::npos && !comment) {
            insertAt = start;
            crlf = hasCR;
        }
        bool track = !line.empty() && !comment && word == NOT_TIMING && line.find_first_of(" \t") != 0;
        if (track || end == std::string::npos) break;
        start = end + 1;
    }
    if (insertAt == std::string::npos) insertAt = text.size();
    std::string before = text.substr(0, insertAt);
    if (insertAt == text.size() && !before.empty() && before.back() != '\n') before += '\n'; // comments alone, the last without its end
    return before + tempo + (crlf ? "\r\n" : "\n") + text.substr(insertAt);
}
