// Packed files: the index at the program's end read once, at the first file opened, and each packed
// file handed out as a stream over its bytes in memory.
#include "vrel/vrel-packed.h"

#include <unistd.h>
#ifdef __linux__
#include <sys/mman.h> // memfd_create
#endif
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include "windows/win-headers.h"
#endif

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "vrel-packed-internal.h"
#include "vrel-platform.h"

// The footer closes the program file and ends in this mark: a 4-byte count, an 8-byte index
// offset, an 8-byte packing start, then these 8 bytes, 28 in all.
static const char MAGIC[8] = {'V', 'R', 'E', 'L', 'P', 'A', 'C', 'K'};
static const size_t FOOTER_BYTES = 4 + 8 + 8 + sizeof(MAGIC);

// Offsets count from the packing's start, not the program's. Streams may point straight into
// bytes, so it must not change once files are handed out.
struct PackedFiles {
    std::vector<char> bytes;                                  // the packing, from its start
    std::map<std::string, std::pair<size_t, size_t>> files;   // name: offset and size in bytes
};

// Little-endian, whatever the machine: 01 02 00 00 gives 0x0201, 513. The unsigned cast keeps a
// byte above 127 from spreading its sign over the value.
static uint64_t _Packed_Number(const char* at, int bytes)
{
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(at[i]);
    return value;
}

// Reads the index; false when it does not check out (every offset and size inside the packing).
static bool _Packed_ReadIndex(PackedFiles* packed, uint32_t count, uint64_t indexAt)
{
    const std::vector<char>& bytes = packed->bytes;
    if (bytes.size() < FOOTER_BYTES) return false; // a start inside the footer itself
    size_t at = indexAt, end = bytes.size() - FOOTER_BYTES;
    if (indexAt > end) return false;
    for (uint32_t i = 0; i < count; ++i) {
        // Lengths are compared with what is left, end - at, which cannot wrap because at never
        // passes end.
        if (end - at < 4) return false;
        uint64_t nameLength = _Packed_Number(&bytes[at], 4);
        at += 4;
        if (end - at < nameLength + 16) return false;
        std::string name(&bytes[at], nameLength);
        at += nameLength;
        uint64_t offset = _Packed_Number(&bytes[at], 8), size = _Packed_Number(&bytes[at + 8], 8);
        at += 16;
        // Packed data lies before the index. Subtracting avoids a sum that could overflow: with
        // the index at 100, offset 90 and size 20 fail, as 20 > 10.
        if (offset > indexAt || size > indexAt - offset) return false;
        // A name listed twice keeps its later entry, so the map may hold fewer files than count.
        packed->files[name] = {static_cast<size_t>(offset), static_cast<size_t>(size)};
    }
    // The records must fill the space up to the footer exactly; one named "a.txt" takes 4 + 5 + 16
    // = 25 bytes.
    return at == end;
}

// The packing at the end of a program file; -1 (and nothing kept) when it is marked but damaged.
static int _Packed_ReadFrom(FILE* file, PackedFiles* packed)
{
    char footer[FOOTER_BYTES];
    long size = vrel_FileBytes(file);
    // The size test comes first: it stops a short file, or the -1 of a failed measure, from giving
    // a negative seek.
    bool marked = size >= static_cast<long>(FOOTER_BYTES) && fseek(file, size - static_cast<long>(FOOTER_BYTES), SEEK_SET) == 0 &&
                  fread(footer, 1, FOOTER_BYTES, file) == FOOTER_BYTES && memcmp(footer + FOOTER_BYTES - sizeof(MAGIC), MAGIC, sizeof(MAGIC)) == 0;
    if (!marked) return 0;
    uint32_t count = static_cast<uint32_t>(_Packed_Number(footer, 4));
    uint64_t indexAt = _Packed_Number(footer + 4, 8), start = _Packed_Number(footer + 12, 8);
    bool read = start < static_cast<uint64_t>(size) && fseek(file, static_cast<long>(start), SEEK_SET) == 0;
    if (read) {
        // Runs from start to the end of the file, footer included: a 1000-byte program with start
        // 600 gives 400 bytes, whose index must end at 372.
        packed->bytes.resize(static_cast<size_t>(size - static_cast<long>(start)));
        read = fread(packed->bytes.data(), 1, packed->bytes.size(), file) == packed->bytes.size();
    }
    if (read && _Packed_ReadIndex(packed, count, indexAt)) return static_cast<int>(packed->files.size());
    // A bad record may follow good ones already in the map; clearing it makes every lookup fall
    // through to the disk.
    packed->files.clear();
    packed->bytes.clear();
    packed->bytes.shrink_to_fit();
    return -1;
}

// The packing at the end of the program, when it has one.
static void _Packed_Load(PackedFiles* packed)
{
    std::string program = Platform_ProgramPath();
    FILE* file = program.empty() ? nullptr : fopen(program.c_str(), "rb");
    if (file == nullptr) return;
    if (_Packed_ReadFrom(file, packed) < 0)
        fprintf(stderr, "%s: the files packed into it are damaged; they are read from disk instead\n", program.c_str());
    fclose(file);
}

int _Packed_CountIn(FILE* program)
{
    PackedFiles packed;
    return _Packed_ReadFrom(program, &packed);
}

