/*
 * Stores one navigation mesh tile per file as a fixed header followed by the raw tile bytes, and
 * loads it back only when every check passes. Both directions share the header layout and the
 * checksum, so they must change together. Loading goes from cheap checks to costly ones: presence,
 * length, magic, input hash, ranges, then the checksum over the tile. The caller's outputs are
 * assigned only at the very end, so a refused file leaves them as they were.
 */
#include "engine/navigation/NavMeshCacheFile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/ContentFiles.h"

namespace {

constexpr char kMagic[8] = {'A', 'L', 'D', 'N', 'A', 'V', '0', '1'};
// Far above any village tile; a bigger size field means a damaged file.
constexpr uint32_t kMaxBytes = 64u * 1024 * 1024;

// Copied to and from disk as raw memory, so field order, widths and byte order are the file
// format. The fields add up to 32 bytes without padding.
struct Header {
    char magic[8];
    uint64_t inputHash;
    uint64_t checksum;
    uint32_t size;
    int32_t polygons;
};

// Covers the tile bytes alone; header fields are guarded by the magic, hash and range checks
// instead.
uint64_t Checksum(const unsigned char* p, size_t n) {
    uint64_t h = 1469598103934665603ULL;
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ULL;
    }
    return h;
}

}  // namespace

bool NavMeshCacheFile::Read(const std::filesystem::path& file, uint64_t inputHash, std::vector<unsigned char>& bytes,
                            int& polygons) {
    std::string why;
    return Read(file, inputHash, bytes, polygons, why) == Outcome::Read;
}

NavMeshCacheFile::Outcome NavMeshCacheFile::Read(const std::filesystem::path& file, uint64_t inputHash,
                                                 std::vector<unsigned char>& bytes, int& polygons, std::string& why) {
    // The shipped mesh lies with the content (a phone's packaged assets): read as content.
    if (!ContentFiles::Exists(file)) return Outcome::Missing;
    std::string text;
    if (!ContentFiles::Read(file, text, sizeof(Header) + kMaxBytes)) {
        why = "cannot be read";
        return Outcome::Damaged;
    }
    Header h{};
    if (text.size() < sizeof h) {
        why = "shorter than its header";
        return Outcome::Damaged;
    }
    std::memcpy(&h, text.data(), sizeof h);
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) {
        why = "not a navigation mesh file";
        return Outcome::Damaged;
    }
    // Tested before the size fields, so a file made from other input counts as stale even if the
    // rest of it is damaged.
    if (h.inputHash != inputHash) return Outcome::Stale;
    if (h.size == 0 || h.size > kMaxBytes || h.polygons <= 0) {
        why = "size " + std::to_string(h.size) + " or polygon count " + std::to_string(h.polygons) + " out of range";
        return Outcome::Damaged;
    }
    // The subtraction cannot wrap, since the header's length was checked above. A 132-byte file
    // holds a tile of 100 bytes, while a size of 101 is cut short; extra trailing bytes are
    // ignored.
    if (text.size() - sizeof h < h.size) {
        why = "cut short";
        return Outcome::Damaged;
    }
    std::vector<unsigned char> data(text.begin() + sizeof h,
                                    text.begin() + static_cast<std::ptrdiff_t>(sizeof h + h.size));
    if (Checksum(data.data(), data.size()) != h.checksum) {
        why = "checksum does not match";
        return Outcome::Damaged;
    }
    bytes = std::move(data);
    polygons = h.polygons;
    return Outcome::Read;
}

bool NavMeshCacheFile::Write(const std::filesystem::path& file, uint64_t inputHash, const unsigned char* bytes,
                             size_t size, int polygons) {
    if (!bytes || size == 0 || size > kMaxBytes) return false;
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.inputHash = inputHash;
    h.checksum = Checksum(bytes, size);
    h.size = static_cast<uint32_t>(size);
    h.polygons = polygons;
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    bool ok = false;
    {
        // The inner scope closes the stream before the rename below.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (out) {
            out.write(reinterpret_cast<const char*>(&h), sizeof h);
            out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
            out.flush();
            ok = static_cast<bool>(out);
        }
    }
    if (ok) {
        std::filesystem::rename(tmp, file, ec);
        ok = !ec;
    }
    // Reuses `ec`, which is harmless because `ok` already holds the result.
    if (!ok) std::filesystem::remove(tmp, ec);
    return ok;
}
