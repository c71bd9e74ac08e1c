// Text built in memory and saved through a temporary file.
#include "text-file.h"

#include <cerrno>
#include <cstdlib>

#include "vrel/vrel-file.h"

FILE* TextFile_Open(TextFile* file)
{
    // The stream writes through the addresses of data and size, so the struct must not move until
    // TextFile_Save has closed the stream; only then are both final.
    file->stream = open_memstream(&file->data, &file->size);
    return file->stream;
}

int TextFile_Save(TextFile* file, const char* path)
{
    int result = -1;
    if (file->stream == nullptr) {
        errno = ENOMEM;
    } else if (fclose(file->stream) != 0) {
        errno = ENOMEM;
    } else {
        result = vrel_SaveFile(path, file->data, file->size);
    }
    // Held across free, so that the caller reads the save's errno.
    int failure = errno;
    file->stream = nullptr;
    free(file->data);
    file->data = nullptr;
    errno = failure;
    return result;
}
