#include "reliability/VillagePlay.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "combat/Laser.h"
#include "combat/MunicaoGN.h"
#include "combat/SistemaMunicao.h"
#include "enemies/AldrokMotoserra.h"
#include "enemies/Aldroks.h"
#include "player/Cam.h"
#include "player/GlobalPlayerInput.h"
#include "player/PlayerController.h"
#include "player/VidaJogador.h"

namespace {

constexpr double kCycle = 20.0;  // seconds of game time the script repeats over

// Game time of each action within a cycle, in order.
constexpr double kActions[] = {0.0,  2.0,  4.0,  4.3,  4.9,  5.5,  6.1,  6.7,  7.3,  8.0,  8.3,  9.0,  10.0,
                               10.6, 11.0, 11.9, 12.4, 12.8, 13.2, 14.0, 15.0, 16.0, 16.5, 17.5, 18.0, 19.5};
constexpr int kActionCount = sizeof(kActions) / sizeof(kActions[0]);

// Health of a villager of either kind.
int VidaDe(SceneObject& v) {
    if (auto* a = v.GetComponent<Aldroks>()) return a->vidaAldrok;
    if (auto* m = v.GetComponent<AldrokMotoserra>()) return m->vidaAldrok;
    return 0;
}

const char* const kPickUps[] = {"erva_verde", "pacote_granada1", "pacote_granada2", "pacote_granada3", "caixa_pistola"};

}  // namespace

VillagePlay::VillagePlay(int villagers, std::string prefsPath, uint64_t seed)
    : w({}, std::move(prefsPath)), villagers_(villagers) {
    if (seed != 0) w->random().Seed(seed);
    const auto dir = TestWorld::SourceDir() / "content" / "templates";
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().stem().string();
        if (name == "aldrok" || name == "aldrok_motoserra") villagerTemplates_.push_back(name);
    }
    std::sort(villagerTemplates_.begin(), villagerTemplates_.end());  // the village enemy first
    w->LoadScene(w->BuildIndexOf("Aldeia"));
    w.StepFrames(2);
    KeepVillagers();
}

size_t VillagePlay::Subscribers() {
    using G = GlobalPlayerInput;
    return G::OnMiraChanged.count() + G::OnMiraFChanged.count() + G::OnAtaqueChanged.count() +
           G::OnAtaqueFChanged.count() + G::OnRecargaChanged.count() + G::OnCorrerChanged.count() +
           G::OnInteragirChanged.count() + G::OnChuteChanged.count() + G::OnRotacionaChanged.count();
}

void VillagePlay::Play(double seconds, float dt) {
    const double end = t_ + seconds;
    while (t_ < end - 1e-9) Frame(dt);
}

void VillagePlay::Frame(float dt) {
    const double before = t_;
    const double start = w->time().time;
    w.Step(dt);
    t_ += w->time().time - start;
    // The actions whose time this frame crossed (this cycle's and the end of the last).
    const int cycle = static_cast<int>(std::floor(t_ / kCycle));
    for (int k = std::max(0, cycle - 1); k <= cycle; ++k)
        for (int a = 0; a < kActionCount; ++a) {
            const double at = k * kCycle + kActions[a];
            if (before < at && at <= t_) Act(k, a);
        }
    // While the handgun is up the camera stays on the nearest villager, as a player's drag would.
    const double phase = t_ - kCycle * std::floor(t_ / kCycle);
    if (phase >= 4.0 && phase < 8.0 && PlayerController::mira) FaceNearest();
    // Villagers removed since the last frame are kills; a restart clears them without any.
    for (auto it = live_.begin(); it != live_.end();)
        if (!*it) {
            ++tally_.kills;
            killTimes_.push_back(t_);
            it = live_.erase(it);
        } else {
            ++it;
        }
    if (keepPlayerAlive)
        if (SceneObject* player = w.Find("Tolvo")) {
            auto* vida = player->GetComponent<VidaJogador>();
            if (vida->vidaAtual > 25.0f) vida->vidaAtual = vida->vidaMaxima;
        }
    SceneObject* restart = Find("HUD/GameOver/Reiniciar");
    if (restart && restart->activeInHierarchy()) {
        Click("HUD/GameOver/Reiniciar");
        ++tally_.restarts;
        live_.clear();
        w.Step(dt);  // the scene comes back at the start of this frame
        t_ += dt;
        KeepVillagers();
    }
}

