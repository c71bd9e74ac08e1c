// Reading and writing sync tracks as a text table.
#include "sync/track-table.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

static const char* const typeNames[] = {"step", "linear", "smooth", "ramp"};

const char* TrackTable_TypeName(key_type type)
{
    int index = static_cast<int>(type);
    return index >= 0 && index <= 3 ? typeNames[index] : "?";
}

static bool _TrackTable_ParseType(const std::string& word, key_type* type)
{
    for (int i = 0; i < 4; ++i) {
        if (word == typeNames[i]) {
            *type = static_cast<key_type>(i);
            return true;
        }
    }
    return false;
}

std::string TrackTable_FormatValue(float value)
{
    char text[32];
    for (int precision = 6; precision <= 9; ++precision) {
        snprintf(text, sizeof(text), "%.*g", precision, static_cast<double>(value));
        if (strtof(text, nullptr) == value) break;
    }
    return text;
}

void TrackTable_Write(FILE* out, const char* name, const track_key* keys, int count)
{
    fprintf(out, "%s\n", name);
    for (int i = 0; i < count; ++i)
        fprintf(out, "    %5d  %-12s %s\n", keys[i].row, TrackTable_FormatValue(keys[i].value).c_str(),
                TrackTable_TypeName(keys[i].type));
}

static bool _TrackTable_ParseKey(const std::string& line, track_key* key, std::string* fault)
{
    std::istringstream fields(line);
    std::string rowText, valueText, typeText, extra;
    if (!(fields >> rowText >> valueText >> typeText) || (fields >> extra)) {
        *fault = "a key needs exactly a row, a value and a type";
        return false;
    }
    char* end = nullptr;
    long row = strtol(rowText.c_str(), &end, 10);
    if (*end != '\0' || row < INT32_MIN || row > INT32_MAX) {
        *fault = "bad row '" + rowText + "'";
        return false;
    }
    float value = strtof(valueText.c_str(), &end);
    if (*end != '\0') {
        *fault = "bad value '" + valueText + "'";
        return false;
    }
    if (!std::isfinite(value)) { // inf and nan, and numbers beyond a float: the export cannot write them
        *fault = "value '" + valueText + "' is not a finite float";
        return false;
    }
    if (!_TrackTable_ParseType(typeText, &key->type)) {
        *fault = "unknown key type '" + typeText + "'";
        return false;
    }
    key->row = static_cast<int>(row);
    key->value = value;
    return true;
}

bool TrackTable_Read(const char* path, std::vector<TrackText>* tracks, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        *error = std::string(path) + ": cannot read the file";
        return false;
    }
    return TrackTable_Parse(in, path, tracks, error);
}

// The export names each track's variables after it (':' becomes '_'), so a name must be a C++
// identifier apart from its colons; names that become the same identifier would clash.
static bool _TrackTable_CheckName(const std::string& name, const std::map<std::string, int>& seen, std::string* fault)
{
    bool valid = !isdigit(static_cast<unsigned char>(name[0]));
    for (char c : name) valid = valid && (isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':');
    if (!valid) {
        *fault = "track name '" + name + "' cannot name generated code: use letters, digits, '_' and ':', not starting with a digit";
        return false;
    }
    auto earlier = seen.find(sync_track_identifier(name.c_str()));
    if (earlier != seen.end()) {
        *fault = "track name '" + name + "' clashes with the track at line " + std::to_string(earlier->second) +
                 " (the same name once ':' becomes '_')";
        return false;
    }
    return true;
}

bool TrackTable_Parse(std::istream& in, const std::string& name, std::vector<TrackText>* tracks, std::string* error)
{
    std::string line, fault;
    std::map<std::string, int> seen; // identifier -> line of its track
    int lineNumber = 0;
    auto refuse = [&] {
        *error = name + ":" + std::to_string(lineNumber) + ": " + fault;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back(); // a table saved with CRLF line ends
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        if (start == 0) {
            std::string trackName = line.substr(0, line.find_last_not_of(" \t") + 1);
            if (!_TrackTable_CheckName(trackName, seen, &fault)) return refuse();
            seen[sync_track_identifier(trackName.c_str())] = lineNumber;
            tracks->push_back(TrackText{trackName, {}});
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
    }
    return true;
}
