// The part of libsndfile's interface that the sound loader uses, for the browser, where WAV files are
// not read: opening always fails with that reason, so Sound_Load and WAV music say so and give null.
#pragma once
#include <cstddef>

typedef long long sf_count_t;
struct SNDFILE;
struct SF_INFO {
    sf_count_t frames;
    int samplerate, channels, format, sections, seekable;
};
enum { SFM_READ = 0x10, SFC_SET_SCALE_FLOAT_INT_READ = 0x1014, SF_TRUE = 1 };

inline SNDFILE* sf_open(const char*, int, SF_INFO*) { return nullptr; }
inline const char* sf_strerror(SNDFILE*) { return "WAV files are not read in the browser (use Ogg Vorbis there)"; }
inline int sf_close(SNDFILE*) { return 0; }
inline int sf_command(SNDFILE*, int, void*, int) { return 0; }
inline sf_count_t sf_readf_short(SNDFILE*, short*, sf_count_t) { return 0; }
