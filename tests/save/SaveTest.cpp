// Saving and continuing: the file's checks and backup, the writer's order, a played village (and
// its case) saved and continued in a new world, the menu's "Carregar jogo", the pause screen's
// "Sair" and game over's retry, and saves killed mid-write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "autoplay/Autoplay.h"
#include "combat/MunicaoGN.h"
#include "combat/SistemaMunicao.h"
#include "combat/TrocaArmas.h"
#include "enemies/AldrokMotoserra.h"
#include "enemies/Aldroks.h"
#include "enemies/InimigosMortos.h"
#include "engine/save/SaveFile.h"
#include "engine/save/SaveSystem.h"
#include "engine/save/SaveWriter.h"
#include "inventory/Item.h"
#include "inventory/Maleta.h"
#include "menus/Menu.h"
#include "menus/TempDataManager.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Services.h"
#include "platform/UI.h"
#include "player/Cam.h"
#include "player/PlayerController.h"
#include "player/VidaJogador.h"
#include "save/SaveFolder.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"
#include "world/CaixaDeBalas.h"
#include "world/PickUp.h"
#include "world/Quebraveis.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Folder : SaveFolder {
    Folder() : SaveFolder("aldeia_save_") {}
};

std::string Read(const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
void WriteText(const std::string& f, const std::string& text) { std::ofstream(f, std::ios::binary) << text; }

SaveSystem& Saves(TestWorld& w) { return *w->GetSystem<SaveSystem>(); }

bool Logged(TestWorld& w, const std::string& fragment) { return w.Log().Contains(fragment); }

// ---------------------------------------------------------------- the file

TEST(SaveFileTest, RefusalsNameTheFileTryTheBackupAndDeleteNothing) {
    Folder f;
    TestWorld w({}, f.prefs());
    const json good = Saves(w).Capture("teste");  // a body whose scene ("") the build lacks...
    json body = good;
    body["cena"] = "Aldeia";  // ...so name one it has
    const std::string goodText = SaveFile::Encode(body);

    std::string damaged = goodText;
    damaged[damaged.size() / 2] ^= 0x20;  // one flipped bit in the middle
    std::string torn = goodText.substr(0, goodText.size() / 3);
    json v2 = json::parse(goodText);
    v2["versao"] = SaveFile::kVersion + 1;
    json castle = body;
    castle["cena"] = "Castelo";
    json alien = body;
    alien["objetos"].push_back({{"n", "X"}, {"c", json::array({{{"k", "LancaChamas"}, {"e", true}}})}});
    // A drop of a template this build lacks, and one named by a path out of the templates.
    json unknownMade = body;
    unknownMade["feitos"].push_back({{"m", "lanca_chamas"}, {"u", ""}});
    json pathMade = body;
    pathMade["feitos"].push_back({{"m", "../scenes/aldeia.scene"}, {"u", ""}});

    struct Case {
        const char* name;
        std::string text;  // "" : no file
        std::string why;
    } cases[] = {
        {"bit trocado", damaged, "danificado"},
        {"cortado", torn, "danificado"},
        {"versão", v2.dump(), "versão desconhecida " + std::to_string(SaveFile::kVersion + 1)},
        {"cena", SaveFile::Encode(castle), "\"Castelo\" não está na lista de cenas"},
        {"tipo", SaveFile::Encode(alien), "LancaChamas"},
        {"modelo", SaveFile::Encode(unknownMade), "o modelo \"lanca_chamas\" não existe"},
        {"caminho", SaveFile::Encode(pathMade), "o modelo \"../scenes/aldeia.scene\" não existe"},
        {"nenhum", "", "nenhum jogo salvo em"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(f.save());
        fs::remove(SaveFile::BackupPath(f.save()));
        if (!c.text.empty()) WriteText(f.save(), c.text);
        w.Log().Clear();
        EXPECT_FALSE(Saves(w).Available());
        EXPECT_EQ(Saves(w).Continue(), "");
        EXPECT_TRUE(Logged(w, f.save())) << "the line names the file";
        EXPECT_TRUE(Logged(w, c.why));
        if (!c.text.empty()) {
            EXPECT_EQ(Read(f.save()), c.text) << "a refused save stays as it was";
        }
        // With a good backup beside it, the backup loads and both files stay.
        WriteText(SaveFile::BackupPath(f.save()), goodText);
        w.Log().Clear();
        EXPECT_EQ(Saves(w).Continue(), "Aldeia");
        if (!c.text.empty()) {
            EXPECT_TRUE(Logged(w, "recusado: " + f.save()));
        }
        if (!c.text.empty()) {
            EXPECT_EQ(Read(f.save()), c.text);
        }
        EXPECT_EQ(Read(SaveFile::BackupPath(f.save())), goodText);
        Saves(w).Hold({});  // let go of it
    }
}

TEST(SaveFileTest, EachWriteKeepsTheLastGoodSaveAsBackup) {
    Folder f;
    std::string why;
    ASSERT_TRUE(SaveFile::Write(f.save(), {{"n", 1}}, why)) << why;
    ASSERT_TRUE(SaveFile::Write(f.save(), {{"n", 2}}, why)) << why;
    json g;
    ASSERT_TRUE(SaveFile::Decode(Read(f.save()), g, why));
    EXPECT_EQ(g["n"], 2);
    ASSERT_TRUE(SaveFile::Decode(Read(SaveFile::BackupPath(f.save())), g, why));
    EXPECT_EQ(g["n"], 1);
    // A damaged save is not let over the good backup.
    WriteText(f.save(), "{\"formato\"");
    ASSERT_TRUE(SaveFile::Write(f.save(), {{"n", 3}}, why)) << why;
    ASSERT_TRUE(SaveFile::Decode(Read(SaveFile::BackupPath(f.save())), g, why));
    EXPECT_EQ(g["n"], 1);
    // No temporary file is left.
    for (auto& e : fs::directory_iterator(f.dir)) EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos);
}

// ---------------------------------------------------------------- a played village, continued

// What a continued game must hold as it was, read from the game's own behaviours.
struct Moment {
    std::string scene;
    Vector3 playerAt;
    Quaternion playerFacing;
    float health = 0;
    int herbs = 0;
    std::map<std::string, int> grenades, magazine, reserve;
    std::vector<bool> selection;
    std::vector<std::string> caseSlotsTaken;
    int kills = 0;
    bool wave1 = false, wave2 = false;
    std::map<std::string, bool> pickUps;                 // path -> there and active
    std::map<std::string, std::pair<int, bool>> crates;  // path -> health, broken
    std::map<std::string, bool> activeParts;             // doors' leaves and pieces
    struct Enemy {
        bool active;
        Vector3 at;
        int health;
    };
    std::map<std::string, Enemy> enemies;
    // Boxes and pick-ups lying in the village (the scene's own and those dropped since), by
    // name and place: drops have no name of their own in the scene.
    std::vector<std::string> lying;
    float camX = 0, camY = 0;
    bool perseguirTodos = false, somCombate = false;
    int carriedMagazine = 0, carriedReserve = 0;

    static Moment Of(TestWorld& w) {
        Moment m;
        m.scene = w->activeScene().name;
        SceneObject& p = *w.Find("Tolvo");
        m.playerAt = p.transform().position();
        m.playerFacing = p.transform().rotation();
        auto& vida = *p.GetComponent<VidaJogador>();
        m.health = vida.vidaAtual;
        m.herbs = vida.ervaVerde;
        for (auto* g : w->FindObjectsOfType<MunicaoGN>(true)) m.grenades[g->gameObject().path()] = g->granadas;
        for (auto* s : w->FindObjectsOfType<SistemaMunicao>(true)) {
            m.magazine[s->gameObject().path()] = s->balasNoPente;
            m.reserve[s->gameObject().path()] = s->balasReserva;
        }
        auto& t = *w->FindObjectOfType<TrocaArmas>(true);
        m.selection = {t.arma1, t.arma2, t.granada, t.granada1, t.granada2, t.granada3};
        for (SceneObject* s : w->FindGameObjectsWithTag("slot_ocupado")) m.caseSlotsTaken.push_back(s->path());
        std::sort(m.caseSlotsTaken.begin(), m.caseSlotsTaken.end());
        auto& k = *w->FindObjectOfType<InimigosMortos>(true);
        m.kills = k.numeroInimigos;
        m.wave1 = k.ativaSpawn->activeSelf();
        m.wave2 = k.ativaSpawn2->activeSelf();
        for (auto* u : w->FindObjectsOfType<PickUp>(true))
            m.pickUps[u->gameObject().path()] = u->gameObject().activeInHierarchy();
        for (auto* q : w->FindObjectsOfType<Quebraveis>(true)) {
            m.crates[q->gameObject().path()] = {q->vidaAtual(), q->quebrado()};
            for (SceneObject* part : {q->_obj_Destruir.get(), q->_obj_Quebrado.get()})
                if (part) m.activeParts[part->path()] = part->activeInHierarchy();
        }
        for (auto* a : w->FindObjectsOfType<Aldroks>(true))
            m.enemies[a->gameObject().path()] = {a->gameObject().activeInHierarchy(), a->transform().position(),
                                                 a->vidaAldrok};
        auto lyingAt = [&](SceneObject& o) {
            const Vector3 p = o.transform().position();
            char at[96];
            std::snprintf(at, sizeof at, "%s (%.1f, %.1f, %.1f)%s", o.name().c_str(), p.x, p.y, p.z,
                          o.activeInHierarchy() ? "" : " hidden");
            m.lying.emplace_back(at);
        };
        for (auto* c : w->FindObjectsOfType<CaixaDeBalas>(true)) lyingAt(c->gameObject());
        for (auto* u : w->FindObjectsOfType<PickUp>(true)) lyingAt(u->gameObject());
        std::sort(m.lying.begin(), m.lying.end());
        m.camX = Cam::_xInput;
        m.camY = Cam::_yInput;
        m.perseguirTodos = Aldroks::ativaPerseguirTodos;
        m.somCombate = Aldroks::ativaSomCombate;
        m.carriedMagazine = TempDataManager::instance->_balasNoPente;
        m.carriedReserve = TempDataManager::instance->_balaReserva;
        return m;
    }
};

void ExpectSame(const Moment& a, const Moment& b, float reach) {
    EXPECT_EQ(a.scene, b.scene);
    EXPECT_LT((a.playerAt - b.playerAt).magnitude(), reach);
    EXPECT_GT(std::fabs(Quaternion::Dot(a.playerFacing, b.playerFacing)), 0.99f);
    EXPECT_FLOAT_EQ(a.health, b.health);
    EXPECT_EQ(a.herbs, b.herbs);
    EXPECT_EQ(a.grenades, b.grenades);
    EXPECT_EQ(a.magazine, b.magazine);
    EXPECT_EQ(a.reserve, b.reserve);
    EXPECT_EQ(a.selection, b.selection);
    EXPECT_EQ(a.caseSlotsTaken, b.caseSlotsTaken);
    EXPECT_EQ(a.kills, b.kills);
    EXPECT_EQ(a.wave1, b.wave1);
    EXPECT_EQ(a.wave2, b.wave2);
    EXPECT_EQ(a.pickUps, b.pickUps);
    EXPECT_EQ(a.crates, b.crates);
    EXPECT_EQ(a.activeParts, b.activeParts);
    ASSERT_EQ(a.enemies.size(), b.enemies.size());
    for (auto& [path, e] : a.enemies) {
        SCOPED_TRACE(path);
        auto it = b.enemies.find(path);
        ASSERT_NE(it, b.enemies.end());
        EXPECT_EQ(e.active, it->second.active);
        EXPECT_EQ(e.health, it->second.health);
        EXPECT_LT((e.at - it->second.at).magnitude(), reach);
    }
    EXPECT_EQ(a.lying, b.lying);
    EXPECT_FLOAT_EQ(a.camX, b.camX);
    EXPECT_FLOAT_EQ(a.camY, b.camY);
    EXPECT_EQ(a.perseguirTodos, b.perseguirTodos);
    EXPECT_EQ(a.somCombate, b.somCombate);
    EXPECT_EQ(a.carriedMagazine, b.carriedMagazine);
    EXPECT_EQ(a.carriedReserve, b.carriedReserve);
}

class ContinueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClassWide::Neutral();
        TempDataManager::instance = nullptr;
    }
    void TearDown() override {
        ClassWide::Neutral();
        TempDataManager::instance = nullptr;
    }

    // The scripted player plays from the main menu until the save `reason` is written.
    Moment PlayUntilSaved(TestWorld& w, const std::string& reason) {
        w->AddSystem(std::make_unique<Autoplay>(w.world(), 600), Autoplay::kOrder);
        w->LoadScene(0);
        // Each frame's save is waited for, so the moment logged is the moment captured.
        for (int f = 0; f < 60 * 200 && !Logged(w, ": " + reason); ++f) {
            w.Step();
            Saves(w).Flush();
        }
        EXPECT_TRUE(Logged(w, ": " + reason)) << "the scripted player never got there";
        return Moment::Of(w);
    }
    // A new world (class-wide values as a fresh process has them) continued from the save.
    void Continue(TestWorld& w) {
        TempDataManager::instance = nullptr;
        ClassWide::Neutral();
        w->LoadScene(0);  // the menu's holder
        w.StepFrames(2);
        const std::string scene = Saves(w).Continue();
        ASSERT_EQ(scene, "Aldeia");
        w->LoadScene(w->BuildIndexOf(scene));
        for (int f = 0; f < 5 && !Logged(w, "jogo carregado"); ++f) w.Step();
        ASSERT_TRUE(Logged(w, "jogo carregado"));
    }
};

