// Plots of sync tracks as SVG lanes.
#include "track-plot.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "text-file.h"

// The picture's layout in pixels: a column of names on the left with the rows to its right, and
// downwards the scene labels, the axis text, the waveform when there is music, one lane per track
// and the legend.
static const int LABEL_WIDTH = 170;
static const int WAVE_HEIGHT = 60;
static const int LANE_HEIGHT = 48;
static const int LANE_GAP = 8;
static const int TOP = 56;           // below the scene labels and the three lines of the axis
static const int SCENE_LABEL_Y = 12;
static const int LEGEND_WIDTH = 4 * 90;
// Lanes are sampled at every half row, so a curve between two neighbouring keys still gets a point
// of its own.
static const int SAMPLES_PER_ROW = 2;

// Marker fill and shape per key type: step, linear, smooth, ramp.
static const char* const KEY_COLOURS[] = {"#d9534f", "#3a7bd5", "#2e9e5b", "#b05fc4"};

// Works character by character into a new string, so the ampersand of an entity just added is not
// escaped again. Quotes are escaped too, since the result also goes into attributes.
static std::string _Plot_Escape(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        if (c == '&') escaped += "&amp;";
        else if (c == '<') escaped += "&lt;";
        else if (c == '>') escaped += "&gt;";
        else if (c == '"') escaped += "&quot;";
        else escaped += c;
    }
    return escaped;
}

// The range of rows shown and its mapping to pixels. Every drawing step takes its x from X(),
// which keeps grid, waveform, keys and scene lines aligned; fromRow falls on the right edge of the
// label column.
struct PlotFrame {
    int fromRow, toRow;
    SyncTiming timing;
    double X(double row) const { return LABEL_WIDTH + (row - fromRow) * TRACK_PLOT_PIXELS_PER_ROW; }
    int Width() const
    {
        int plotted = static_cast<int>(X(toRow)) + 20;
        return plotted > LABEL_WIDTH + LEGEND_WIDTH + 20 ? plotted : LABEL_WIDTH + LEGEND_WIDTH + 20; // the legend fits
    }
};

static void _Plot_Grid(FILE* out, const PlotFrame& frame, int height)
{
    int beat = frame.timing.rowsPerBeat, rowsPerBar = frame.timing.RowsPerBar();
    // Starts at the multiple of beat reached by cutting fromRow's remainder, so lines stay on real
    // beats wherever the plot begins: from row 10 with 4 rows a beat it starts at 8, skips that
    // and draws 12 first. beat divides here and is the loop's step, so it must be above zero.
    for (int row = frame.fromRow - frame.fromRow % beat; row <= frame.toRow; row += beat) {
        if (row < frame.fromRow) continue;
        bool bar = row % rowsPerBar == 0;
        fprintf(out, "<line x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%d\" stroke=\"%s\" stroke-width=\"%s\"/>\n", frame.X(row),
                TOP - 4, frame.X(row), height - 10, bar ? "#bbbbbb" : "#e6e6e6", bar ? "1" : "0.5");
        // Bars are numbered from 0: with 16 rows a bar, row 32 is labelled bar 2.
        if (bar)
            fprintf(out, "<text x=\"%.1f\" y=\"%d\" class=\"row\">bar %d</text><text x=\"%.1f\" y=\"%d\" class=\"row\">"
                         "row %d</text><text x=\"%.1f\" y=\"%d\" class=\"row\">%g s</text>\n",
                    frame.X(row) + 2, TOP - 30, row / rowsPerBar, frame.X(row) + 2, TOP - 19, row, frame.X(row) + 2, TOP - 8,
                    row / frame.timing.RowsPerSecond());
    }
}

// Scene boundaries: every key of the "scene" track that switches to another value.
static void _Plot_Scenes(FILE* out, const std::vector<TrackText>& tracks, const PlotFrame& frame, int height)
{
    for (const TrackText& track : tracks) {
        if (track.name != "scene") continue;
        for (size_t i = 0; i < track.keys.size(); ++i) {
            const track_key& key = track.keys[i];
            if (key.row < frame.fromRow || key.row > frame.toRow) continue;
            // The comparison is with the key before it even when that one lies left of the plot,
            // so a repeated value at the left edge draws no false boundary. The track's first key
            // has none before it and counts as a switch.
            if (i > 0 && track.keys[i - 1].value == key.value) continue;
            fprintf(out, "<line class=\"scene\" x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%d\" stroke=\"#444\" stroke-dasharray=\"4 3\"/>\n",
                    frame.X(key.row), SCENE_LABEL_Y - 10, frame.X(key.row), height - 10);
            fprintf(out, "<text x=\"%.1f\" y=\"%d\" class=\"scene-label\">scene %g</text>\n", frame.X(key.row) + 3,
                    SCENE_LABEL_Y, static_cast<double>(key.value));
        }
    }
}

