#pragma once
// Every read of the game's content goes through here, on SDL_RWops: on a phone the content is
// the APK's assets, which can be opened by name but neither listed nor written. So nothing
// here lists a folder or writes; what the game writes goes under the preferences folder.
#include <cstddef>
#include <filesystem>
#include <string>

namespace ContentFiles {
// The largest file read whole; anything bigger is not content of ours.
inline constexpr size_t kMaxBytes = size_t{256} << 20;

// The whole file into `out`; false (and `out` empty) when it cannot be opened, is bigger than
// `maxBytes` or a read fails.
bool Read(const std::filesystem::path& file, std::string& out, size_t maxBytes = kMaxBytes);
// Whether the file can be opened for reading.
[[nodiscard]] bool Exists(const std::filesystem::path& file);
// The file's size in bytes; -1 when it cannot be opened or its size is not known.
[[nodiscard]] long long Size(const std::filesystem::path& file);
// Up to `length` bytes from `offset` on, appended to `out`; the bytes read, or -1 when the file
// cannot be opened or the seek or a read fails.
long long ReadAt(const std::filesystem::path& file, size_t offset, size_t length, std::string& out);
}  // namespace ContentFiles
