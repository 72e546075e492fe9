#pragma once
// The language tables behind Texts: read once from content/lang when the world starts, the
// language taken from the preferences store.
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/WorldSystem.h"
#include "platform/World.h"

class TextTables final : public WorldSystem {
public:
    // The languages in their order in Options; the first is the one the rules write.
    static constexpr const char* kCodes[] = {"pt", "en"};

    struct Language {
        std::string code;
        std::string name;
        std::map<std::string, std::string> texts;  // key -> text
    };

    explicit TextTables(World& w);
    // Reads the tables from a content folder (replacing what was read); a table that cannot be
    // read is left out with a warning naming its file.
    void Load(const std::filesystem::path& contentDir, LogSink& log);
    // Parses one table; false with `error` saying why.
    static bool Parse(std::string_view text, Language& into, std::string& error);

    [[nodiscard]] std::string Shown(std::string_view text) const;
    [[nodiscard]] std::string Get(std::string_view key, int language) const;
    [[nodiscard]] int language() const { return current_; }
    void SetLanguage(int index);
    [[nodiscard]] const std::vector<Language>& languages() const { return languages_; }
    // `text` with every number replaced by "{n}", and the numbers in order.
    static std::string PatternOf(std::string_view text, std::vector<std::string>& numbers);

private:
    void Index();
    std::vector<Language> languages_;
    // Per language: first-language text -> this language's text.
    std::vector<std::unordered_map<std::string, std::string>> byFirst_;
    int current_ = 0;
};