// Samples the track over the shown rows first, because the vertical scale needs the lowest and
// highest value before a point can be placed. The scale is therefore each lane's own, and changes
// with the range plotted.
static void _Plot_Lane(FILE* out, const TrackText& track, const PlotFrame& frame, int top)
{
    // Borrows the name and keys of track without copying; the cast is needed because sync_track
    // holds a pointer to non-const keys.
    sync_track evaluated = {track.name.c_str(), const_cast<track_key*>(track.keys.data()), static_cast<int>(track.keys.size())};
    int samples = (frame.toRow - frame.fromRow) * SAMPLES_PER_ROW;
    std::vector<double> values;
    double low = INFINITY, high = -INFINITY;
    // Both ends are included: rows 0 to 8 give 16 steps and 17 points.
    for (int i = 0; i <= samples; ++i) {
        double value = sync_get_val(&evaluated, frame.fromRow + static_cast<double>(i) / SAMPLES_PER_ROW);
        values.push_back(value);
        low = fmin(low, value);
        high = fmax(high, value);
    }
    double span = high > low ? high - low : 1.0; // a flat lane sits on its baseline
    // SVG's y grows downwards, so low lands on the lane's bottom edge and high on its top. With a
    // range of 0 to 2, the value 0.5 sits 12 pixels above the bottom, at top + 36.
    auto y = [&](double value) { return top + LANE_HEIGHT - (value - low) / span * LANE_HEIGHT; };
    std::string name = _Plot_Escape(track.name);
    fprintf(out, "<g class=\"lane\" data-track=\"%s\">\n", name.c_str());
    fprintf(out, "<rect x=\"%d\" y=\"%d\" width=\"%.1f\" height=\"%d\" fill=\"none\" stroke=\"#dddddd\"/>\n", LABEL_WIDTH, top,
            frame.X(frame.toRow) - LABEL_WIDTH, LANE_HEIGHT);
    fprintf(out, "<text x=\"6\" y=\"%d\" class=\"name\">%s</text>\n", top + 20, name.c_str());
    fprintf(out, "<text x=\"6\" y=\"%d\" class=\"range\">%g .. %g</text>\n", top + 36, low, high);
    fprintf(out, "<polyline fill=\"none\" stroke=\"#222\" stroke-width=\"1.2\" points=\"");
    for (int i = 0; i <= samples; ++i)
        fprintf(out, "%.1f,%.1f ", frame.X(frame.fromRow + static_cast<double>(i) / SAMPLES_PER_ROW), y(values[i]));
    fprintf(out, "\"/>\n");
    for (const track_key& key : track.keys) {
        if (key.row < frame.fromRow || key.row > frame.toRow) continue;
        // An unknown type takes the first colour, which keeps the index inside KEY_COLOURS.
        int type = key.type >= KEY_STEP && key.type <= KEY_RAMP ? key.type : 0;
        fprintf(out, "<circle class=\"key %s\" data-track=\"%s\" data-row=\"%d\" cx=\"%.1f\" cy=\"%.1f\" r=\"3.5\" fill=\"%s\"/>\n",
                TrackTable_TypeName(key.type), name.c_str(), key.row, frame.X(key.row), y(key.value), KEY_COLOURS[type]);
    }
    fprintf(out, "</g>\n");
}

