// Browser Ogg decoding: the loader's libvorbisfile calls answered by stb_vorbis (Debian's libstb-dev
// ships it as source). Leaves to the platform: nothing; the music loader's checks are its own.
#include <vorbis/vorbisfile.h>

#include <cstring>

#define STB_VORBIS_HEADER_ONLY // the decoder itself is compiled once, in web-stb.c
#include <stb/stb_vorbis.h>

// The decoder reads the stream from the file's current position and leaves the file open.
int ov_test_callbacks(void* file, OggVorbis_File* vf, const char*, long, ov_callbacks)
{
    int error = 0;
    vf->decoder = stb_vorbis_open_file(static_cast<FILE*>(file), 0, &error, nullptr);
    if (vf->decoder == nullptr) return OV_ENOTVORBIS;
    stb_vorbis_info info = stb_vorbis_get_info(vf->decoder);
    vf->info.channels = info.channels;
    vf->info.rate = static_cast<long>(info.sample_rate);
    return 0;
}

int ov_test_open(OggVorbis_File*) { return 0; }

int ov_open_callbacks(void* file, OggVorbis_File* vf, const char* initial, long initialBytes, ov_callbacks callbacks)
{
    return ov_test_callbacks(file, vf, initial, initialBytes, callbacks);
}

vorbis_info* ov_info(OggVorbis_File* vf, int) { return &vf->info; }

ogg_int64_t ov_pcm_total(OggVorbis_File* vf, int) { return stb_vorbis_stream_length_in_samples(vf->decoder); }

long ov_read(OggVorbis_File* vf, char* buffer, int length, int bigEndian, int wordSize, int isSigned, int*)
{
    if (bigEndian != 0 || wordSize != 2 || isSigned != 1 || vf->info.channels <= 0) return OV_EINVAL;
    int frames = stb_vorbis_get_samples_short_interleaved(vf->decoder, vf->info.channels, reinterpret_cast<short*>(buffer),
                                                          length / 2);
    return static_cast<long>(frames) * vf->info.channels * 2;
}

int ov_raw_seek(OggVorbis_File* vf, ogg_int64_t position)
{
    if (position != 0) return OV_ENOSEEK;
    return stb_vorbis_seek_start(vf->decoder) ? 0 : OV_EREAD;
}

int ov_clear(OggVorbis_File* vf)
{
    if (vf->decoder != nullptr) stb_vorbis_close(vf->decoder);
    vf->decoder = nullptr;
    return 0;
}