TEST_F(ContinueTest, TheFirstWaveSavedIsTheFirstWaveContinued) {
    Folder f;
    Moment saved;
    double playTime = 0;
    {
        TestWorld a({}, f.prefs());
        saved = PlayUntilSaved(a, "primeira onda");
        playTime = Saves(a).playTime();
        ASSERT_GE(saved.kills, 5);
        ASSERT_TRUE(saved.wave1);
        ASSERT_LT(saved.health, 100.0f) << "a moment worth saving: the player has been hurt";
    }
    TestWorld b({}, f.prefs());
    Continue(b);
    ExpectSame(saved, Moment::Of(b), 0.3f);
    EXPECT_NEAR(Saves(b).playTime(), playTime, 0.1);
    EXPECT_FALSE(PlayerController::mira) << "a continued game starts standing";

    // And it plays on: the next frames keep the stage (no wave or scene again) and log no error.
    b.StepFor(5.0f);
    EXPECT_EQ(b.Log().CountLevel(LogLevel::Error), 0);
    EXPECT_EQ(b->FindObjectOfType<InimigosMortos>(true)->numeroInimigos >= saved.kills, true);
    EXPECT_EQ(b.Log().Count(": primeira onda"), 0) << "the wave opened again";
}

// The case as a player left it: each item's name, cell and whether it lies flat.
std::vector<std::string> CaseLayout(TestWorld& w) {
    std::vector<std::string> out;
    for (Item* it : w.Find("HUD/TelaMaleta/Maleta")->GetComponentsInChildren<Item>(true)) {
        const Vector3 p = it->transform().localPosition();
        const bool flat = it->transform().GetChild(0)->gameObject().GetComponent<Animator>()->GetBool("horizontal");
        char line[96];
        std::snprintf(line, sizeof line, "%s (%.2f, %.2f)%s", it->gameObject().name().c_str(), p.x, p.z,
                      flat ? "" : " virado");
        out.emplace_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The cells the items cover, from their footprints, against the cells tagged taken: row by row,
// '#' both, '.' neither, 'o' taken by no item, 'x' covered but free.
std::string CaseCells(TestWorld& w) {
    Transform& grade = w.Find("HUD/TelaMaleta/Maleta/Grade")->transform();
    const int rows = grade.childCount(), cols = grade.GetChild(0)->childCount();
    std::vector<int> covered(rows * cols, 0);
    for (Item* it : w.Find("HUD/TelaMaleta/Maleta")->GetComponentsInChildren<Item>(true)) {
        if (!it->gameObject().activeSelf()) continue;  // hidden until picked up: it holds no cells
        const Vector3 p = it->transform().localPosition();
        const bool flat = it->transform().GetChild(0)->gameObject().GetComponent<Animator>()->GetBool("horizontal");
        const int cw = static_cast<int>(flat ? it->tamanho_do_item.x : it->tamanho_do_item.y);
        const int ch = static_cast<int>(flat ? it->tamanho_do_item.y : it->tamanho_do_item.x);
        for (int r = 0; r < ch; ++r)
            for (int c = 0; c < cw; ++c) {
                const int x = static_cast<int>(std::lround(p.x)) + c, z = static_cast<int>(std::lround(p.z)) + r;
                if (x >= 0 && x < cols && z >= 0 && z < rows) ++covered[z * cols + x];
            }
    }
    std::string out;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const bool taken = grade.GetChild(r)->GetChild(c)->gameObject().CompareTag("slot_ocupado");
            const int n = covered[r * cols + c];
            out += n > 1 ? '2' : taken ? (n ? '#' : 'o') : (n ? 'x' : '.');
        }
        out += '/';
    }
    return out;
}