SceneObject* VillagePlay::Find(const std::string& path) {
    // The HUD's screens are found hidden too.
    if (path.rfind("HUD/", 0) == 0) {
        SceneObject* hud = w.Find("HUD");
        Transform* t = hud ? hud->transform().Find(path.substr(4)) : nullptr;
        return t ? &t->gameObject() : nullptr;
    }
    return w.Find(path);
}

void VillagePlay::Click(const std::string& path) {
    if (SceneObject* o = Find(path))
        if (auto* b = o->GetComponent<Button>()) b->Click();
}

void VillagePlay::Act(int cycle, int action) {
    SceneObject* player = w.Find("Tolvo");
    if (!player) return;
    auto* stick = Find("HUD/Todas/Joystick")->GetComponent<VirtualJoystick>();
    const double at = kActions[action];
    if (at == 0.0) {
        // A new heading each cycle, walking and running. The heading comes from one camera turn, as
        // a drag would give, and the stick points straight ahead: the stick's sideways axis turns
        // the camera by a fixed amount every frame, so a sideways push would turn twice as far at
        // 60 fps as at 30 and send the two runs to different places.
        const float a = 2.4f * static_cast<float>(cycle);
        Cam::_xInput += a * 57.29578f;
        stick->PushFromKeys({0.0f, 1.0f});
        Click("HUD/Todas/BotaoCorrer");
        KeepVillagers();
    } else if (at == 2.0) {
        Click("HUD/Todas/BotaoCorrer");
    } else if (at == 4.0) {
        stick->PushFromKeys({0, 0});
        FaceNearest();
        Click("HUD/Todas/BotaoPistola");
        Click("HUD/Todas/BotaoMira");
    } else if (at > 4.0 && at < 8.0) {
        FaceNearest();
        Click("HUD/Todas/BotaoFogo");
    } else if (at == 8.0) {
        Click("HUD/Todas/BotaoMira");
        Click("HUD/Todas/BotaoGranada" + std::to_string(cycle % 3 + 1));
    } else if (at == 8.3) {
        FaceNearest();
        Click("HUD/Todas/BotaoMira");
    } else if (at == 9.0) {
        const char* stores[] = {"Sistemas/Granadas1", "Sistemas/Granadas2", "Sistemas/Granadas3"};
        if (SceneObject* s = w.Find(stores[cycle % 3]))
            if (s->GetComponent<MunicaoGN>()->granadas > 0) ++tally_.grenades;
        Click("HUD/Todas/BotaoFogo");
    } else if (at == 10.0) {
        Click("HUD/Todas/BotaoMira");
    } else if (at == 13.2) {
        // One not taken (an ammo box with the reserve full, say) goes, so only the game's own
        // objects stay to be counted.
        if (laid_) w->Destroy(*laid_);
        Click("HUD/Todas/BotaoMira");
    } else if (at == 10.6) {
        Click("HUD/Todas/BotaoRecarga");
    } else if (at == 11.0) {
        Click("HUD/Todas/BotaoPistola");
    } else if (at == 11.9) {
        // A pick-up laid at the player's feet.
        const std::string name = kPickUps[cycle % 5];
        laid_ = &w->Instantiate(w->LoadTemplate(name), player->transform().position(), Quaternion::identity());
    } else if (at == 12.4) {
        Click("HUD/Todas/BotaoInteragir");
    } else if (at == 12.8) {
        SceneObject* tela = Find("HUD/TelaPickUp");
        const bool open = tela && tela->activeSelf();
        Click("HUD/TelaPickUp/Sim");
        if (open && !tela->activeSelf()) ++tally_.pickUps;
    } else if (at == 14.0) {
        Click("HUD/Todas/BotaoChute");
    } else if (at == 15.0) {
        Click("HUD/Todas/BotaoQuickTurn");
    } else if (at == 16.0) {
        Click("HUD/Todas/BotaoFaca");
    } else if (at == 16.5 || at == 17.5) {
        Click("HUD/Todas/BotaoFacaAtaque");
    } else if (at == 18.0) {
        Click("HUD/Todas/Vida/BotaoErva");
    } else if (at == 19.5) {
        Refill();
        // Every fifteenth cycle the player dies: the game over repeats each frame until the restart.
        if (cycle % 15 == 14) player->GetComponent<VidaJogador>()->DiminuirVida(1000.0f);
    }
}