// The waveform: the envelope mirrored about the lane's middle, one point per bin, and a tick on each onset.
static void _Plot_Music(FILE* out, const PlotMusic& music, const PlotFrame& frame, int top)
{
    double middle = top + WAVE_HEIGHT / 2.0, half = WAVE_HEIGHT / 2.0 - 2;
    // Rows become bins by binsPerRow, cut to whole bins: at 2.5 bins a row, row 8 starts at bin
    // 20. endBin is exclusive and held to the envelope's size, so music shorter than the plot just
    // ends early, and music that ends before fromRow draws an empty polygon.
    size_t firstBin = static_cast<size_t>(frame.fromRow * music.binsPerRow);
    size_t endBin = static_cast<size_t>(frame.toRow * music.binsPerRow);
    if (endBin > music.envelope.size()) endBin = music.envelope.size();
    fprintf(out, "<g class=\"music\">\n<text x=\"6\" y=\"%d\" class=\"name\">music</text>\n", top + 20);
    fprintf(out, "<polygon fill=\"#8fa8c8\" stroke=\"none\" points=\"");
    for (size_t bin = firstBin; bin < endBin; ++bin)
        fprintf(out, "%.1f,%.1f ", frame.X(bin / music.binsPerRow), middle - music.envelope[bin] * half);
    // The lower edge runs back from right to left, so the outline closes without crossing itself.
    // The test comes before the decrement, which lets the unsigned counter reach bin 0 and stop
    // there.
    for (size_t bin = endBin; bin-- > firstBin;)
        fprintf(out, "%.1f,%.1f ", frame.X(bin / music.binsPerRow), middle + music.envelope[bin] * half);
    fprintf(out, "\"/>\n");
    for (double row : music.onsetRows) {
        if (row < frame.fromRow || row > frame.toRow) continue;
        fprintf(out, "<line class=\"onset\" data-row=\"%.2f\" x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%d\" stroke=\"#d9534f\"/>\n",
                row, frame.X(row), top, frame.X(row), top + 8);
    }
    fprintf(out, "</g>\n");
}

static void _Plot_Legend(FILE* out, int y)
{
    for (int type = 0; type < 4; ++type) {
        fprintf(out, "<circle cx=\"%d\" cy=\"%d\" r=\"4\" fill=\"%s\"/>", LABEL_WIDTH + type * 90, y, KEY_COLOURS[type]);
        fprintf(out, "<text x=\"%d\" y=\"%d\" class=\"range\">%s</text>\n", LABEL_WIDTH + type * 90 + 8, y + 4,
                TrackTable_TypeName(static_cast<key_type>(type)));
    }
}

// Looks only at each track's last key, so keys must be in row order. Without any keys the result
// is 0.
int TrackPlot_LastRow(const std::vector<TrackText>& tracks)
{
    int last = 0;
    for (const TrackText& track : tracks)
        if (!track.keys.empty() && track.keys.back().row > last) last = track.keys.back().row;
    return last;
}

bool TrackPlot_Write(const char* path, const std::vector<TrackText>& tracks, const SyncTiming& timing, int fromRow, int toRow,
                     const PlotMusic* music, std::string* error)
{
    TextFile text;
    FILE* out = TextFile_Open(&text);
    if (out == nullptr) {
        *error = std::string(path) + ": out of memory";
        return false;
    }
    PlotFrame frame = {fromRow, toRow, timing};
    int lanesTop = TOP + (music != nullptr ? WAVE_HEIGHT + LANE_GAP : 0);
    // The 40 pixels below the lanes hold the legend. Two tracks without music give 56 + 2 * 56 +
    // 40 = 208: grid and scene lines end at 168, just under the last lane, and the legend sits at
    // 194.
    int height = lanesTop + static_cast<int>(tracks.size()) * (LANE_HEIGHT + LANE_GAP) + 40;
    fprintf(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    fprintf(out, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">\n", frame.Width(),
            height, frame.Width(), height);
    fprintf(out, "<style>text { font-family: sans-serif; font-size: 11px; fill: #333; } .name { font-weight: bold; } "
                 ".row, .range { font-size: 9px; fill: #777; } .scene-label { font-size: 10px; fill: #000; }</style>\n");
    fprintf(out, "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n");
    // SVG paints in document order: the grid goes first to lie behind the curves, the scene lines
    // after the lanes to stay visible across them.
    _Plot_Grid(out, frame, height - 30);
    if (music != nullptr) _Plot_Music(out, *music, frame, TOP);
    for (size_t i = 0; i < tracks.size(); ++i)
        _Plot_Lane(out, tracks[i], frame, lanesTop + static_cast<int>(i) * (LANE_HEIGHT + LANE_GAP));
    _Plot_Scenes(out, tracks, frame, height - 30);
    _Plot_Legend(out, height - 14);
    fprintf(out, "</svg>\n");
    // TextFile_Save frees the text whether or not it succeeds, and leaves errno set for the
    // message.
    if (TextFile_Save(&text, path) != 0) {
        *error = std::string(path) + ": cannot write the file: " + strerror(errno);
        return false;
    }
    return true;
}