TEST_F(ContinueTest, TheCaseContinuesWithItsItemsWhereTheyLay) {
    Folder f;
    std::vector<std::string> saved;
    {
        TestWorld a({}, f.prefs());
        a->LoadScene(a->BuildIndexOf("Aldeia"));
        a.StepFrames(2);
        a.Find("Aldroks/Grupo")->SetActive(false);  // no villager comes while the case is open
        auto tap = [&](const std::string& path) {
            const Vector2 at = ScreenRectOf(*a.Find("HUD/" + path)).center();
            a.Touch(9, TouchPhase::Began, at);
            a.Step();
            a.Touch(9, TouchPhase::Ended, at);
            a.Step();
        };
        tap("Todas/BotaoMaleta");
        ASSERT_TRUE(a.Find("HUD/TelaMaleta")->activeInHierarchy());
        // A finger moves the grenade into the far corner.
        Camera& cam = *a.Find("HUD/TelaMaleta/Maleta/camera_da_maleta")->GetComponent<Camera>();
        Transform& caseRoot = a.Find("HUD/TelaMaleta/Maleta")->transform();
        auto screen = [&](Vector3 local) {
            const Vector3 s = cam.WorldToScreenPoint(caseRoot.TransformPoint(local));
            return Vector2{s.x, s.y};
        };
        a.Touch(0, TouchPhase::Began, screen({4, 0.4f, 1}));
        a.Step();
        a.Touch(0, TouchPhase::Moved, screen({8.9f, -0.05f, 4.8f}));
        a.Step();
        a.Touch(0, TouchPhase::Ended, screen({8.9f, -0.05f, 4.8f}));
        a.Step();
        ASSERT_TRUE(Logged(a, "item posicionado"));
        // New ammunition fills the case in reading order but for the last two cells, where a
        // herb fits only turned.
        auto freeCells = [&] {
            const std::string cells = CaseCells(a);
            return std::count(cells.begin(), cells.end(), '.');
        };
        for (int k = 0; k < 80 && freeCells() > 2; ++k) {
            a.KeyPress(Key::Space);
            a.Step();
        }
        ASSERT_EQ(freeCells(), 2) << CaseCells(a);
        Maleta& maleta = *a.Find("HUD/TelaMaleta/Maleta/Gerente")->GetComponent<Maleta>();
        maleta.verificador_do_item.item_da_memoria = a->LoadTemplate("item_erva");
        a.KeyPress(Key::Space);
        a.Step();
        saved = CaseLayout(a);
        ASSERT_NE(
            std::find_if(saved.begin(), saved.end(),
                         [](const std::string& l) { return l.rfind("Erva (", 0) == 0 && l.ends_with(" virado"); }),
            saved.end())
            << "the herb went in turned: " << ::testing::PrintToString(saved);
        ASSERT_EQ(CaseCells(a), "##########/##########/##########/##########/##########/##########/");
        SaveGame::Checkpoint("maleta");
        a.Step();
        Saves(a).Flush();
        ASSERT_TRUE(Logged(a, ": maleta"));
    }
    TestWorld b({}, f.prefs());
    Continue(b);
    b.StepFrames(3);  // the turned herb's body settles
    EXPECT_EQ(CaseLayout(b), saved);
    EXPECT_EQ(CaseCells(b), "##########/##########/##########/##########/##########/##########/")
        << "every taken cell has its item, and every item its cells";
    // The full case refuses one more, as it did before the save.
    b.Find("HUD/TelaMaleta/Maleta/Gerente")->GetComponent<Maleta>()->verificador_do_item.item_da_memoria =
        b->LoadTemplate("item_municao");
    b.Log().Clear();
    b.KeyPress(Key::Space);
    b.Step();
    EXPECT_TRUE(Logged(b, "varredura concluida sem pareamento compativel"));
    EXPECT_EQ(b.Log().CountLevel(LogLevel::Error), 0);
}