// call_once lets several threads open their first files together: one loads while the others wait.
// Nothing changes the packing afterwards, so pointers into it stay valid.
static const PackedFiles& _Packed()
{
    static PackedFiles packed;
    static std::once_flag loaded;
    std::call_once(loaded, [] { _Packed_Load(&packed); });
    return packed;
}

static const std::pair<size_t, size_t>* _Packed_Find(const char* path)
{
    const PackedFiles& packed = _Packed();
    while (strncmp(path, "./", 2) == 0) path += 2;
    // Apart from leading "./", the match is exact: "././a.png" finds "a.png", but "b/../a.png"
    // does not.
    auto found = packed.files.find(path);
    return found != packed.files.end() ? &found->second : nullptr;
}

#ifdef _WIN32
// Windows has no stream over memory: a packed file is copied into a temporary file that is gone when
// closed, its descriptor read from the start.
static int _Packed_TemporaryCopy(const std::pair<size_t, size_t>& packed)
{
    char folder[MAX_PATH], name[MAX_PATH];
    DWORD length = GetTempPathA(sizeof(folder), folder);
    if (length == 0 || length >= sizeof(folder) || GetTempFileNameA(folder, "vrl", 0, name) == 0) return -1;
    HANDLE file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // GetTempFileNameA has already created the file, and without an open handle nothing would
        // delete it on closing.
        DeleteFileA(name);
        return -1;
    }
    const char* bytes = _Packed().bytes.data() + packed.first;
    bool written = true;
    for (size_t at = 0; written && at < packed.second;) {
        // WriteFile counts in 32 bits, so larger files go in pieces of at most 1 GiB: 2.5 GiB
        // takes at least three.
        DWORD chunk = static_cast<DWORD>(packed.second - at < (1u << 30) ? packed.second - at : (1u << 30)), wrote = 0;
        written = WriteFile(file, bytes + at, chunk, &wrote, nullptr) && wrote > 0;
        at += wrote;
    }
    int descriptor = written && SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0
                         ? _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY)
                         : -1;
    // Once _open_osfhandle succeeds the descriptor owns the handle, and closing it closes both;
    // only a failure leaves the handle to close here.
    if (descriptor < 0) CloseHandle(file);
    return descriptor;
}
#endif

FILE* vrel_OpenFile(const char* path)
{
    const std::pair<size_t, size_t>* packed = _Packed_Find(path);
    // A packed file wins over one of the same name on disk.
    if (packed == nullptr) return fopen(path, "rb");
#ifdef _WIN32
    int descriptor = _Packed_TemporaryCopy(*packed);
    FILE* file = descriptor >= 0 ? _fdopen(descriptor, "rb") : nullptr;
    if (file == nullptr && descriptor >= 0) _close(descriptor);
    return file;
#else
    if (packed->second == 0) return fopen("/dev/null", "rb"); // fmemopen takes no empty buffer
    // The stream reads the shared bytes without copying them; "rb" never writes, which makes the
    // const_cast sound.
    return fmemopen(const_cast<char*>(&_Packed().bytes[packed->first]), packed->second, "rb");
#endif
}

bool vrel_ReadFile(const char* path, std::string* contents)
{
    FILE* file = vrel_OpenFile(path);
    if (file == nullptr) return false;
    contents->clear();
    char buffer[65536];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0) contents->append(buffer, got);
    // fread gives 0 both at the end and on an error; ferror tells them apart and must be asked
    // before fclose. After an error, contents holds what was read before it.
    bool read = ferror(file) == 0;
    fclose(file);
    return read;
}

bool vrel_CanOpenFile(const char* path) { return _Packed_Find(path) != nullptr || access(path, R_OK) == 0; }

int vrel_OpenPackedDescriptor(const char* path)
{
    const std::pair<size_t, size_t>* packed = _Packed_Find(path);
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // One fixed name: memfd_create refuses names past 249 bytes, and a packed file's may be longer.
    int descriptor = packed != nullptr ? memfd_create("vrel-packed", MFD_CLOEXEC) : -1;
    // Also taken when the file is not packed, so packed is not null below.
    if (descriptor < 0) return -1;
    const char* bytes = &_Packed().bytes[packed->first];
    for (size_t written = 0; written < packed->second;) {
        // write may take fewer bytes than asked, so the loop resumes after those it took.
        ssize_t wrote = write(descriptor, bytes + written, packed->second - written);
        if (wrote <= 0) {
            close(descriptor);
            return -1;
        }
        written += static_cast<size_t>(wrote);
    }
    // Writing left the position at the end, where a reader would find nothing.
    lseek(descriptor, 0, SEEK_SET);
    return descriptor;
#elif defined(_WIN32)
    return packed != nullptr ? _Packed_TemporaryCopy(*packed) : -1;
#else
    (void)packed;
    return -1;
#endif
}

// Puts the position back where it was, so it can be called in the middle of reading; -1 for a
// stream that cannot seek, such as a pipe.
long vrel_FileBytes(FILE* file)
{
    long at = ftell(file);
    if (at < 0 || fseek(file, 0, SEEK_END) != 0) return -1;
    long size = ftell(file);
    fseek(file, at, SEEK_SET);
    return size;
}

int vrel_PackedFileCount() { return static_cast<int>(_Packed().files.size()); }
