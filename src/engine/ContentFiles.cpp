#include "engine/ContentFiles.h"

#include <SDL_rwops.h>

#include <memory>

namespace {
struct Closer {
    void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};
using File = std::unique_ptr<SDL_RWops, Closer>;

File Open(const std::filesystem::path& file) { return File(SDL_RWFromFile(file.string().c_str(), "rb")); }

// Reads until `length` bytes are in or nothing more comes (SDL2 reports the end and an error
// alike); the bytes read.
size_t ReadInto(SDL_RWops* rw, char* at, size_t length) {
    size_t got = 0;
    while (got < length) {
        const size_t n = SDL_RWread(rw, at + got, 1, length - got);
        if (n == 0) break;
        got += n;
    }
    return got;
}
}  // namespace

namespace ContentFiles {

bool Read(const std::filesystem::path& file, std::string& out, size_t maxBytes) {
    out.clear();
    File rw = Open(file);
    if (!rw) return false;
    const Sint64 size = SDL_RWsize(rw.get());
    if (size >= 0) {
        if (static_cast<unsigned long long>(size) > maxBytes) return false;
        out.resize(static_cast<size_t>(size));
        if (ReadInto(rw.get(), out.data(), out.size()) != out.size()) {
            out.clear();
            return false;  // shorter than it said: cut off under us, or a read failed
        }
        return true;
    }
    // A stream of unknown size: in pieces, up to the bound.
    char piece[64 * 1024];
    for (;;) {
        const size_t n = SDL_RWread(rw.get(), piece, 1, sizeof piece);
        if (n == 0) break;
        if (out.size() + n > maxBytes) {
            out.clear();
            return false;
        }
        out.append(piece, n);
    }
    return true;
}

bool Exists(const std::filesystem::path& file) { return static_cast<bool>(Open(file)); }

long long Size(const std::filesystem::path& file) {
    File rw = Open(file);
    if (!rw) return -1;
    const Sint64 size = SDL_RWsize(rw.get());
    return size < 0 ? -1 : static_cast<long long>(size);
}

long long ReadAt(const std::filesystem::path& file, size_t offset, size_t length, std::string& out) {
    File rw = Open(file);
    if (!rw) return -1;
    if (SDL_RWseek(rw.get(), static_cast<Sint64>(offset), RW_SEEK_SET) < 0) return -1;
    const size_t before = out.size();
    out.resize(before + length);
    const size_t got = ReadInto(rw.get(), out.data() + before, length);
    out.resize(before + got);
    return static_cast<long long>(got);
}

}  // namespace ContentFiles