TEST_F(ContinueTest, CarregarJogoLoadsThroughTheLoadingScreenOrIsRefused) {
    Folder f;
    TestWorld w({}, f.prefs());
    auto click = [&] {
        SceneObject* b = w.Find("Canvas/_obj_MenuButtonsUI/_obj_MenuInicialUI/CarregarJogo");
        ASSERT_TRUE(b && b->activeInHierarchy());
        b->GetComponent<Button>()->Click();
    };
    auto sounds = [&] {
        std::vector<std::string> out;
        for (const auto& v : w.Find("Menu")->GetComponent<AudioSource>()->voices()) out.push_back(v.clip.name());
        return out;
    };
    w->LoadScene(w->BuildIndexOf("Menu"));
    w.StepFrames(2);
    w.Find("Menu")->GetComponent<Menu>()->MenuInicial();  // past the touch prompt
    w.Find("Menu")->GetComponent<AudioSource>()->Stop();
    const std::string negado = "negado";  // the menu scene's refusal clip
    click();
    EXPECT_EQ(sounds(), std::vector<std::string>{negado}) << "no save: the refusal sound only";
    w.StepFor(1.0f);
    EXPECT_EQ(w->activeScene().name, "Menu");

    // A save of the village, hurt and with a kill, then the same button.
    {
        TestWorld v({}, f.prefs());
        v->LoadScene(v->BuildIndexOf("Aldeia"));
        v.StepFrames(3);
        v.Find("Tolvo")->GetComponent<VidaJogador>()->vidaAtual = 37.0f;
        v->FindObjectOfType<InimigosMortos>()->numeroInimigos = 3;
        v.Find("Tolvo")->transform().SetPosition(v.Find("Tolvo")->transform().position() + Vector3(1, 0, 0));
        SaveGame::Checkpoint("teste");
        v.Step();
        Saves(v).Flush();  // written by the worker
        ASSERT_TRUE(Logged(v, "jogo salvo #2: teste"));
    }
    w.StepFor(0.5f);
    click();
    const auto heard = sounds();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), negado), 0) << "no refusal this time";
    w.StepFrames(2);
    EXPECT_EQ(w->activeScene().name, "Tela Load");
    for (int i = 0; i < 600 && w->activeScene().name != "Aldeia"; ++i) w.Step();
    ASSERT_EQ(w->activeScene().name, "Aldeia");
    w.StepFrames(2);
    EXPECT_TRUE(Logged(w, "jogo carregado: Aldeia (teste)"));
    EXPECT_FLOAT_EQ(w.Find("Tolvo")->GetComponent<VidaJogador>()->vidaAtual, 37.0f);
    EXPECT_EQ(w->FindObjectOfType<InimigosMortos>()->numeroInimigos, 3);
}

