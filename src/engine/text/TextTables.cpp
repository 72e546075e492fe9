/*
 * Translates text by looking up what the first language says. Load reads one JSON table per
 * language code, and Index joins each further table to the first by key, giving a map from
 * first-language text to translated text. Shown uses that map for text already written out,
 * numbers included, while Get goes by key. The functions in Texts reach the tables of the current
 * world and fall back to plain defaults when there are none.
 */
#include "engine/text/TextTables.h"

#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/ContentFiles.h"
#include "platform/Texts.h"

REGISTER_WORLD_SYSTEM(TextTables, 5);

namespace {
TextTables* Tables() {
    World* w = World::Current();
    return w ? w->GetSystem<TextTables>() : nullptr;
}
constexpr size_t kMaxTableBytes = 1 << 20;
}  // namespace

TextTables::TextTables(World& w) {
    // With no content folder no table is loaded: Shown returns its text unchanged and Get returns
    // the key.
    if (w.config().contentDir.empty()) return;
    Load(w.config().contentDir, w.log());
    // Must follow Load, because SetLanguage checks the index against the tables that were read.
    SetLanguage(w.prefs().GetInt(Texts::LanguageKey, 0));
}

bool TextTables::Parse(std::string_view text, Language& into, std::string& error) {
    using nlohmann::json;
    // The last argument turns exceptions off; bad JSON comes back as a discarded value, tested
    // next.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return error = "não é um objeto JSON", false;
    auto name = j.find("idioma");
    if (name == j.end() || !name->is_string()) return error = "falta 'idioma' (texto)", false;
    auto texts = j.find("textos");
    if (texts == j.end() || !texts->is_object()) return error = "falta 'textos' (objeto)", false;
    into.name = name->get<std::string>();
    into.texts.clear();
    for (auto it = texts->begin(); it != texts->end(); ++it) {
        // A failure here leaves the entries read so far in `into`; Load drops the whole table when
        // an error is set.
        if (!it.value().is_string()) return error = "o texto '" + it.key() + "' não é texto", false;
        into.texts[it.key()] = it.value().get<std::string>();
    }
    return true;
}

void TextTables::Load(const std::filesystem::path& contentDir, LogSink& log) {
    languages_.clear();
    const std::filesystem::path dir = contentDir / "lang";
    // Content without tables (not even the first language's): everything shows as written.
    // Asked by name, as a phone's packaged content cannot be listed.
    if (!ContentFiles::Exists(dir / (std::string(kCodes[0]) + ".json"))) {
        Index();
        return;
    }
    for (const char* code : kCodes) {
        const std::filesystem::path file = dir / (std::string(code) + ".json");
        std::string error;
        Language lang;
        lang.code = code;
        std::string text;
        if (!ContentFiles::Read(file, text, kMaxTableBytes))
            error = "não é um arquivo legível";
        else
            Parse(text, lang, error);
        if (!error.empty()) {
            log.Write(LogLevel::Warning, "tabela de textos " + file.string() + ": " + error);
            // languages_ is still empty only if the first code failed, since that one is read
            // first.
            if (languages_.empty()) break;  // without the first language nothing can be matched
            continue;
        }
        languages_.push_back(std::move(lang));
    }
    Index();
}

void TextTables::Index() {
    // Same indexes as languages_; entry 0 stays empty because the first language needs no
    // translation.
    byFirst_.assign(languages_.size(), {});
    if (languages_.empty()) return;
    for (size_t l = 1; l < languages_.size(); ++l)
        for (const auto& [key, first] : languages_[0].texts) {
            auto it = languages_[l].texts.find(key);
            // emplace keeps the first entry, so when two keys share one first-language text, the
            // key that sorts first gives the translation.
            if (it != languages_[l].texts.end()) byFirst_[l].emplace(first, it->second);
        }
    // A reload may bring fewer tables than before; a choice past the end returns to the first
    // language.
    if (current_ >= static_cast<int>(languages_.size())) current_ = 0;
}

void TextTables::SetLanguage(int index) {
    // An index without a table is ignored, so a stored preference for a table that failed to load
    // changes nothing.
    if (index >= 0 && index < static_cast<int>(languages_.size())) current_ = index;
}

std::string TextTables::PatternOf(std::string_view text, std::vector<std::string>& numbers) {
    numbers.clear();
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            out += text[i++];
            continue;
        }
        size_t j = i;
        // A dot or comma belongs to the number only when a digit follows: "1.250 de 3,5." becomes
        // "{n} de {n}." with the numbers "1.250" and "3,5", and the final dot stays text.
        while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) ||
                                   ((text[j] == '.' || text[j] == ',') && j + 1 < text.size() &&
                                    std::isdigit(static_cast<unsigned char>(text[j + 1])))))
            ++j;
        numbers.emplace_back(text.substr(i, j - i));
        out += "{n}";
        i = j;
    }
    return out;
}

std::string TextTables::Shown(std::string_view text) const {
    if (current_ <= 0 || static_cast<size_t>(current_) >= byFirst_.size()) return std::string(text);
    const auto& map = byFirst_[static_cast<size_t>(current_)];
    // The exact text goes first, so an entry written with its own digits wins over a "{n}"
    // pattern.
    if (auto it = map.find(std::string(text)); it != map.end()) return it->second;
    std::vector<std::string> numbers;
    const std::string pattern = PatternOf(text, numbers);
    // Without numbers the pattern equals the text, which was just looked up in vain.
    if (numbers.empty()) return std::string(text);
    auto it = map.find(pattern);
    if (it == map.end()) return std::string(text);
    std::string out;
    size_t n = 0;
    const std::string& t = it->second;
    for (size_t i = 0; i < t.size();) {
        // Numbers go in by position: with "Dia {n}" translated as "Day {n}", "Dia 12" gives "Day
        // 12". Once the numbers run out, a further "{n}" is copied as it stands.
        if (t.compare(i, 3, "{n}") == 0 && n < numbers.size()) {
            out += numbers[n++];
            i += 3;
        } else {
            out += t[i++];
        }
    }
    return out;
}

std::string TextTables::Get(std::string_view key, int language) const {
    if (language < 0) language = current_;
    const std::string k(key);
    // The asked language, then the first one; a key found in neither is returned itself, so a
    // missing text shows up on screen as its key.
    for (int l : {language, 0}) {
        if (l < 0 || l >= static_cast<int>(languages_.size())) continue;
        auto it = languages_[static_cast<size_t>(l)].texts.find(k);
        if (it != languages_[static_cast<size_t>(l)].texts.end()) return it->second;
    }
    return k;
}

namespace Texts {
std::string Shown(std::string_view text) {
    const TextTables* t = Tables();
    return t ? t->Shown(text) : std::string(text);
}
std::string Get(std::string_view key, int language) {
    const TextTables* t = Tables();
    return t ? t->Get(key, language) : std::string(key);
}
int language() {
    const TextTables* t = Tables();
    return t ? t->language() : 0;
}
void SetLanguage(int index) {
    if (TextTables* t = Tables()) t->SetLanguage(index);
}
int languageCount() {
    const TextTables* t = Tables();
    return t ? static_cast<int>(t->languages().size()) : 0;
}
std::string languageName(int index) {
    const TextTables* t = Tables();
    if (!t || index < 0 || index >= static_cast<int>(t->languages().size())) return {};
    return t->languages()[static_cast<size_t>(index)].name;
}
}  // namespace Texts
