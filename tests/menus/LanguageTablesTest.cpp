// The language tables: every text a player reads has both languages and fits its box in both.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/render/FontAtlas.h"
#include "engine/text/TextTables.h"
#include "platform/Texts.h"
#include "platform/UI.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

// Whether the first language's table holds `text` itself or a "{n}" form of it.
bool InFirstTable(const TextTables& t, const std::string& text, std::string& key) {
    std::vector<std::string> numbers;
    const std::string pattern = TextTables::PatternOf(text, numbers);
    for (const auto& [k, v] : t.languages()[0].texts)
        if (v == text || (!numbers.empty() && v == pattern)) return key = k, true;
    return false;
}

// Numbers alone ("0", "0.2", "10 / 25") read the same in every language.
bool OnlyNumbers(const std::string& text) {
    std::vector<std::string> numbers;
    const std::string p = TextTables::PatternOf(text, numbers);
    return p.find_first_not_of("{n}/ :.") == std::string::npos;
}

struct Fit {
    const FontAtlas& font;
    std::string& problems;
    // One label's text in a box of screen pixels, lines broken at spaces as they are drawn.
    void Check(const std::string& where, const std::string& shown, Rect box, float px, bool bold) {
        const auto lines = font.Wrap(shown, px, bold, box.width);
        float widest = 0;
        for (const auto& l : lines) widest = std::max(widest, font.LineWidth(l, px, bold));
        const float tall = font.LineHeight(px) * static_cast<float>(lines.size());
        if (widest > box.width + 0.5f || tall > box.height + 0.5f)
            problems += where + " \"" + shown + "\" " + std::to_string(static_cast<int>(widest)) + "x" +
                        std::to_string(static_cast<int>(tall)) + " in " + std::to_string(static_cast<int>(box.width)) +
                        "x" + std::to_string(static_cast<int>(box.height)) + "\n";
    }
};

class LanguageTablesTest : public ::testing::Test {
protected:
    void SetUp() override { ClassWide::Neutral(); }
    void TearDown() override { ClassWide::Neutral(); }
};

// Every label, dropdown option and caption of every shipped scene, and every text the rules and
// the hints write into a label, is in the Portuguese table with an English entry, and fits its
// label at 1280x720 in both languages.
TEST_F(LanguageTablesTest, EveryPlayerTextHasBothLanguagesAndFitsItsBoxInBoth) {
    static const FontAtlas font(FontAtlas::DefaultRegular(), FontAtlas::DefaultBold());
    TestWorld w;
    auto& tables = *w->GetSystem<TextTables>();
    ASSERT_EQ(tables.languages().size(), 2u);
    const auto& en = tables.languages()[1].texts;

    std::string missing, overflows;
    std::set<std::string> usedKeys;
    auto need = [&](const std::string& where, const std::string& text) {
        if (text.empty() || OnlyNumbers(text)) return;
        std::string key;
        if (!InFirstTable(tables, text, key))
            missing += where + ": \"" + text + "\" not in pt\n";
        else if (!en.count(key))
            missing += where + ": \"" + key + "\" not in en\n";
        else
            usedKeys.insert(key);
    };
    Fit fit{font, overflows};
    auto bothLanguages = [&](const std::string& where, const std::string& text, Rect box, float px, bool bold) {
        for (int l = 0; l < 2; ++l) {
            tables.SetLanguage(l);
            fit.Check(where, Texts::Shown(text), box, px, bold);
        }
        tables.SetLanguage(0);
    };
    auto label = [&](const std::string& path) -> Text& {
        Transform* t = w.Find("HUD")->transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return *t->gameObject().GetComponent<Text>();
    };

    const auto scenes = w->buildList();
    for (size_t i = 0; i < scenes.size(); ++i) {
        w->LoadScene(static_cast<int>(i));
        w.StepFrames(2);
        const std::string scene = scenes[i].name;
        for (Text* t : w->FindObjectsOfType<Text>(true)) {
            const std::string where = scene + ": " + t->gameObject().path();
            need(where, t->text);
            const float scale = t->canvas() ? t->canvas()->scaleFactor() : 1.0f;
            bothLanguages(where, t->text, t->screenRect(), static_cast<float>(t->fontSize) * scale, t->bold);
        }
        for (Dropdown* d : w->FindObjectsOfType<Dropdown>(true)) {
            const float scale = d->canvas() ? d->canvas()->scaleFactor() : 1.0f;
            Rect caption = d->screenRect();
            caption.width -= caption.height;  // the arrow's square on the right
            for (const std::string& o : d->options) {
                need(scene + ": " + d->gameObject().path() + " option", o);
                bothLanguages(scene + ": " + d->gameObject().path(), o, caption,
                              static_cast<float>(d->fontSize) * scale, false);
            }
        }
        if (scene != "Aldeia") continue;
        // What the rules and the hints write into labels of the village's HUD.
        const std::pair<const char*, const char*> written[] = {
            {"dialogo.", "TelaPickUp/Descricao"}, {"dica.", "Todas/Dica/Texto"}, {"objetivo.", "Todas/Objetivo"}};
        for (const auto& [prefix, path] : written) {
            Text& l = label(path);
            const float px = static_cast<float>(l.fontSize) * l.canvas()->scaleFactor();
            for (const auto& [key, text] : tables.languages()[0].texts)
                if (key.rfind(prefix, 0) == 0 && key != "dica.fechar") {
                    need(path, text);
                    bothLanguages(path, text, l.screenRect(), px, l.bold);
                }
        }
        Text& mortos = label("Todas/Mortos");
        need("Todas/Mortos", "IniM: 15");
        bothLanguages("Todas/Mortos", "IniM: 15", mortos.screenRect(),
                      static_cast<float>(mortos.fontSize) * mortos.canvas()->scaleFactor(), mortos.bold);
    }
    // The cut-scenes' captions.
    for (const char* video : {"opening", "fim"}) {
        std::ifstream in(TestWorld::SourceDir() / "content/video" / (std::string(video) + ".json"));
        const auto j = nlohmann::json::parse(in);
        for (const char* list : {"slides", "captions"})
            for (const auto& s : j.value(list, nlohmann::json::array()))
                for (const char* field : {"title", "subtitle"})
                    if (s.contains(field)) need(std::string(video) + " caption", s.at(field).get<std::string>());
    }
    EXPECT_TRUE(missing.empty()) << missing;
    EXPECT_TRUE(overflows.empty()) << overflows;
    // And the English table holds no key the Portuguese one lacks.
    for (const auto& [key, text] : en) EXPECT_TRUE(tables.languages()[0].texts.count(key)) << key;
}