TEST_F(ContinueTest, RetryAfterDeathContinuesFromTheLastCheckpoint) {
    Folder f;
    for (bool withSave : {false, true}) {
        SCOPED_TRACE(withSave ? "com jogo salvo" : "sem jogo salvo");
        fs::remove(f.save());
        fs::remove(SaveFile::BackupPath(f.save()));
        TestWorld w({}, withSave ? f.prefs() : std::string());
        w->LoadScene(w->BuildIndexOf("Aldeia"));
        w.StepFrames(3);
        SceneObject& player = *w.Find("Tolvo");
        const Vector3 start = player.transform().position();
        const Vector3 checkpointAt = start + Vector3(2, 0, 1);
        player.transform().SetPosition(checkpointAt);
        w->FindObjectOfType<InimigosMortos>()->numeroInimigos = 4;
        SaveGame::Checkpoint("teste");
        w.Step();
        // Walked on after the checkpoint, then killed.
        player.transform().SetPosition(start + Vector3(-3, 0, 0));
        player.GetComponent<VidaJogador>()->DiminuirVida(1000.0f);
        SceneObject* restart = nullptr;
        for (int i = 0; i < 60 * 15 && !(restart && restart->activeInHierarchy()); ++i) {
            w.Step();
            restart = &player.GetComponent<VidaJogador>()->restartButtonUI->gameObject();
        }
        ASSERT_TRUE(restart && restart->activeInHierarchy());
        restart->GetComponent<Button>()->Click();
        w.StepFrames(3);
        SceneObject& again = *w.Find("Tolvo");
        EXPECT_FLOAT_EQ(again.GetComponent<VidaJogador>()->vidaAtual, 100.0f);
        const Vector3 expected = withSave ? checkpointAt : start;
        EXPECT_LT((again.transform().position() - expected).magnitude(), 0.3f);
        EXPECT_EQ(w->FindObjectOfType<InimigosMortos>()->numeroInimigos, withSave ? 4 : 0);
    }
}

