/*
 * Keeps ints, floats and strings under string keys in memory and stores them as one JSON file.
 * Open reads the file up to a size limit and Parse fills values_, going member by member when the
 * text as a whole is not valid JSON. Two flags carry the outcome to Save: refused_ stops it from
 * writing, and keepAsBad_ makes it set the old file aside as ".bad" first. The setters change
 * values_ alone, so nothing reaches the disk until Save, which writes a temporary and renames it
 * over the target.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/Services.h"
#include "platform/World.h"

using nlohmann::json;

namespace {
// With no current world the text goes to stderr, so a store used on its own still reports its
// problems.
void Warn(const std::string& text) {
    if (World* w = World::Current())
        w->log().Write(LogLevel::Warning, text);
    else
        std::fprintf(stderr, "[warning] %s\n", text.c_str());
}
}  // namespace

namespace {
// The end of the JSON value starting at `i` (a member's value), at the first ',' or '}' outside
// strings and brackets; npos when the text ends first.
size_t ValueEnd(std::string_view t, size_t i) {
    // Brackets are counted without matching their kinds. In [1,2],"b":3 the comma inside the list
    // is at depth 1, and the one at index 5, at depth 0, ends the value.
    int depth = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '"') {
            // A backslash skips the character after it, so an escaped quote does not end the
            // string. The loop stops on the closing quote and the outer ++i steps past it.
            for (++i; i < t.size() && t[i] != '"'; ++i)
                if (t[i] == '\\') ++i;
            if (i >= t.size()) return std::string_view::npos;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            // A ']' at depth 0 closes a list that was not opened in this value, so the end cannot
            // be told.
            if (depth == 0) return c == '}' ? i : std::string_view::npos;
            --depth;
        } else if (c == ',' && depth == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

size_t SkipSpace(std::string_view t, size_t i) {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
    return i;
}

// Must be called before anything else can change errno; the callers take the text before they
// close or remove a file.
std::string Errno() { return std::strerror(errno); }

// Follows symlinks to the file they name (which may not exist yet); empty on a loop.
std::string ResolveLinks(const std::string& path) {
    std::filesystem::path p(path);
    // Forty hops is the limit: a longer chain is treated as a loop and gives the empty string.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        // A name that does not exist yet ends the walk like an ordinary file does, which lets Save
        // create the file a dangling link points to.
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p.string();
        std::error_code ec;
        std::filesystem::path to = std::filesystem::read_symlink(p, ec);
        if (ec) return p.string();
        // A relative link counts from the folder the link lies in: /a/b pointing to c.json gives
        // /a/c.json.
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return {};
}

// Signal 0 sends nothing and just tests the process. EPERM means it exists under another user, so
// ESRCH is the one error that counts as dead.
bool Alive(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

// Temporaries "<name>.<pid>.tmp" left by instances that died mid-save.
void RemoveStaleTemporaries(const std::filesystem::path& target) {
    std::error_code ec;
    const std::string prefix = target.filename().string() + ".";
    for (const auto& e :
         std::filesystem::directory_iterator(target.parent_path().empty() ? "." : target.parent_path(), ec)) {
        const std::string n = e.path().filename().string();
        // For target preferences.json the prefix has 17 characters; preferences.json.4321.tmp has
        // 25, which leaves 25 - 17 - 4 = 4 for the pid, "4321".
        if (n.size() <= prefix.size() + 4 || n.compare(0, prefix.size(), prefix) != 0 || !n.ends_with(".tmp")) continue;
        const std::string pid = n.substr(prefix.size(), n.size() - prefix.size() - 4);
        // Nine digits at most keep the number within stol and pid_t: 999999999 is below
        // 2147483647.
        if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const long id = std::stol(pid);
        if (id != ::getpid() && !Alive(id)) std::filesystem::remove(e.path(), ec);
    }
}
}  // namespace

Preferences::Preferences(std::string path) { Open(std::move(path)); }

// Starts from an empty store each time, so it can be called again with another path. The returns
// before Parse leave values_ empty, and the getters then give their callers' defaults.
void Preferences::Open(std::string path) {
    path_ = std::move(path);
    values_.clear();
    refused_ = keepAsBad_ = false;
    // For a path whose content must stay as it is: Save will not write there at all.
    const auto refuse = [&](const std::string& why) {
        refused_ = true;
        Warn("preferências em " + path_ + " recusadas (" + why + "): valores padrão, o arquivo não será gravado");
    };
    // For a file that may be replaced, but whose old content the next Save keeps beside the new
    // one.
    const auto unreadable = [&](const std::string& why) {
        keepAsBad_ = true;
        Warn("preferências ilegíveis em " + path_ + " (" + why + "): valores padrão; o arquivo será guardado como " +
             ResolveLinks(path_) + ".bad");
    };
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        if (errno != ENOENT) unreadable(Errno());
        return;  // ENOENT: first run, no store yet
    }
    // Looked at before opening: opening a FIFO would wait for a writer, a device may never end.
    if (!S_ISREG(st.st_mode)) return refuse("não é um arquivo comum");
    if (st.st_size > kMaxFileBytes) return refuse("maior que " + std::to_string(kMaxFileBytes) + " bytes");
    // O_NONBLOCK keeps the open from waiting if the name has become a FIFO since the stat above.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return unreadable(Errno());
    std::string text;
    // Checked again on what was opened, in case the name was swapped in between.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse("não é um arquivo comum");
    }
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal interrupted the read before any data came; it is tried again, not taken for a
        // failure.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const std::string why = Errno();
            ::close(fd);
            return unreadable(why);
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
        // The file may have grown since its size was taken, so the limit is also applied to the
        // bytes really read.
        if (static_cast<long long>(text.size()) > kMaxFileBytes) {
            ::close(fd);
            return refuse("maior que " + std::to_string(kMaxFileBytes) + " bytes");
        }
    }
    ::close(fd);
    std::string error;
    if (!Parse(text, *this, error)) {
        keepAsBad_ = true;
        Warn("preferências ilegíveis em " + path_ + " (" + error + "): " + std::to_string(values_.size()) +
             " valores lidos, os outros com o padrão; o arquivo será guardado como " + ResolveLinks(path_) + ".bad");
    }
}

// Returns true when the text is one JSON object, even if members were dropped; keepAsBad_ then
// records the drop. False comes with error set, and values_ may still hold members rescued from
// broken text.
bool Preferences::Parse(std::string_view text, Preferences& into, std::string& error) {
    into.values_.clear();
    // Where each key is, so a store of many keys (or a repeated one) reads in linear time.
    std::unordered_map<std::string, size_t> at;
    // One member; false when it is dropped.
    const auto add = [&into, &at](const std::string& key, const json& v) {
        Value val{};
        if (v.is_number_integer() || v.is_number_unsigned()) {
            // Unsigned numbers are compared as unsigned: 18446744073709551615 read as a signed
            // number would turn into -1 and pass the range test.
            const bool fits = v.is_number_unsigned()
                                  ? v.get<unsigned long long>() <= INT32_MAX
                                  : v.get<long long>() >= INT32_MIN && v.get<long long>() <= INT32_MAX;
            if (!fits) {
                Warn("preferência '" + key + "' fora do intervalo: ignorada");
                return false;
            }
            val.kind = Value::Kind::Int;
            val.i = static_cast<int>(v.get<long long>());
        } else if (v.is_number_float()) {
            double d = v.get<double>();
            // The bound lies a little under the float maximum of about 3.4e38, so the cast below
            // stays in range.
            if (!std::isfinite(d) || std::fabs(d) > 3.0e38) {
                Warn("preferência '" + key + "' fora do intervalo: ignorada");
                return false;
            }
            val.kind = Value::Kind::Float;
            val.f = static_cast<float>(d);
        } else if (v.is_string()) {
            val.kind = Value::Kind::String;
            val.s = v.get<std::string>();
        } else {
            Warn("preferência '" + key + "' de tipo inválido: ignorada");
            return false;
        }
        // A key that comes twice keeps its first position and takes the last value.
        auto [it, added] = at.try_emplace(key, into.values_.size());
        if (added)
            into.values_.emplace_back(key, std::move(val));
        else
            into.values_[it->second].second = std::move(val);
        return true;
    };

    // The last argument turns exceptions off: bad text gives a discarded value, which leads to the
    // rescue below.
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (!doc.is_discarded()) {
        if (!doc.is_object()) {
            error = "a raiz não é um objeto";
            return false;
        }
        for (auto& [key, v] : doc.items())
            if (!add(key, v)) into.keepAsBad_ = true;
        return true;
    }

    // Not one whole JSON object: a value it cannot hold (1e400), a slip of a hand edit, a cut.
    // Every member that still reads on its own is kept, so one bad value loses only itself.
    error = "JSON inválido";
    size_t i = SkipSpace(text, 0);
    if (i >= text.size() || text[i] != '{') return false;
    i = SkipSpace(text, i + 1);
    // Each turn starts on a key's opening quote. In {"a":1e400,"b":2} the value of "a" is cut out
    // as 1e400, fails to parse alone and is dropped with a warning; the scan then goes on after
    // the comma and keeps "b" as 2.
    while (i < text.size() && text[i] == '"') {
        size_t k = i + 1;
        for (; k < text.size() && text[k] != '"'; ++k)
            if (text[k] == '\\') ++k;
        if (k >= text.size()) break;
        // The key is parsed with its quotes, so that escapes in it are decoded as in a whole
        // document.
        json key =
            json::parse(text.begin() + static_cast<long>(i), text.begin() + static_cast<long>(k + 1), nullptr, false);
        size_t colon = SkipSpace(text, k + 1);
        if (!key.is_string() || colon >= text.size() || text[colon] != ':') break;
        const size_t from = colon + 1;
        const size_t to = ValueEnd(text, from);
        if (to == std::string_view::npos) break;  // cut short: the last value may be cut too
        const std::string name = key.get<std::string>();
        json v =
            json::parse(text.begin() + static_cast<long>(from), text.begin() + static_cast<long>(to), nullptr, false);
        if (v.is_discarded())
            Warn("preferência '" + name + "' ilegível: ignorada");
        else
            (void)add(name, v);
        if (text[to] == '}') break;
        i = SkipSpace(text, to + 1);
    }
    return false;
}

// The pointer leads into values_ itself, so it must not be held across a call that adds or removes
// a key.
const Preferences::Value* Preferences::find(const std::string& key) const {
    for (auto& [k, v] : values_)
        if (k == key) return &v;
    return nullptr;
}

// A missing key is added at the end with an empty Value, which the setters overwrite at once.
Preferences::Value& Preferences::slot(const std::string& key) {
    for (auto& [k, v] : values_)
        if (k == key) return v;
    values_.emplace_back(key, Value{});
    return values_.back().second;
}

int Preferences::GetInt(const std::string& key, int d) const {
    const Value* v = find(key);
    if (!v) return d;
    // A stored float is not cut down to an int; it gives the warning and the default, as a string
    // does.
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
    Value& v = slot(key);
    // The whole Value is replaced, so a key may change kind and keeps nothing of its former
    // content.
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
            values_.erase(it);
            return;
        }
}

std::string Preferences::Serialize() const {
    // Starting from an object makes an empty store write {} and not null, which Parse would refuse
    // as a root. The library sorts the keys, so the file's order is not that of values_.
    json doc = json::object();
    for (auto& [k, v] : values_) {
        switch (v.kind) {
            case Value::Kind::Int:
                doc[k] = v.i;
                break;
            case Value::Kind::Float:
                doc[k] = static_cast<double>(v.f);
                break;
            case Value::Kind::String:
                doc[k] = v.s;
                break;
        }
    }
    return doc.dump(2) + "\n";
}

// Writes the full text to a temporary in the target's folder, syncs it and renames it over the
// target, so a reader does not meet a half-written store.
bool Preferences::Save() {
    if (path_.empty()) return true;  // an in-memory store
    if (refused_) {
        Warn("preferências não gravadas: " + path_ + " não é um arquivo comum de preferências");
        return false;
    }
    // Through a symlink to the file it names, so the link keeps working.
    const std::string target = ResolveLinks(path_);
    if (target.empty()) {
        Warn("preferências não gravadas: " + path_ + " é um ciclo de links");
        return false;
    }
    struct stat st {};
    // The links are already followed, so lstat looks at the name itself: a link found here now is
    // not a regular file and is refused.
    const bool exists = ::lstat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        Warn("preferências não gravadas: " + target + " não é um arquivo comum");
        return false;
    }
    std::error_code ec;
    std::filesystem::path p(target);
    if (!exists && p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    RemoveStaleTemporaries(p);
    // One temporary per process: two instances saving at once never write into the same one.
    const std::string tmp = target + "." + std::to_string(::getpid()) + ".tmp";
    const std::string text = Serialize();
    // O_TRUNC clears what an earlier process with the same pid may have left; O_NOFOLLOW makes the
    // open fail if the name is a symlink.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!f) {
        const std::string why = Errno();
        // When fdopen fails the descriptor is still ours to close. The reason was taken first,
        // because these calls may change errno.
        if (fd >= 0) ::close(fd), std::remove(tmp.c_str());
        Warn("não foi possível gravar as preferências em " + path_ + " (" + why + ")");
        return false;
    }
    // The rename puts a new file in place of the old one, so the old permissions are copied over;
    // the mask drops the file-type bits.
    if (exists) (void)::fchmod(fd, st.st_mode & 07777);
    size_t written = writeFn ? writeFn(f, text.data(), text.size()) : std::fwrite(text.data(), 1, text.size(), f);
    bool ok = written == text.size();
    // The order matters: fflush hands the buffered bytes to the kernel and fsync sends them to the
    // disk. A sync first would miss what is still buffered.
    ok = ok && std::fflush(f) == 0;
    ok = ok && ::fsync(fileno(f)) == 0;
    // fclose stands on the left so that it runs after a failure too and the descriptor is
    // released.
    ok = (std::fclose(f) == 0) && ok;
    if (ok && keepAsBad_ && exists) {
        // The file that could not be read whole stays beside, for the player or us to look at.
        const std::string bad = target + ".bad";
        std::remove(bad.c_str());
        // A hard link leaves the target's own name in place until the rename below. It fails if
        // the ".bad" name exists, hence the remove before it; the rename serves file systems
        // without hard links.
        ok = ::link(target.c_str(), bad.c_str()) == 0 || std::rename(target.c_str(), bad.c_str()) == 0;
    }
    if (ok) ok = std::rename(tmp.c_str(), target.c_str()) == 0;
    if (!ok) {
        std::remove(tmp.c_str());
        Warn("não foi possível gravar as preferências em " + path_ + ": o arquivo anterior foi mantido");
        return false;
    }
    // The file is now one we wrote whole. With the flag left on, the next save would replace the
    // kept ".bad" with it.
    keepAsBad_ = false;
    if (p.has_parent_path()) {
        // The rename itself on disk, so a power cut after the save keeps the new store.
        const int dir = ::open(p.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) (void)::fsync(dir), ::close(dir);
    }
    return true;
}
