/*
 * Turns a game body into a checksummed JSON document and back, and moves that document to and from
 * disk. Write runs Encode, puts the text in a temporary file, links the existing save as backup
 * and only then renames the new file into place, so that order must stay. Load tries the save and
 * then its backup, passing each through ReadAll, Decode and the caller's check. No state is held
 * between calls.
 */
#include "engine/save/SaveFile.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

using nlohmann::json;

namespace {
constexpr const char* kFormat = "aldeia-save";

// FNV-1a, 64 bits: enough to tell a torn or edited file from the one written.
std::string Checksum(std::string_view body) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : body) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    // Sixteen zero-padded hex digits and the terminator.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

bool ReadAll(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    // An empty file still returns true with empty text, which Decode then refuses as invalid JSON.
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

bool WriteFlushed(const std::string& file, const std::string& text) {
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Order matters: fflush hands the stdio buffer to the kernel, and fsync can only push to disk
    // what the kernel already has.
    ok = ok && std::fflush(f) == 0;
    ok = ok && ::fsync(fileno(f)) == 0;
    // fclose stands first so the handle is closed even after an earlier failure.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

void SyncFolder(const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, meaning the current folder. Failure here is not
    // reported, as the rename has already happened.
    FILE* d = std::fopen(folder.empty() ? "." : folder.c_str(), "r");
    if (!d) return;
    ::fsync(fileno(d));
    std::fclose(d);
}
}  // namespace

namespace SaveFile {

std::string Encode(const json& game) {
    const std::string body = game.dump();
    json doc = {{"formato", kFormat}, {"versao", kVersion}, {"soma", Checksum(body)}, {"jogo", game}};
    return doc.dump() + "\n";
}

bool Decode(std::string_view text, json& game, std::string& why) {
    // With exceptions off, bad JSON comes back as a discarded value.
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        why = "arquivo danificado (JSON inválido)";
        return false;
    }
    auto format = doc.find("formato");
    if (format == doc.end() || *format != kFormat) {
        why = "arquivo danificado (não é um jogo salvo)";
        return false;
    }
    auto version = doc.find("versao");
    if (version == doc.end() || !version->is_number_integer()) {
        why = "arquivo danificado (sem versão)";
        return false;
    }
    const long long v = version->get<long long>();
    const std::string reads =
        " (esta versão do jogo lê da " + std::to_string(kOldestVersion) + " à " + std::to_string(kVersion) + ")";
    // With versions 2 to 3 readable, a 4 is refused here and a 1 just below.
    if (v > kVersion) {
        why = "versão desconhecida " + version->dump() + reads;
        return false;
    }
    if (v < kOldestVersion) {
        why = "versão antiga " + version->dump() + reads;
        return false;
    }
    auto sum = doc.find("soma");
    auto body = doc.find("jogo");
    if (sum == doc.end() || !sum->is_string() || body == doc.end() || !body->is_object()) {
        why = "arquivo danificado (sem soma ou sem jogo)";
        return false;
    }
    // The sum is taken over the body dumped again, not the file's raw bytes, so it relies on dump
    // giving the same text for equal content.
    if (Checksum(body->dump()) != sum->get<std::string>()) {
        why = "arquivo danificado (a soma não confere)";
        return false;
    }
    // Reached only when every test passed; a refusal leaves `game` untouched.
    game = std::move(*body);
    return true;
}

std::string BackupPath(const std::string& path) { return path + ".bak"; }

bool Write(const std::string& path, const json& game, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p(path);
    // The error code is ignored because a missing folder makes the write below fail.
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    const std::string pid = std::to_string(::getpid());
    const std::string tmp = path + ".tmp." + pid;
    if (!WriteFlushed(tmp, Encode(game))) {
        std::remove(tmp.c_str());
        why = "não foi possível gravar " + tmp;
        return false;
    }
    // The save there now becomes the backup, by a second name for the same file, so the save
    // itself never goes missing; a damaged one is not let over a good backup.
    std::string old, why2;
    json oldGame;
    if (ReadAll(path, old) && Decode(old, oldGame, why2)) {
        const std::string link = BackupPath(path) + ".tmp." + pid;
        // link() fails if the name exists, so a leftover is cleared first.
        std::remove(link.c_str());
        if (::link(path.c_str(), link.c_str()) == 0 && std::rename(link.c_str(), BackupPath(path).c_str()) != 0)
            std::remove(link.c_str());
    }
    // Path and backup may now name one file; renaming replaces only the path's entry, leaving the
    // old contents under the backup name.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        why = "não foi possível substituir " + path;
        return false;
    }
    SyncFolder(p.parent_path());
    return true;
}

std::optional<Loaded> Load(const std::string& path, const std::function<bool(const json&, std::string&)>& check,
                           const std::function<void(const std::string&)>& refused) {
    bool anyFile = false;
    for (const std::string& file : {path, BackupPath(path)}) {
        std::string text;
        if (!ReadAll(file, text)) continue;
        anyFile = true;
        Loaded l{{}, file};
        std::string why;
        // An empty `check` accepts any body that decodes, but `refused` must be callable.
        if (Decode(text, l.game, why) && (!check || check(l.game, why))) return l;
        refused("jogo salvo recusado: " + file + ": " + why);
    }
    if (!anyFile) refused("nenhum jogo salvo em " + path);
    return std::nullopt;
}
}  // namespace SaveFile