// Enemies the scene builds asleep (the waves, the chainsaw enemy) are woken by a continued game,
// and their first frame comes after the save is put on: what it sets (full health) must not undo
// what was saved.
TEST_F(ContinueTest, EnemiesWokenByTheSaveKeepTheirSavedHealth) {
    Folder f;
    {
        TestWorld a({}, f.prefs());
        a->LoadScene(a->BuildIndexOf("Aldeia"));
        a.StepFrames(3);
        // Both woken as the kill counter and the first wave wake them, then hurt.
        for (const char* part : {"Onda1", "CenaMotosserra"})
            a.Find("Aldroks")->transform().Find(part)->gameObject().SetActive(true);
        a.StepFrames(2);
        a.Find("Aldroks/Onda1/Aldrok2")->GetComponent<Aldroks>()->vidaAldrok = 40;
        a.Find("Aldroks/CenaMotosserra/Motosserra")->GetComponent<AldrokMotoserra>()->vidaAldrok = 1200;
        SaveGame::Checkpoint("teste");
        a.Step();
        Saves(a).Flush();
    }
    TestWorld b({}, f.prefs());
    Continue(b);
    b.StepFrames(3);
    EXPECT_EQ(b.Find("Aldroks/Onda1/Aldrok2")->GetComponent<Aldroks>()->vidaAldrok, 40);
    EXPECT_EQ(b.Find("Aldroks/Onda1/Aldrok3")->GetComponent<Aldroks>()->vidaAldrok, 100);
    EXPECT_EQ(b.Find("Aldroks/CenaMotosserra/Motosserra")->GetComponent<AldrokMotoserra>()->vidaAldrok, 1200);
}

// The chainsaw enemy's body stays where he fell with the one item he dropped: a game continued
// after his death keeps that item and drops no second one.
TEST_F(ContinueTest, TheChainsawEnemyDeadBeforeTheSaveDropsNothingMore) {
    Folder f;
    auto dropsBy = [](TestWorld& w, const SceneObject& body) {
        int n = 0;
        auto near = [&](const Component& c) {
            Vector3 d = c.transform().position() - body.transform().position();
            d.y = 0;
            return d.magnitude() < 2.5f;
        };
        for (auto* u : w->FindObjectsOfType<PickUp>(true)) n += near(*u);
        for (auto* c : w->FindObjectsOfType<CaixaDeBalas>(true)) n += near(*c);
        return n;
    };
    int dropped = 0;
    {
        TestWorld a({}, f.prefs());
        a->LoadScene(a->BuildIndexOf("Aldeia"));
        a.StepFrames(3);
        a.Find("Aldroks")->transform().Find("CenaMotosserra")->gameObject().SetActive(true);
        a.StepFrames(2);
        SceneObject& brute = *a.Find("Aldroks/CenaMotosserra/Motosserra");
        brute.GetComponent<AldrokMotoserra>()->vidaAldrok = 0;
        a.StepFor(1.0f);
        dropped = dropsBy(a, brute);
        ASSERT_EQ(dropped, 1) << "he drops one of his two items";
        SaveGame::Checkpoint("teste");
        a.Step();
        Saves(a).Flush();
    }
    TestWorld b({}, f.prefs());
    Continue(b);
    b.StepFor(1.0f);
    SceneObject& brute = *b.Find("Aldroks/CenaMotosserra/Motosserra");
    EXPECT_EQ(brute.GetComponent<AldrokMotoserra>()->vidaAldrok, 0);
    EXPECT_EQ(dropsBy(b, brute), dropped);
}

