// music-reload: a saved music loaded beside the running show, on a thread of its own (decoded, its
// waveform's peaks taken and its audio uploaded), so that the show never stalls while a long file
// loads; the show adopts it once it is in.
#pragma once
#include <string>
#include <vector>

#include "vrel/vrel-music.h"

struct MusicReload;

MusicReload* MusicReload_Start(const std::string& path, double secondsPerPeak); // loading begins at once
bool MusicReload_Ready(const MusicReload* reload); // loaded (or failed): Take will not wait
Music* MusicReload_Take(MusicReload* reload, std::vector<float>* peaks); // waits for the loading, frees the reload; null (told
                                                                        // on stderr) when the file did not load
