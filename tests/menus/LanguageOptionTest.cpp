// Choosing the language in the shipped menu's Options page, with fingers on the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "menus/TempDataManager.h"
#include "platform/Texts.h"
#include "platform/UI.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

const std::string kPage = "Canvas/_obj_MenuButtonsUI/";

struct MenuRun {
    TestWorld w;
    explicit MenuRun(const fs::path& store) : w({}, store.string()) {
        TempDataManager::instance = nullptr;  // class-wide: left over from the last test's world
        w->MakeCurrent();
        w->LoadScene(w->BuildIndexOf("Menu"));
        w.StepFrames(2);
        w.StepFor(3.2f);  // logo, then the touch prompt
        Tap(*w.Find("Canvas/Toque"));
        Tap(*w.Find(kPage + "_obj_MenuInicialUI/Opcoes"));
        w.Step();  // the page's behaviours start
    }
    ~MenuRun() { TempDataManager::instance = nullptr; }
    void TapAt(Vector2 at) {
        w.Touch(3, TouchPhase::Began, at);
        w.Step();
        w.Touch(3, TouchPhase::Ended, at);
        w.Step();
    }
    void Tap(SceneObject& o) { TapAt(ScreenRectOf(o).center()); }
    Dropdown& Choice() {
        return *w.Find(kPage + "_obj_ConfigUI/_obj_OpcoesUI/Idioma/Escolha")->GetComponent<Dropdown>();
    }
    // Hidden pages are found too.
    Text& Label(const std::string& path) {
        Transform* t = w.Find("Canvas")->transform().Find("_obj_MenuButtonsUI/" + path);
        EXPECT_NE(t, nullptr) << path;
        return *t->gameObject().GetComponent<Text>();
    }
    std::string Drawn(const std::string& path) { return Texts::Shown(Label(path).text); }
};

TEST(LanguageOption, ChoosingEnglishChangesTheMenuAtOnceAndIsKept) {
    const fs::path store = fs::temp_directory_path() / ("aldeia_idioma_" + std::to_string(::getpid()) + ".json");
    fs::remove(store);
    {
        MenuRun m(store);
        ASSERT_EQ(m.Choice().options, (std::vector<std::string>{"Português", "English"}));
        EXPECT_EQ(m.Choice().value(), 0);
        EXPECT_EQ(m.Drawn("_obj_ConfigUI/_obj_OpcoesUI/Titulo"), "Opções");

        m.Tap(m.Choice().gameObject());
        ASSERT_TRUE(m.Choice().expanded());
        m.TapAt(m.Choice().optionRect(1).center());
        EXPECT_EQ(m.Choice().value(), 1);
        // At once, on the page in front of the player and on those behind it.
        EXPECT_EQ(m.Drawn("_obj_ConfigUI/_obj_OpcoesUI/Titulo"), "Options");
        EXPECT_EQ(m.Drawn("_obj_ConfigUI/_obj_OpcoesUI/Sensi/Rotulo"), "Sensitivity");
        EXPECT_EQ(m.Drawn("_obj_ConfigUI/_obj_OpcoesUI/Idioma/Rotulo"), "Language");
        // The labels keep the Portuguese; only the drawing changes.
        EXPECT_EQ(m.Label("_obj_ConfigUI/_obj_OpcoesUI/Titulo").text, "Opções");
        // Kept in the store file straight away, with no need to leave the page.
        EXPECT_EQ(Preferences(store.string()).GetInt(Texts::LanguageKey, -1), 1);
    }
    {
        // A restart comes up in English, the choice showing it.
        MenuRun m(store);
        EXPECT_EQ(Texts::language(), 1);
        EXPECT_EQ(m.Choice().value(), 1);
        EXPECT_EQ(m.Drawn("_obj_MenuInicialUI/NovoJogo/Rotulo"), "New game");
        // And back to Portuguese.
        m.Tap(m.Choice().gameObject());
        m.TapAt(m.Choice().optionRect(0).center());
        EXPECT_EQ(m.Drawn("_obj_ConfigUI/_obj_OpcoesUI/Titulo"), "Opções");
        EXPECT_EQ(Preferences(store.string()).GetInt(Texts::LanguageKey, -1), 0);
    }
    fs::remove(store);
}

}  // namespace