// The chainsaw enemy's arrival is saved as it starts, while its own camera frames him with the
// player's camera, look and HUD held. A game continued from there (game over's retry, "Carregar
// jogo") gives them back at once, and a player can back away from him on the stick.
TEST_F(ContinueTest, TheArrivalContinuedGivesBackTheControlsAndRoomToEscape) {
    Folder f;
    {
        TestWorld a({}, f.prefs());
        PlayUntilSaved(a, "chegada da motosserra");
    }
    TestWorld b({}, f.prefs());
    Continue(b);
    b.StepFor(0.3f);
    SceneObject& hud = b.Find("HUD")->transform().Find("Todas")->gameObject();
    ASSERT_TRUE(hud.activeInHierarchy()) << "the HUD stays hidden: no stick, no buttons";
    Transform* framing = b.Find("Aldroks")->transform().Find("CenaMotosserra/Enquadramento/Camera");
    ASSERT_NE(framing, nullptr);
    EXPECT_FALSE(framing->gameObject().activeInHierarchy());
    EXPECT_TRUE(b.Find("Main Camera")->GetComponent<Camera>()->enabled());
    EXPECT_TRUE(b.Find("Tolvo/CamPivot")->GetComponent<Cam>()->enabled());

    // The stick held pulled back walks him backwards faster than the brute walks.
    SceneObject& player = *b.Find("Tolvo");
    SceneObject& brute = *b.Find("Aldroks/CenaMotosserra/Motosserra");
    auto apart = [&] {
        Vector3 d = brute.transform().position() - player.transform().position();
        d.y = 0;
        return d.magnitude();
    };
    const float before = apart();
    const float health = player.GetComponent<VidaJogador>()->vidaAtual;
    ASSERT_LT(before, 10.0f) << "he has seen the player";
    const Rect stick = ScreenRectOf(*b.Find("HUD/Todas/Joystick"));
    const Vector2 centre = stick.center();
    const Vector2 back = centre + Vector2{0.0f, -0.45f * std::min(stick.width, stick.height)};
    b.Touch(0, TouchPhase::Began, centre);
    b.Step();
    b.Touch(0, TouchPhase::Moved, back, back - centre);
    b.StepFor(4.0f);
    EXPECT_FLOAT_EQ(player.GetComponent<VidaJogador>()->vidaAtual, health) << "the chainsaw reached him";
    EXPECT_GT(apart(), before + 2.0f) << "from " << before << " m";
}

// Played to just after the first wave opens and saved there by the game's own checkpoint into a
// named file (--save), then continued from it in a new world as --continue does (the saved scene
// loaded straight away, the scripted player there from the start): it plays on, dies once to the
// chainsaw, is retried from his arrival and plays that life on to the closing scene, no error.
TEST_F(ContinueTest, AGameContinuedFromTheFirstWavePlaysOnToTheClosingScene) {
    Folder f;
    const std::string file = (f.dir / "jogo.json").string();
    {
        TestWorld a;
        Saves(a).SetPath(file);
        PlayUntilSaved(a, "primeira onda");
    }
    ClassWide::Neutral();
    TempDataManager::instance = nullptr;
    TestWorld b;
    b->log().keep = true;
    auto& ap = static_cast<Autoplay&>(b->AddSystem(std::make_unique<Autoplay>(b.world(), 600), Autoplay::kOrder));
    Saves(b).SetPath(file);
    ASSERT_EQ(Saves(b).Continue(), "Aldeia");
    b->LoadScene(b->BuildIndexOf("Aldeia"));
    for (int frame = 0; frame < 60 * 660 && !ap.finished(); ++frame) b.Step();
    std::string log;
    for (const LogLine& l : b.Log().lines())
        if (l.level != LogLevel::Info || l.text.rfind("autoplay:", 0) == 0 || l.text.rfind("jogo ", 0) == 0)
            log += (l.level == LogLevel::Error     ? "[error] "
                    : l.level == LogLevel::Warning ? "[warning] "
                                                   : "") +
                   l.text + "\n";
    SCOPED_TRACE(log);
    ASSERT_TRUE(ap.finished());
    EXPECT_TRUE(Logged(b, "jogo carregado: Aldeia (primeira onda)"));
    EXPECT_EQ(ap.stats().scene, "Fim");
    EXPECT_EQ(ap.stats().errors, 0);
    EXPECT_EQ(ap.stats().deaths, 1);
    EXPECT_TRUE(Logged(b, "jogo carregado: Aldeia (chegada da motosserra)")) << "the retry is from his arrival";
}

