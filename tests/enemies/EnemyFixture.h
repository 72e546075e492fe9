#pragma once
// A small room for the enemy tests: the player (health, laser sight), the kill counter, the
// combat music, the outsider shout, a drop template, and enemies placed from the game's own
// templates. The rule tests give the enemies a controller with the real parameters and layers
// but no clips, so no animation event fires behind a test's back; the scene tests keep the
// real controllers.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "combat/Laser.h"
#include "enemies/AldrokMotoserra.h"
#include "enemies/Aldroks.h"
#include "enemies/InimigosMortos.h"
#include "enemies/LocalDano.h"
#include "enemies/Motoserra.h"
#include "engine/animation/AnimationSystem.h"
#include "platform/Audio.h"
#include "platform/Physics.h"
#include "platform/Services.h"
#include "player/PlayerController.h"
#include "player/VidaJogador.h"
#include "support/TestWorld.h"

// Class-wide values live for the whole run: every test starts them as a fresh run would.
inline void ResetEnemyStatics() {
    Aldroks::ativaSomForasteiro = true;
    Aldroks::ativaSomCombate = true;
    Aldroks::ativaPerseguirTodos = false;
    Aldroks::paraAtaqueTodos = false;
    Aldroks::proximoSomAtras = 0.0f;
    AldrokMotoserra::todosAldroksPerseguir = false;
    Motoserra::colidindo = false;
    PlayerController::mira = false;
    PlayerController::miraF = false;
}

// The game's controller `name` with its parameters and layers only (one empty state each).
inline std::string BareController(const std::string& name) {
    std::ifstream in(TestWorld::SourceDir() / "content" / "animators" / (name + ".json"));
    std::stringstream ss;
    ss << in.rdbuf();
    const auto real = nlohmann::json::parse(ss.str());
    nlohmann::json bare = {{"parameters", real["parameters"]}, {"layers", nlohmann::json::array()}};
    for (const auto& l : real["layers"])
        bare["layers"].push_back({{"name", l["name"]}, {"weight", l["weight"]}, {"states", {{{"name", "Nada"}}}}});
    return bare.dump();
}

class EnemyFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEnemyStatics();
        auto* anim = w->GetSystem<AnimationSystem>();
        anim->AddController("aldrok_regras", BareController("aldrok"));
        anim->AddController("aldrok_motoserra_regras", BareController("aldrok_motoserra"));
        w.AddObjects(R"({"objects": [
          {"name": "Tolvo", "tag": "Player", "components": [
            {"type": "CharacterController", "height": 1.8, "radius": 0.35, "center": [0, 0.9, 0]},
            {"type": "Animator"},
            {"type": "VidaJogador", "enabled": false, "vidaAtual": 100, "animator": {"ref": "Tolvo"}}],
           "children": [{"name": "Laser", "components": [{"type": "Laser", "enabled": false}]}]},
          {"name": "Sistemas", "children": [
            {"name": "Contador", "components": [{"type": "Text"},
              {"type": "InimigosMortos", "enabled": false, "inimigosMortos": {"ref": "Sistemas/Contador"}}]},
            {"name": "Musica", "active": false, "components": [{"type": "AudioSource", "clip": "drone_combate", "loop": true}]},
            {"name": "Forasteiro", "active": false, "components": [{"type": "AudioSource", "clip": "aldeao_grito"}]}]},
          {"name": "Drop", "active": false}, {"name": "Drop2", "active": false}]})");
        jogador = w.Find("Tolvo");
        vida = jogador->GetComponent<VidaJogador>();
        laser = w.Find("Tolvo/Laser")->GetComponent<Laser>();
        contador = w.Find("Sistemas/Contador")->GetComponent<InimigosMortos>();
        // Inactive objects are not found by path; their parents find them.
        musica = &w.Find("Sistemas")->transform().Find("Musica")->gameObject();
        forasteiro = &w.Find("Sistemas")->transform().Find("Forasteiro")->gameObject();
        for (SceneObject* o : w->RootObjects()) {
            if (o->name() == "Drop") drop = o;
            if (o->name() == "Drop2") drop2 = o;
        }
    }
    void TearDown() override { ResetEnemyStatics(); }

    // A village enemy from the game's template at `p`; `campos` adds field overrides to Aldroks.
    Aldroks& Aldrok(const std::string& nome, Vector3 p, const std::string& campos = "",
                    const std::string& controller = "aldrok_regras") {
        w.AddObjects(R"({"objects": [{"instance": "aldrok", "name": ")" + nome + R"(", "position": [)" + Vec(p) +
                     R"(], "components": [{"type": "Animator", "controller": ")" + controller + R"("},
            {"type": "Aldroks")" +
                     (campos.empty() ? "" : ", " + campos) + "}]}]}");
        // Links to the room's objects are set here: each AddObjects resolves its own paths only.
        Aldroks& a = *w.Find(nome)->GetComponent<Aldroks>();
        a.inimgosMortos = contador;
        a.somCombateOBJ = musica;
        a.somCombate = musica->GetComponent<AudioSource>();
        a.somForasteiro = forasteiro->GetComponent<AudioSource>();
        a.spawn1 = Template(*drop);
        return a;
    }
    // The chainsaw enemy from its template at `p`.
    AldrokMotoserra& Moto(const std::string& nome, Vector3 p, const std::string& campos = "",
                          const std::string& controller = "aldrok_motoserra_regras") {
        w.AddObjects(R"({"objects": [{"instance": "aldrok_motoserra", "name": ")" + nome + R"(", "position": [)" +
                     Vec(p) + R"(], "components": [{"type": "Animator", "controller": ")" + controller + R"("},
            {"type": "AldrokMotoserra")" +
                     (campos.empty() ? "" : ", " + campos) + "}]}]}");
        AldrokMotoserra& m = *w.Find(nome)->GetComponent<AldrokMotoserra>();
        m.spawn1 = Template(*drop);
        m.spawn2 = Template(*drop2);
        return m;
    }
    [[nodiscard]] static std::string Vec(Vector3 p) {
        std::ostringstream s;
        s << p.x << ", " << p.y << ", " << p.z;
        return s.str();
    }
    [[nodiscard]] static bool Bool(const Component& c, const char* p) { return c.GetComponent<Animator>()->GetBool(p); }
    // Clones of the drop template `nome` in the room (the template itself is not counted).
    [[nodiscard]] int Drops(const std::string& nome = "Drop") {
        int n = -1;
        for (SceneObject* o : w->RootObjects())
            n += o->name().rfind(nome, 0) == 0 && o->name().find("Drop2") == (nome == "Drop2" ? 0u : std::string::npos);
        return n;
    }
    // The body part `zona` (a hit zone) of enemy `nome`.
    [[nodiscard]] LocalDano& Zona(const std::string& nome, const std::string& zona) {
        for (LocalDano* z : w.Find(nome)->GetComponentsInChildren<LocalDano>(true))
            if (z->gameObject().name() == zona) return *z;
        throw std::runtime_error("no zone " + zona);
    }

    TestWorld w;
    SceneObject* jogador = nullptr;
    VidaJogador* vida = nullptr;
    Laser* laser = nullptr;
    InimigosMortos* contador = nullptr;
    SceneObject *musica = nullptr, *forasteiro = nullptr, *drop = nullptr, *drop2 = nullptr;
};