void VillagePlay::FaceNearest() {
    // The camera's yaw, which the player's body turns to, toward the target: one villager kept
    // until he is down, then the nearest standing (the fallen wait to be removed: aim past them).
    // Picking the nearest afresh each time would flip between villagers jostling at one distance.
    SceneObject* player = w.Find("Tolvo");
    const Vector3 p = player->transform().position();
    if (!target_ || VidaDe(*target_) <= 0) {
        target_ = nullptr;
        float nearest = 1e9f;
        for (const Ref<SceneObject>& v : live_) {
            if (!v || VidaDe(*v) <= 0) continue;
            const Vector3 d = v->transform().position() - p;
            const float dist = d.x * d.x + d.z * d.z;
            if (dist < nearest) {
                nearest = dist;
                target_ = v;
            }
        }
    }
    if (!target_) return;
    const Vector3 to = target_->transform().position() - p;
    const float best = to.x * to.x + to.z * to.z;
    const float bearing = std::atan2(to.x, to.z);
    float yaw = bearing;
    // The shot follows the laser's beam, which leaves the gun away from the body's turning axis
    // and need not point straight ahead: turn the body so that the beam, in its pose relative to
    // the body, passes through the villager (the pose does not change as the body turns).
    if (const Laser* laser = w->FindObjectOfType<Laser>()) {
        const float body = std::atan2(player->transform().forward().x, player->transform().forward().z);
        const Vector3 l = laser->transform().position() - p;
        const Vector3 f = laser->transform().forward();
        const float ox = l.x * std::cos(body) - l.z * std::sin(body);
        const float oz = l.x * std::sin(body) + l.z * std::cos(body);
        const float delta = std::atan2(f.x, f.z) - body;
        const float dist = std::sqrt(best);
        const float k = (ox * std::cos(delta) - oz * std::sin(delta)) / dist;
        if (std::fabs(k) < 1.0f) {
            const float phi = delta + std::asin(k);  // the villager's bearing from the body's facing
            // Only if he is ahead of where the beam starts.
            const float ahead =
                (dist * std::sin(phi) - ox) * std::sin(delta) + (dist * std::cos(phi) - oz) * std::cos(delta);
            if (ahead > 0.0f) yaw = bearing - phi;
        }
    }
    yaw *= Mathf::Rad2Deg;
    Cam::_xInput = yaw;
}

void VillagePlay::Refill() {
    // Enough to keep every weapon in play for the whole run.
    for (const char* s : {"Sistemas/Granadas1", "Sistemas/Granadas2", "Sistemas/Granadas3"})
        if (SceneObject* o = w.Find(s))
            o->GetComponent<MunicaoGN>()->granadas = std::max(1, o->GetComponent<MunicaoGN>()->granadas);
}

void VillagePlay::KeepVillagers() {
    if (villagerTemplates_.empty()) return;
    SceneObject* player = w.Find("Tolvo");
    const Vector3 centre = player->transform().position();
    while (static_cast<int>(live_.size()) < villagers_) {
        // Round the player at 14 to 22 m, a new bearing each time.
        const float a = 0.9f * static_cast<float>(spawned_);
        const float r = 14.0f + static_cast<float>(spawned_ % 5) * 2.0f;
        // Inside the village's bounds.
        const Vector3 at{std::clamp(centre.x + r * std::sin(a), -40.0f, 40.0f), 0.0f,
                         std::clamp(centre.z + r * std::cos(a), -40.0f, 40.0f)};
        // A chainsaw enemy every tenth, when there is one.
        const bool heavy = spawned_ % 10 == 9 && villagerTemplates_.size() > 1;
        const std::string& name = villagerTemplates_[heavy ? 1 : 0];
        live_.emplace_back(&w->Instantiate(w->LoadTemplate(name), at, Quaternion::identity()));
        ++spawned_;
    }
}
