#pragma once
// The texts a player reads, in the language chosen in Options. Labels keep what the rules and the
// scenes write into them (Portuguese, the first language); what is drawn is that text's entry in
// the chosen language's table (content/lang/<code>.json), with its numbers carried over. Log lines
// are never translated.
#include <string>
#include <string_view>

namespace Texts {
// Preferences key holding the index of the chosen language (0: Portuguese).
inline constexpr const char* LanguageKey = "Idioma";

// What to draw for a label holding `text`: the chosen language's entry for it (an entry written
// with "{n}" stands for any numbers, "IniM: {n}" matching "IniM: 12"), else `text` itself.
[[nodiscard]] std::string Shown(std::string_view text);
// Entry `key` of language `language` (-1: the chosen one), falling back to the first language's
// and then to the key itself.
[[nodiscard]] std::string Get(std::string_view key, int language = -1);
// The chosen language's index; 0 when there are no tables.
[[nodiscard]] int language();
// Chooses a language by index; an index with no table is ignored.
void SetLanguage(int index);
[[nodiscard]] int languageCount();
// The language's own name ("Português", "English").
[[nodiscard]] std::string languageName(int index);
}  // namespace Texts
