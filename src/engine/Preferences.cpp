/*
 * Keeps named int, float and string settings in memory and stores them as one JSON object. Open
 * fills the store through Parse, the getters fall back to the caller's default when a key is
 * absent or of another kind, and the setters change memory only, so nothing reaches the disk until
 * Save. Save writes a temporary file and renames it over the old one.
 */
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

#include "platform/Services.h"
#include "platform/World.h"

using nlohmann::json;

namespace {
void Warn(const std::string& text) {
    if (World* w = World::Current()) w->log().Write(LogLevel::Warning, text);
    else std::fprintf(stderr, "[warning] %s\n", text.c_str());
}
}  // namespace

Preferences::Preferences(std::string path) { Open(std::move(path)); }

// Starts from an empty store in each case, so a missing or unreadable file means defaults. The
// path is kept even then and is where the next Save writes.
void Preferences::Open(std::string path) {
    path_ = std::move(path);
    values_.clear();
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;  // first run: no store yet
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    if (!Parse(ss.str(), *this, error)) {
        values_.clear();
        Warn("preferências ilegíveis em " + path_ + " (" + error + "): valores padrão");
    }
}

// A broken document returns false before values_ is touched; a single bad entry is only skipped
// with a warning and the rest still load.
bool Preferences::Parse(std::string_view text, Preferences& into, std::string& error) {
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        error = "JSON inválido";
        return false;
    }
    if (!doc.is_object()) {
        error = "a raiz não é um objeto";
        return false;
    }
    into.values_.clear();
    for (auto& [key, v] : doc.items()) {
        Value val{};
        if (v.is_number_integer() || v.is_number_unsigned()) {
            auto i = v.get<long long>();
            // Checked before narrowing: 3000000000 does not fit an int and is dropped, not
            // wrapped.
            if (i < INT32_MIN || i > INT32_MAX) {
                Warn("preferência '" + key + "' fora do intervalo: ignorada");
                continue;
            }
            val.kind = Value::Kind::Int;
            val.i = static_cast<int>(i);
        } else if (v.is_number_float()) {
            double d = v.get<double>();
            // The bound lies just under the largest float (about 3.4e38), so the cast below stays
            // in range; 1e39 is dropped.
            if (!std::isfinite(d) || std::fabs(d) > 3.0e38) {
                Warn("preferência '" + key + "' fora do intervalo: ignorada");
                continue;
            }
            val.kind = Value::Kind::Float;
            val.f = static_cast<float>(d);
        } else if (v.is_string()) {
            val.kind = Value::Kind::String;
            val.s = v.get<std::string>();
        } else {
            Warn("preferência '" + key + "' de tipo inválido: ignorada");
            continue;
        }
        into.values_.emplace_back(key, std::move(val));
    }
    return true;
}

const Preferences::Value* Preferences::find(const std::string& key) const {
    for (auto& [k, v] : values_)
        if (k == key) return &v;
    return nullptr;
}

// Finds the key's value or appends an empty one. The reference points into the vector, so it holds
// only until the next insertion or removal.
Preferences::Value& Preferences::slot(const std::string& key) {
    for (auto& [k, v] : values_)
        if (k == key) return v;
    values_.emplace_back(key, Value{});
    return values_.back().second;
}

int Preferences::GetInt(const std::string& key, int d) const {
    const Value* v = find(key);
    if (!v) return d;
    if (v->kind != Value::Kind::Int) {
        Warn("preferência '" + key + "' não é inteira: usando o padrão");
        return d;
    }
    return v->i;
}

float Preferences::GetFloat(const std::string& key, float d) const {
    const Value* v = find(key);
    if (!v) return d;
    if (v->kind == Value::Kind::Float) return v->f;
    if (v->kind == Value::Kind::Int) return static_cast<float>(v->i);  // 1 written by hand is 1.0
    Warn("preferência '" + key + "' não é numérica: usando o padrão");
    return d;
}

std::string Preferences::GetString(const std::string& key, const std::string& d) const {
    const Value* v = find(key);
    if (!v) return d;
    if (v->kind != Value::Kind::String) {
        Warn("preferência '" + key + "' não é texto: usando o padrão");
        return d;
    }
    return v->s;
}

void Preferences::SetInt(const std::string& key, int i) {
    // The whole value is replaced, kind included, so a key that held text becomes an int and the
    // old text is gone.
    Value& v = slot(key);
    v = Value{Value::Kind::Int, i, 0, {}};
}
void Preferences::SetFloat(const std::string& key, float f) {
    Value& v = slot(key);
    v = Value{Value::Kind::Float, 0, f, {}};
}
void Preferences::SetString(const std::string& key, std::string s) {
    Value& v = slot(key);
    v = Value{Value::Kind::String, 0, 0, std::move(s)};
}
bool Preferences::HasKey(const std::string& key) const { return find(key) != nullptr; }
void Preferences::DeleteKey(const std::string& key) {
    for (auto it = values_.begin(); it != values_.end(); ++it)
        if (it->first == key) {
            // Erasing invalidates the iterator, hence the return at once; slot keeps keys unique,
            // so there is no second match to look for.
            values_.erase(it);
            return;
        }
}

std::string Preferences::Serialize() const {
    json doc = json::object();
    for (auto& [k, v] : values_) {
        switch (v.kind) {
            case Value::Kind::Int: doc[k] = v.i; break;
            // Widening to double is exact, so the float comes back unchanged: 0.1f is written as
            // 0.10000000149011612 and reads as 0.1f again.
            case Value::Kind::Float: doc[k] = static_cast<double>(v.f); break;
            case Value::Kind::String: doc[k] = v.s; break;
        }
    }
    return doc.dump(2) + "\n";
}

bool Preferences::Save() {
    if (path_.empty()) return true;  // an in-memory store
    std::error_code ec;
    std::filesystem::path p(path_);
    // An error here is not tested, because the fopen below then fails and reports it.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    // In the same folder as the target, so the rename stays within one file system.
    std::string tmp = path_ + ".tmp";
    std::string text = Serialize();
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        Warn("não foi possível gravar as preferências em " + path_);
        return false;
    }
    size_t written = writeFn ? writeFn(f, text.data(), text.size()) : std::fwrite(text.data(), 1, text.size(), f);
    bool ok = written == text.size();
    // The order matters: fflush hands the C buffer to the kernel, fsync puts it on disk, and only
    // then may the rename replace the old file.
    ok = ok && std::fflush(f) == 0;
    ok = ok && ::fsync(fileno(f)) == 0;
    // fclose stands first so that the file is closed even when an earlier step failed.
    ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = std::rename(tmp.c_str(), path_.c_str()) == 0;
    if (!ok) {
        std::remove(tmp.c_str());
        Warn("não foi possível gravar as preferências em " + path_ + ": o arquivo anterior foi mantido");
    }
    return ok;
}
