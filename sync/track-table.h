// track-table: the readable text form of sync tracks, for authoring and reviewing choreography.
//
//   # a comment
//   logo:pentaBorder          <- a track name, at the start of a line
//       0  0    linear        <- its keys, indented: row, value, type (step, linear, smooth, ramp)
//      32  10   step
//
// Values are written in the shortest decimal form that reads back to the same float.
#pragma once
#include <cstdio>
#include <istream>
#include <string>
#include <vector>

#include "sync/track.h"

struct TrackText {
    std::string name;
    std::vector<track_key> keys;
};

bool TrackTable_Read(const char* path, std::vector<TrackText>* tracks, std::string* error); // false with a message
bool TrackTable_Parse(std::istream& in, const std::string& name, std::vector<TrackText>* tracks,
                      std::string* error); // the same from a stream; messages begin with name
void TrackTable_Write(FILE* out, const char* name, const track_key* keys, int count);        // one track as text
std::string TrackTable_FormatValue(float value);  // shortest decimal that reads back to the same float
const char* TrackTable_TypeName(key_type type);   // "step", "linear", "smooth", "ramp"
