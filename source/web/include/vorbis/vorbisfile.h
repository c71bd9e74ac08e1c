// The part of libvorbisfile's interface that the music loader uses, answered by stb_vorbis in the
// browser (where libvorbisfile is not built): the loader's own code, checks and messages then run
// unchanged on both platforms. Only reading from an open FILE is offered.
#pragma once
#include <cstdio>

struct stb_vorbis;

typedef long long ogg_int64_t;

struct vorbis_info {
    int channels;
    long rate;
};

struct ov_callbacks {
    int closeFile; // the one setting the loader uses: OV_CALLBACKS_NOCLOSE
};
static const ov_callbacks OV_CALLBACKS_NOCLOSE = {0};

struct OggVorbis_File {
    stb_vorbis* decoder;
    vorbis_info info;
};

enum { OV_EOF = -2, OV_HOLE = -3, OV_EREAD = -128, OV_EFAULT = -129, OV_EINVAL = -131, OV_ENOTVORBIS = -132, OV_EBADLINK = -137,
       OV_ENOSEEK = -138 };

int ov_open_callbacks(void* file, OggVorbis_File* vf, const char* initial, long initialBytes, ov_callbacks callbacks);
int ov_test_callbacks(void* file, OggVorbis_File* vf, const char* initial, long initialBytes, ov_callbacks callbacks);
int ov_test_open(OggVorbis_File* vf);
vorbis_info* ov_info(OggVorbis_File* vf, int link);
ogg_int64_t ov_pcm_total(OggVorbis_File* vf, int link);
long ov_read(OggVorbis_File* vf, char* buffer, int length, int bigEndian, int wordSize, int isSigned, int* section); // 16-bit little-endian signed only
int ov_raw_seek(OggVorbis_File* vf, ogg_int64_t position); // to the start only
int ov_clear(OggVorbis_File* vf);
