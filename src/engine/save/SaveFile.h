#pragma once
// The save file: versioned JSON with a checksum of its body, written atomically (a temporary
// file unique to the process, flushed, renamed over the save) with the previous good save kept
// as a backup beside it. Nothing here deletes a save: a refused file stays for the player.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SaveFile {
// 3 adds the animators' state and the random source's; a save of 2 still loads (its
// animators start as the scene starts them, its draws as this process draws). 1 kept whole
// objects, not what changed, and is refused.
inline constexpr int kVersion = 3;
inline constexpr int kOldestVersion = 2;

// The whole file for a game body.
[[nodiscard]] std::string Encode(const nlohmann::json& game);
// The game body of a file's text; false with the reason when it is damaged or of a version
// this build does not read.
[[nodiscard]] bool Decode(std::string_view text, nlohmann::json& game, std::string& why);

[[nodiscard]] std::string BackupPath(const std::string& path);

// Writes `game` to `path`; the save that was there (when it decodes) becomes the backup.
// False with the reason when nothing new was written (the old files are then as they were).
bool Write(const std::string& path, const nlohmann::json& game, std::string& why);

struct Loaded {
    nlohmann::json game;
    std::string file;  // the save or its backup
};
// The save, else its backup. `check` may refuse a body that decodes (a scene not in the build);
// each refusal is one line naming the file, passed to `refused`.
[[nodiscard]] std::optional<Loaded> Load(const std::string& path,
                                         const std::function<bool(const nlohmann::json&, std::string&)>& check,
                                         const std::function<void(const std::string&)>& refused);
}  // namespace SaveFile
