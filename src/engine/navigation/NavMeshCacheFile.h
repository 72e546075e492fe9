#pragma once
// A built navigation mesh kept in a file, stamped with the fingerprint of the input it was
// built from and a checksum of its bytes: a file that matches neither (stale, cut short,
// damaged) is ignored and the mesh is built again.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class NavMeshCacheFile final {
public:
    // The Detour tile data of `file` when it was made from input with `inputHash`.
    static bool Read(const std::filesystem::path& file, uint64_t inputHash, std::vector<unsigned char>& bytes,
                     int& polygons);
    // The same, saying why a file was not taken: none there, made from other input, or not
    // whole (`why` then names the fault).
    enum class Outcome { Read, Missing, Stale, Damaged };
    static Outcome Read(const std::filesystem::path& file, uint64_t inputHash, std::vector<unsigned char>& bytes,
                        int& polygons, std::string& why);
    // Writes through a temporary file and a rename, so a crash never leaves half a file.
    static bool Write(const std::filesystem::path& file, uint64_t inputHash, const unsigned char* bytes, size_t size,
                      int polygons);
};
