// Evaluating all 23 compiled-in tracks at one row, as a frame of the show does.
#include <benchmark/benchmark.h>

#include "sync/track.h"
#include "sync_tracks.h"

// Times one pass over the track list, adding up sync_get_val for each track at a row that stays
// fixed for the whole run.
static void EvaluateAllTracks(benchmark::State& state)
{
    sync_track* const tracks[] = {scene, clear_i, logo_pentaBorder, logo_pentaRadius, logo_pentaScale,
        logo_pentaScaleStep, logo_pentaRotation, logo_pentaRotationStep, logo_pentaIntensity, logo_pentaSharpness,
        logo_pentaAmount, logo_zuvaScale, logo_zuvaY, logo_zuvaColor, logo_textY, logo_textColor, logo_textSize,
        mist_camera_distance, mist_camera_roll, mist_cube_scale, mist_cube_colorLerp, mist_cube_light, mist_text_scale};
    // The fraction puts the lookup between two whole rows, at 100.37 or 300.37.
    double row = static_cast<double>(state.range(0)) + 0.37;
    for (auto _ : state) {
        double sum = 0;
        for (const sync_track* track : tracks) sum += sync_get_val(track, row);
        // Without this the unused sum could let the compiler drop the lookups.
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(EvaluateAllTracks)->Arg(100)->Arg(300);