TEST_F(ContinueTest, SairOnThePauseScreenQuitsAndTheGameContinuesFromThere) {
    Folder f;
    Vector3 at;
    {
        TestWorld a({}, f.prefs());
        a->LoadScene(a->BuildIndexOf("Aldeia"));
        a.StepFrames(3);
        SceneObject& player = *a.Find("Tolvo");
        at = player.transform().position() + Vector3(1.5f, 0, 0);
        player.transform().SetPosition(at);
        a->FindObjectOfType<InimigosMortos>()->numeroInimigos = 2;
        a.Step();
        auto tap = [&](const std::string& path) {
            SceneObject* o = a.Find("HUD/" + path);
            ASSERT_TRUE(o && o->activeInHierarchy()) << path;
            const Vector2 c = ScreenRectOf(*o).center();
            a.Touch(9, TouchPhase::Began, c);
            a.Step();
            a.Touch(9, TouchPhase::Ended, c);
            a.Step();
        };
        tap("Todas/BotaoMenu");
        tap("TelaMenu/Sair");
        EXPECT_TRUE(a->quitRequested());
        // The process ends here: the world goes at once, with the save possibly still on the worker.
    }
    json game;
    std::string why;
    ASSERT_TRUE(SaveFile::Decode(Read(f.save()), game, why)) << why;
    EXPECT_EQ(game["motivo"], "saída pelo menu");
    TestWorld b({}, f.prefs());
    Continue(b);
    EXPECT_LT((b.Find("Tolvo")->transform().position() - at).magnitude(), 0.3f);
    EXPECT_EQ(b->FindObjectOfType<InimigosMortos>()->numeroInimigos, 2);
}

TEST(SaveWriterTest, ANewerSaveTakesTheWaitingOnesPlaceAndTheLastIsWrittenBeforeTheEnd) {
    Folder f;
    std::vector<SaveWriter::Done> done;
    {
        SaveWriter writer;
        for (int n = 1; n <= 40; ++n) writer.Submit(f.save(), {{"n", n}}, n, "teste");
        writer.Wait();
        done = writer.TakeDone();
        writer.Submit(f.save(), {{"n", 41}}, 41, "teste");
    }  // gone with a save in hand: it is written first
    ASSERT_FALSE(done.empty());
    EXPECT_EQ(done.back().sequence, 40) << "the newest save is never the one dropped";
    for (size_t k = 0; k < done.size(); ++k) {
        EXPECT_TRUE(done[k].ok) << done[k].why;
        if (k) {
            EXPECT_GT(done[k].sequence, done[k - 1].sequence) << "written in the order handed over";
        }
    }
    json g;
    std::string why;
    ASSERT_TRUE(SaveFile::Decode(Read(f.save()), g, why)) << why;
    EXPECT_EQ(g["n"], 41);
    ASSERT_TRUE(SaveFile::Decode(Read(SaveFile::BackupPath(f.save())), g, why)) << why;
    EXPECT_EQ(g["n"], 40);
}

// ---------------------------------------------------------------- killed while saving

TEST(SaveKillTest, AKilledGameAlwaysLeavesASaveNoOlderThanItsLastCheckpoint) {
    Folder f;
    TestWorld w({}, f.prefs());
    w->LoadScene(w->BuildIndexOf("Aldeia"));
    w.StepFrames(3);
    Saves(w).Flush();
    ASSERT_TRUE(Logged(w, "jogo salvo #1"));
    std::mt19937 rng(12345);
    const int kKills = 200;
    int killedMidSave = 0;
    const long long first = Saves(w).sequence();
    for (int k = 0; k < kKills; ++k) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            // Plays and saves until killed; each sequence number reported once its save is in place.
            for (;;) {
                w.Step();
                if (Saves(w).WriteNow("teste")) {
                    long long n = Saves(w).sequence();
                    if (::write(fds[1], &n, sizeof n) != sizeof n) ::_exit(3);
                }
            }
        }
        ::close(fds[1]);
        long long last = 1, n = 0;
        // Every other child is killed only after its first save is in place, at a random moment
        // after it: however slow the machine (a sanitized build under load), kills then also land
        // between saves and in the middle of later ones, not only before the first.
        if (k % 2 == 0) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 20000) == 1 && ::read(fds[0], &n, sizeof n) == sizeof n) last = n;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(500, 40000)(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        while (::read(fds[0], &n, sizeof n) == sizeof n) last = n;
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status));

        auto loaded = SaveFile::Load(
            f.save(), [&](const json& g, std::string& why) { return Saves(w).Check(g, why); },
            [](const std::string&) {});
        ASSERT_TRUE(loaded) << "kill " << k;
        const long long got = loaded->game["sequencia"].get<long long>();
        EXPECT_GE(got, last) << "kill " << k << ": the save is older than the last checkpoint";
        if (loaded->file != f.save()) ++killedMidSave;
        // The next child numbers on from the save on disk, so an old file cannot pass for new.
        Saves(w).SetSequence(got);
    }
    EXPECT_EQ(killedMidSave, 0) << "the save itself was never missing or torn";
    EXPECT_GT(Saves(w).sequence() - first, kKills / 10) << "the children did save between kills";
}

}  // namespace
