/*
 * Exercises the Menu component in a simulated world and checks what it shows, plays, applies and
 * stores. Most tests pair a Store, which supplies a preferences file of their own, with a Cena,
 * which builds a small generated scene on that file and steps one frame so that the menu has
 * started. They then call the menu's operations directly and read the results from object
 * visibility, sounding clips, QualitySettings, the class-wide TempDataManager instance and the
 * preferences. The last test loads the game's own menu scene instead and works only through its
 * buttons and widgets, so it also covers the wiring.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "menus/Menu.h"
#include "menus/TempDataManager.h"
#include "platform/Rendering.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

fs::path Content() { return TestWorld::SourceDir() / "tests/menus/content"; }

// Each name is used twice by MenuScene: as an object under the canvas and as the field of Menu
// that refers to it. An entry must therefore match a field name exactly.
const char* kObjetos[] = {"_obj_Outfit1",  "_obj_Outfit2",  "_obj_Outfit3",  "_obj_Outfit4",       "_obj_Outfit5",
                          "_obj_Head1",    "_obj_Head2",    "_obj_Hand",     "_obj_VideoUI",       "_obj_SensiUI",
                          "_obj_OpcoesUI", "_obj_ConfigUI", "_obj_ExtrasUI", "_obj_MenuInicialUI", "_obj_BackButtonUI",
                          "_obj_LogoUI",   "_obj_ToqueUI",  "_obj_BackUI",   "_obj_MenuButtonsUI"};

// The menu scene: the holder, the widgets, one object per screen part (named after its field,
// all shown at first except the logo, the prompt and its button) and the menu itself.
std::string MenuScene(bool onMenu) {
    std::ostringstream s;
    // The literal stops inside the canvas's list of children, so that the loop below can go on
    // filling it.
    s << R"({"objects": [{"name": "Holder", "components": [{"type": "TempDataManager"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Textura", "components": [{"type": "Dropdown", "options": ["Cheia", "Metade", "Quarto", "Oitavo"]}]},
        {"name": "Anisotropico", "components": [{"type": "Dropdown", "options": ["Desligado", "Ligado", "Forcado"]}]},
        {"name": "Serrilhado", "components": [{"type": "Dropdown", "options": ["0", "1", "2", "3"]}]},
        {"name": "ValorSensi", "components": [{"type": "Text"}]},
        {"name": "Sensi", "components": [{"type": "Scrollbar"}]},
        {"name": "Toque", "active": false, "components": [{"type": "Button"}]})";
    for (const char* o : kObjetos) {
        std::string nome = o;
        // These two begin hidden because the logo sequence is what reveals them;
        // LogoThenPromptAfterOneAndAHalfSecondsEach checks that they are still off before their
        // time.
        bool oculto = nome == "_obj_LogoUI" || nome == "_obj_ToqueUI";
        // The comma comes first because the list already ends with the Toque object; a trailing
        // comma would break the JSON after the last name.
        s << R"(, {"name": ")" << nome << R"(", "active": )" << (oculto ? "false" : "true") << "}";
    }
    // Closes the canvas and opens the Menu object, whose component is left unclosed for the
    // references that follow. The audio source is on the same object, hence the reference to
    // "Menu" itself.
    s << R"(]}, {"name": "Menu", "components": [{"type": "AudioSource", "playOnAwake": false}, {"type": "Menu",
        "_dpd_TextureQuality": {"ref": "Canvas/Textura"}, "_dpd_AnisotropicFiltering": {"ref": "Canvas/Anisotropico"},
        "_dpd_AntiAliasing": {"ref": "Canvas/Serrilhado"}, "_txt_ValorSensi": {"ref": "Canvas/ValorSensi"},
        "_scrb_SensiGeral": {"ref": "Canvas/Sensi"}, "_btn_Toque": {"ref": "Canvas/Toque"},
        "_auds_AudioSource": {"ref": "Menu"}, "_onMenu": )"
      << (onMenu ? "true" : "false")
      << R"(, "_audc_Menu1": "menu1", "_audc_Menu2": "menu2", "_audc_Menu3": "menu3", "_audc_Oxa": "oxa",
        "_audc_Negado": "negado", "_audc_Logo": "logo")";
    for (const char* o : kObjetos) s << R"(, ")" << o << R"(": {"ref": "Canvas/)" << o << R"("})";
    // Closes, from the inside out, the Menu component, its component list, the Menu object, the
    // object list and the document.
    s << "}]}]}";
    return s.str();
}

// A fresh store file per test and process (test runs of several checkouts share the temporary
// folder), kept between the two worlds of a restart.
struct Store {
    fs::path path;
    Store() {
        path = fs::temp_directory_path() /
               ("aldeia_menu_" + std::to_string(::getpid()) + "_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".json");
        // Process numbers are reused, so a file of the same name may be left from an aborted run.
        // A missing file is no error here.
        fs::remove(path);
    }
    // Tests declare the Store before the Cena, so the world using the file is destroyed before the
    // file is removed.
    ~Store() { fs::remove(path); }
};

// A running menu scene on a given store. The constructor's order matters: the old holder is
// forgotten before the new scene creates its own, and the first step comes last because it runs
// the menu's start. `menu` points into the scene, so it must not be used once another scene has
// replaced it.
struct Cena {
    TestWorld w;
    Menu* menu = nullptr;

    explicit Cena(const Store& store, bool onMenu = false, void (*antes)(World&) = nullptr)
        : w(Content(), store.path.string()) {
        TempDataManager::instance = nullptr;  // class-wide: left over from the last test's world
        w->MakeCurrent();
        // Runs before the menu exists, so preferences written here are what the menu finds when it
        // starts.
        if (antes) antes(w.world());
        w.AddObjects(MenuScene(onMenu));
        menu = w.Find("Menu")->GetComponent<Menu>();
        w.Step();  // Start: settings loaded, logo sequence started
    }
    // The object must exist: the result of Find is dereferenced unchecked.
    SceneObject& Obj(const std::string& nome) { return *Find("Canvas/" + nome); }
    SceneObject* Find(const std::string& path) {
        // Find skips inactive objects: walk the canvas's children instead.
        Transform& canvas = w.Find("Canvas")->transform();
        // Cuts the prefix by length without comparing it, so every path must begin with "Canvas/":
        // "Canvas/_obj_Hand" is looked up as "_obj_Hand".
        Transform* t = canvas.Find(path.substr(std::string("Canvas/").size()));
        return t ? &t->gameObject() : nullptr;
    }
    bool Ativo(const std::string& nome) { return Obj(nome).activeSelf(); }
    Dropdown& Dpd(const char* nome) { return *Obj(nome).GetComponent<Dropdown>(); }
    Scrollbar& Sensi() { return *Obj("Sensi").GetComponent<Scrollbar>(); }
    std::string TextoSensi() { return Obj("ValorSensi").GetComponent<Text>()->text; }
    TempDataManager& Holder() { return *TempDataManager::instance; }
    // Clips sounding on the menu's source, in the order they started.
    std::vector<std::string> Sons() {
        std::vector<std::string> out;
        for (const auto& v : w.Find("Menu")->GetComponent<AudioSource>()->voices()) out.push_back(v.clip.name());
        return out;
    }
};

// Has the signature of Cena's `antes` hook. Every value differs from the first-run default (0, 0,
// 0, 0.2 and 0), so a setting that was not loaded can't pass for one that was.
void StoredSettings(World& w) {
    w.prefs().SetInt("TextureQuality", 2);
    w.prefs().SetInt("AnisotropicFiltering", 1);
    w.prefs().SetInt("AntiAliasing", 3);
    w.prefs().SetFloat("Scrollbar", 0.7f);
    w.prefs().SetInt("Outfits", 3);
}

TEST(Menu, FirstRunWithAnEmptyStoreShowsTheDefaults) {
    Store store;
    Cena c(store);
    EXPECT_EQ(c.Dpd("Textura").value(), 0);
    EXPECT_EQ(c.Dpd("Anisotropico").value(), 0);
    EXPECT_EQ(c.Dpd("Serrilhado").value(), 0);
    EXPECT_FLOAT_EQ(c.Sensi().value(), 0.2f);
    EXPECT_EQ(c.TextoSensi(), "0.2");
    EXPECT_FLOAT_EQ(c.Holder()._sensiGeral, 0.2f);
    EXPECT_EQ(c.Holder()._outfits, 0);
    // Outfit indices count from 0 but the objects from 1: index 0 shows _obj_Outfit1.
    EXPECT_TRUE(c.Ativo("_obj_Outfit1"));
    EXPECT_FALSE(c.Ativo("_obj_Outfit2"));
    EXPECT_TRUE(c.Ativo("_obj_Head1"));
    EXPECT_FALSE(c.Ativo("_obj_Head2"));
    EXPECT_TRUE(c.Ativo("_obj_Hand"));
    EXPECT_EQ(QualitySettings::masterTextureLimit(), 0);
    EXPECT_EQ(QualitySettings::anisotropicFiltering(), AnisotropicFiltering::Disable);
    EXPECT_EQ(QualitySettings::antiAliasing(), 0);
    EXPECT_FALSE(fs::exists(store.path));  // nothing saved until BackTelaInicial
}

TEST(Menu, StoredSettingsAreShownAndAppliedUnlessOnMenu) {
    for (bool onMenu : {false, true}) {
        SCOPED_TRACE(onMenu ? "_onMenu" : "main menu");
        Store store;
        Cena c(store, onMenu, StoredSettings);
        // The graphics settings: shown and applied only by the main menu's instance.
        EXPECT_EQ(c.Dpd("Textura").value(), onMenu ? 0 : 2);
        EXPECT_EQ(c.Dpd("Anisotropico").value(), onMenu ? 0 : 1);
        EXPECT_EQ(c.Dpd("Serrilhado").value(), onMenu ? 0 : 3);
        // The first pass leaves 2 here and the second expects 0, so the test also relies on the
        // class-wide quality settings not carrying over from one world to the next.
        EXPECT_EQ(QualitySettings::masterTextureLimit(), onMenu ? 0 : 2);
        EXPECT_EQ(QualitySettings::anisotropicFiltering(),
                  onMenu ? AnisotropicFiltering::Disable : AnisotropicFiltering::Enable);
        EXPECT_EQ(QualitySettings::antiAliasing(), onMenu ? 0 : 3);
        // Sensitivity and outfit: always.
        EXPECT_FLOAT_EQ(c.Holder()._sensiGeral, 0.7f);
        EXPECT_EQ(c.TextoSensi(), "0.7");
        EXPECT_EQ(c.Holder()._outfits, 3);
        EXPECT_TRUE(c.Ativo("_obj_Outfit4"));
    }
}

TEST(Menu, SettersApplyTheWidgetsAtOnce) {
    Store store;
    Cena c(store);
    c.Dpd("Textura").SetValue(1);
    c.Dpd("Anisotropico").SetValue(2);
    c.Dpd("Serrilhado").SetValue(2);
    c.Sensi().SetValue(0.45f);
    EXPECT_EQ(QualitySettings::masterTextureLimit(), 0);  // no binding in this scene: nothing yet
    c.menu->SetTextureQuality();
    c.menu->SetAnisotropicFiltering();
    c.menu->SetAntiAliasing();
    c.menu->SetSensi();
    EXPECT_EQ(QualitySettings::masterTextureLimit(), 1);
    // The dropdown's index selects the mode: 0 is Disable, 1 is Enable and 2 is ForceEnable across
    // these tests.
    EXPECT_EQ(QualitySettings::anisotropicFiltering(), AnisotropicFiltering::ForceEnable);
    EXPECT_EQ(QualitySettings::antiAliasing(), 2);
    EXPECT_FLOAT_EQ(c.Holder()._sensiGeral, 0.45f);
}

TEST(Menu, SensitivityIsShownWithOneDecimal) {
    struct Caso {
        float valor;
        const char* texto;
    };
    Store store;
    Cena c(store);
    // 0.25 is exact in binary, so it pins halves to round up; rounding halves to even would give
    // "0.2". 0.349 must give "0.3", which rules out rounding first to 0.35 and then to 0.4.
    for (Caso k : {Caso{0.0f, "0.0"}, Caso{0.04f, "0.0"}, Caso{0.25f, "0.3"}, Caso{0.349f, "0.3"}, Caso{0.96f, "1.0"},
                   Caso{1.0f, "1.0"}}) {
        c.Sensi().SetValue(k.valor);
        // The label is read only after a frame has passed since the slider moved.
        c.w.Step();
        EXPECT_EQ(c.TextoSensi(), k.texto) << k.valor;
    }
}

TEST(Menu, LogoThenPromptAfterOneAndAHalfSecondsEach) {
    Store store;
    Cena c(store);
    // The checks stand just either side of the limits: 1.4 s is before the logo at 1.5 s, 1.6 s
    // after it, and 3.1 s after the prompt at 3.0 s.
    c.w.StepFor(1.4f);
    EXPECT_FALSE(c.Ativo("_obj_LogoUI"));
    EXPECT_TRUE(c.Sons().empty());
    c.w.StepFor(0.2f);
    EXPECT_TRUE(c.Ativo("_obj_LogoUI"));
    EXPECT_EQ(c.Sons(), (std::vector<std::string>{"logo"}));
    EXPECT_FALSE(c.Ativo("_obj_ToqueUI"));
    EXPECT_FALSE(c.Ativo("Toque"));
    c.w.StepFor(1.5f);
    EXPECT_TRUE(c.Ativo("_obj_ToqueUI"));
    EXPECT_TRUE(c.Ativo("Toque"));
    // The prompt's button leads to the first screen.
    c.menu->MenuInicial();
    EXPECT_FALSE(c.Ativo("_obj_LogoUI"));
    EXPECT_FALSE(c.Ativo("_obj_ToqueUI"));
    EXPECT_FALSE(c.Ativo("Toque"));
    EXPECT_TRUE(c.Ativo("_obj_BackUI"));
    EXPECT_TRUE(c.Ativo("_obj_MenuButtonsUI"));
}

TEST(Menu, ScreensShowHideAndPlayTheirClick) {
    // One menu operation with the clip it must play and the objects it must show and hide.
    struct Caso {
        const char* nome;
        void (Menu::*op)();
        const char* som;
        std::vector<std::string> mostra, oculta;
    };
    // CarregarJogo has empty lists: only its sound is checked.
    const std::vector<Caso> casos = {
        {"Opcoes", &Menu::Opcoes, "menu3", {"_obj_ConfigUI", "_obj_BackButtonUI"}, {"_obj_MenuInicialUI"}},
        {"Extras", &Menu::Extras, "menu2", {"_obj_ExtrasUI", "_obj_BackButtonUI"}, {"_obj_MenuInicialUI"}},
        {"TelaVideo", &Menu::TelaVideo, "menu2", {"_obj_VideoUI"}, {"_obj_SensiUI", "_obj_OpcoesUI"}},
        {"TelaSensi", &Menu::TelaSensi, "menu2", {"_obj_SensiUI"}, {"_obj_VideoUI", "_obj_OpcoesUI"}},
        {"BackTelaInicial",
         &Menu::BackTelaInicial,
         "menu1",
         {"_obj_MenuInicialUI", "_obj_OpcoesUI"},
         {"_obj_VideoUI", "_obj_SensiUI", "_obj_ConfigUI", "_obj_ExtrasUI", "_obj_BackButtonUI"}},
        {"CarregarJogo", &Menu::CarregarJogo, "negado", {}, {}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        Store store;
        // A new world per case keeps an earlier click out of Sons(). No time is stepped
        // afterwards, so the logo's clip can't be there either.
        Cena c(store);
        // Start from the opposite state so every change shows.
        for (const auto& o : k.mostra) c.Obj(o).SetActive(false);
        for (const auto& o : k.oculta) c.Obj(o).SetActive(true);
        (c.menu->*k.op)();
        EXPECT_EQ(c.Sons(), (std::vector<std::string>{k.som}));
        for (const auto& o : k.mostra) EXPECT_TRUE(c.Ativo(o)) << o;
        for (const auto& o : k.oculta) EXPECT_FALSE(c.Ativo(o)) << o;
    }
}

TEST(Menu, NewGameTwicePlaysTheThemeOnceAndStartsTwoSequences) {
    Store store;
    Cena c(store);
    c.w.StepFor(3.1f);  // logo and prompt done
    // Counted beforehand because other routines may be running; only the increase of two is
    // checked.
    const size_t antes = c.w->counts().routines;
    c.menu->NovoJogo();
    c.menu->NovoJogo();
    EXPECT_EQ(c.Sons(), (std::vector<std::string>{"oxa"}));  // the logo clip is over by now
    EXPECT_EQ(c.w->counts().routines, antes + 2);
    // Brackets a delay of four seconds: nothing has changed after 3.9 s, and the scene has
    // switched by 4.1 s.
    c.w.StepFor(3.9f);
    EXPECT_EQ(c.w->activeScene().name, "");  // still the menu
    EXPECT_EQ(c.Holder()._nextSceneName, "");
    c.w.StepFor(0.2f);
    EXPECT_EQ(c.Holder()._nextSceneName, "Opening");
    EXPECT_EQ(c.w->activeScene().name, "Tela Load");
    EXPECT_NE(c.w.Find("Tela Load"), nullptr);
    EXPECT_EQ(c.w.Find("Menu"), nullptr);
    EXPECT_EQ(c.w.Find("Holder"), &c.Holder().gameObject());  // the holder goes along
}

TEST(Menu, OutfitsFollowTheHolderButReachTheStoreOnlyThroughBack) {
    struct Caso {
        void (Menu::*op)();
        int indice;
    };
    Store store;
    Cena c(store);
    // Outfit1 follows Outfit5 so that the head and hand swapped by index 4 are seen to come back.
    // The list ends on Outfit5 because the out-of-range check below expects that preview to
    // remain.
    const std::vector<Caso> casos = {{&Menu::Outfit2, 1}, {&Menu::Outfit3, 2}, {&Menu::Outfit4, 3},
                                     {&Menu::Outfit5, 4}, {&Menu::Outfit1, 0}, {&Menu::Outfit5, 4}};
    for (const Caso& k : casos) {
        (c.menu->*k.op)();
        EXPECT_EQ(c.Holder()._outfits, k.indice);
        // The holder changes within the call, but the preview is checked only after a frame.
        c.w.Step();
        for (int n = 0; n < 5; ++n)
            EXPECT_EQ(c.Ativo("_obj_Outfit" + std::to_string(n + 1)), n == k.indice) << k.indice << " " << n;
        EXPECT_EQ(c.Ativo("_obj_Head1"), k.indice != 4);
        EXPECT_EQ(c.Ativo("_obj_Head2"), k.indice == 4);
        EXPECT_EQ(c.Ativo("_obj_Hand"), k.indice != 4);
    }
    // Out of range: the preview stays as it was.
    c.Holder()._outfits = 7;
    c.w.Step();
    EXPECT_TRUE(c.Ativo("_obj_Outfit5"));
    EXPECT_TRUE(c.Ativo("_obj_Head2"));
    // Back to a valid index, which is the one BackTelaInicial is then expected to store.
    c.Holder()._outfits = 4;
    c.w.Step();

    EXPECT_FALSE(c.w->prefs().HasKey("Outfits"));
    EXPECT_FALSE(fs::exists(store.path));
    c.menu->BackTelaInicial();
    EXPECT_EQ(c.w->prefs().GetInt("Outfits", -1), 4);
    EXPECT_TRUE(fs::exists(store.path));
}

TEST(Menu, TheStoreFileSurvivesARestart) {
    Store store;
    {
        // The inner scope ends the first world before the second opens the same file, as a restart
        // would.
        Cena c(store);
        c.Dpd("Textura").SetValue(3);
        c.Dpd("Anisotropico").SetValue(2);
        c.Dpd("Serrilhado").SetValue(1);
        c.Sensi().SetValue(0.55f);
        c.menu->Outfit3();
        c.w.Step();
        // No setter was called for the dropdowns or the slider, so this call has to bring their
        // values into the file.
        c.menu->BackTelaInicial();
    }
    Cena c(store);
    EXPECT_EQ(c.Dpd("Textura").value(), 3);
    EXPECT_EQ(c.Dpd("Anisotropico").value(), 2);
    EXPECT_EQ(c.Dpd("Serrilhado").value(), 1);
    EXPECT_FLOAT_EQ(c.Sensi().value(), 0.55f);
    EXPECT_EQ(c.TextoSensi(), "0.6");
    EXPECT_EQ(c.Holder()._outfits, 2);
    EXPECT_TRUE(c.Ativo("_obj_Outfit3"));
    EXPECT_EQ(QualitySettings::masterTextureLimit(), 3);
}

// An in-game menu leaves its dropdowns at 0, as StoredSettingsAreShownAndAppliedUnlessOnMenu
// shows. Saving them would overwrite the player's 2, 1 and 3 with zeros.
TEST(Menu, AnInGameMenuSavesSensitivityAndOutfitButLeavesTheGraphicsKeys) {
    Store store;
    Cena c(store, true, StoredSettings);
    c.Sensi().SetValue(0.9f);
    c.menu->Outfit2();
    c.w.Step();
    c.menu->BackTelaInicial();
    // Opens the file afresh, so the checks see what was written to disk and not the world's values
    // in memory. The fallback of -1 tells a missing key from a stored 0.
    Preferences lido(store.path.string());
    EXPECT_EQ(lido.GetInt("TextureQuality", -1), 2);
    EXPECT_EQ(lido.GetInt("AnisotropicFiltering", -1), 1);
    EXPECT_EQ(lido.GetInt("AntiAliasing", -1), 3);
    EXPECT_FLOAT_EQ(lido.GetFloat("Scrollbar", -1), 0.9f);
    EXPECT_EQ(lido.GetInt("Outfits", -1), 1);
}

TEST(Menu, QuitAsksTheApplicationToEnd) {
    Store store;
    Cena c(store);
    EXPECT_FALSE(c.w->quitRequested());
    c.menu->Sair();
    EXPECT_TRUE(c.w->quitRequested());
}

// The game's own menu scene, driven through its buttons and widgets as a player would.
TEST(Menu, TheGamesMenuSceneIsWiredToTheMenu) {
    TempDataManager::instance = nullptr;
    TestWorld w;
    w.LoadScene("content/scenes/menu.scene.json");
    w.Step();
    // Find passes over inactive objects, so a button is found only while its page is showing. The
    // clicks below must therefore follow the order a player would take.
    auto botao = [&](const std::string& caminho) -> Button& {
        SceneObject* o = w.Find("Canvas/_obj_MenuButtonsUI/" + caminho);
        EXPECT_NE(o, nullptr) << caminho;
        return *o->GetComponent<Button>();
    };
    for (const char* clip : {"menu_voltar", "menu_clique", "menu_abrir", "tema_oxa", "negado", "logo"})
        EXPECT_TRUE(AudioClip(clip).exists()) << clip;
    w.StepFor(3.1f);
    ASSERT_NE(w.Find("Canvas/Toque"), nullptr);
    w.Find("Canvas/Toque")->GetComponent<Button>()->Click();
    EXPECT_EQ(w.Find("Canvas/_obj_LogoUI"), nullptr);  // hidden
    botao("_obj_MenuInicialUI/Opcoes").Click();
    botao("_obj_ConfigUI/_obj_OpcoesUI/Video").Click();
    SceneObject* textura = w.Find("Canvas/_obj_MenuButtonsUI/_obj_ConfigUI/_obj_VideoUI/Textura");
    ASSERT_NE(textura, nullptr);
    // Unlike in the generated scene, no setter is called here: the scene's own binding has to
    // apply the value at once.
    textura->GetComponent<Dropdown>()->SetValue(2);
    EXPECT_EQ(QualitySettings::masterTextureLimit(), 2);
    botao("_obj_BackButtonUI").Click();
    EXPECT_EQ(w->prefs().GetInt("TextureQuality", -1), 2);
    botao("_obj_MenuInicialUI/Opcoes").Click();
    botao("_obj_ConfigUI/_obj_OpcoesUI/Sensi").Click();
    SceneObject* barra = w.Find("Canvas/_obj_MenuButtonsUI/_obj_ConfigUI/_obj_SensiUI/Barra");
    ASSERT_NE(barra, nullptr);
    barra->GetComponent<Scrollbar>()->SetValue(0.5f);
    EXPECT_FLOAT_EQ(TempDataManager::instance->_sensiGeral, 0.5f);
    botao("_obj_BackButtonUI").Click();
    botao("_obj_MenuInicialUI/Extras").Click();
    botao("_obj_ExtrasUI/Outfit5").Click();
    w.Step();
    EXPECT_NE(w.Find("Canvas/_obj_MenuButtonsUI/_obj_ExtrasUI/Preview/_obj_Head2"), nullptr);
    // Null means hidden here: the fifth outfit shows the second head and no hand.
    EXPECT_EQ(w.Find("Canvas/_obj_MenuButtonsUI/_obj_ExtrasUI/Preview/_obj_Hand"), nullptr);
    botao("_obj_BackButtonUI").Click();
    botao("_obj_MenuInicialUI/NovoJogo").Click();
    // The first scene after the menu is the loading screen (which then goes on by itself).
    const std::string menu = w->activeScene().name;
    // At most 600 frames, so a change of scene that never comes ends in a failed check below
    // instead of an endless loop.
    for (int guard = 0; guard < 600 && w->activeScene().name == menu; ++guard) w.Step();
    EXPECT_EQ(w->activeScene().name, "Tela Load");
    EXPECT_EQ(TempDataManager::instance->_nextSceneName, "Opening");
    for (int guard = 0; guard < 600 && w->activeScene().name == "Tela Load"; ++guard) w.Step();
    EXPECT_EQ(w->activeScene().name, "Opening");
    EXPECT_EQ(TempDataManager::instance->_outfits, 4);  // the holder came along
}

}  // namespace