// The drawn text in English: whole texts by the table, numbers carried through "{n}", and a text
// the table does not know as written.
TEST_F(LanguageTablesTest, EnglishShowsTheTablesTextWithTheRulesNumbers) {
    TestWorld w;
    struct Case {
        const char* written;
        const char* portuguese;
        const char* english;
    } cases[] = {
        {"Pegar munição de Pistola?", "Pegar munição de Pistola?", "Take handgun ammo?"},
        {"IniM: 12", "IniM: 12", "Kills: 12"},
        {"Roupa 3", "Roupa 3", "Outfit 3"},
        {"2 amostras", "2 amostras", "2 samples"},
        {"0.2", "0.2", "0.2"},
        {"Texto que ninguém traduziu", "Texto que ninguém traduziu", "Texto que ninguém traduziu"},
    };
    for (const Case& c : cases) {
        Texts::SetLanguage(0);
        EXPECT_EQ(Texts::Shown(c.written), c.portuguese);
        Texts::SetLanguage(1);
        EXPECT_EQ(Texts::Shown(c.written), c.english);
    }
    Texts::SetLanguage(7);  // no such table: the choice stays
    EXPECT_EQ(Texts::language(), 1);
}

// A table that cannot be read is left out with a warning naming its file; the texts then show
// as the rules write them.
TEST_F(LanguageTablesTest, AnUnreadableTableIsLeftOutWithAWarning) {
    const fs::path dir = fs::temp_directory_path() / ("aldeia_lang_" + std::to_string(::getpid()));
    fs::create_directories(dir / "lang");
    std::ofstream(dir / "lang/pt.json") << R"({"idioma": "Português", "textos": {"a": "Sim"}})";
    std::ofstream(dir / "lang/en.json") << R"({"idioma": "English", "textos": {"a": 3}})";
    TestWorld w;
    auto& tables = *w->GetSystem<TextTables>();
    tables.Load(dir, w.Log());
    ASSERT_EQ(tables.languages().size(), 1u);
    EXPECT_TRUE(w.Log().Contains("en.json"));
    EXPECT_TRUE(w.Log().Contains("'a'"));
    Texts::SetLanguage(1);
    EXPECT_EQ(Texts::language(), 0);
    EXPECT_EQ(Texts::Shown("Sim"), "Sim");

    // Without the first language nothing can be matched: no table is kept.
    std::ofstream(dir / "lang/pt.json") << "{ not json";
    tables.Load(dir, w.Log());
    EXPECT_TRUE(tables.languages().empty());
    EXPECT_TRUE(w.Log().Contains("pt.json"));
    EXPECT_EQ(Texts::Shown("Sim"), "Sim");
    fs::remove_all(dir);
}

}  // namespace
