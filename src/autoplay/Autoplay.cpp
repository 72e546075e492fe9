#include "autoplay/Autoplay.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "combat/SistemaMunicao.h"
#include "enemies/AldrokMotoserra.h"
#include "enemies/Aldroks.h"
#include "inventory/mover_item.h"
#include "menus/TempDataManager.h"
#include "platform/Camera.h"
#include "platform/Physics.h"
#include "platform/UI.h"
#include "player/PlayerController.h"
#include "player/VidaJogador.h"
#include "world/AbrirPortas.h"
#include "world/Quebraveis.h"

namespace {
constexpr const char* kHud = "HUD/Todas/";
constexpr const char* kInteract = "HUD/Todas/BotaoInteragir";
constexpr const char* kPickUpScreen = "HUD/TelaPickUp";
constexpr const char* kYes = "HUD/TelaPickUp/Sim";
constexpr const char* kKickDoor = "HUD/Todas/BotaoPorta";
constexpr const char* kAim = "HUD/Todas/BotaoMira";
constexpr const char* kFire = "HUD/Todas/BotaoFogo";
constexpr const char* kRun = "HUD/Todas/BotaoCorrer";
constexpr const char* kRestart = "HUD/GameOver/Reiniciar";

float YawOf(Vector3 d) { return std::atan2(d.x, d.z) * Mathf::Rad2Deg; }
float PitchOf(Vector3 d) {
    // Positive looks down, as the camera's x angle does.
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    return std::atan2(-d.y, flat) * Mathf::Rad2Deg;
}
Vector3 Flat(Vector3 v) { return {v.x, 0.0f, v.z}; }
float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
}  // namespace

Autoplay::Autoplay(World& world, double seconds) : world_(world), fingers_(world), budget_(seconds) {}

void Autoplay::Info(const std::string& what) { Debug::Log("autoplay: " + what); }

std::string Autoplay::Summary() const {
    std::ostringstream s;
    char secs[32];
    std::snprintf(secs, sizeof secs, "%.1f", stats_.seconds);
    s << "autoplay: scene=" << stats_.scene << " kills=" << stats_.kills << " shots=" << stats_.shots
      << " pickups=" << stats_.pickups << " crates=" << stats_.crates << " doors=" << stats_.doors
      << " deaths=" << stats_.deaths << " restarts=" << stats_.restarts << " errors=" << stats_.errors
      << " seconds=" << secs;
    return s.str();
}

void Autoplay::Finish(const std::string& why) {
    if (finished_) return;
    Info("done: " + why);
    fingers_.ReleaseAll();
    finished_ = true;
    stats_.scene = world_.activeScene().name;
    stats_.errors = world_.log().CountLevel(LogLevel::Error);
    std::printf("%s\n", Summary().c_str());
    std::fflush(stdout);
    world_.RequestQuit();
}

void Autoplay::OnSceneLoaded() {
    // The old scene's objects are gone: what was counted by address starts again.
    magazines_.clear();
    broken_.clear();
    opened_.clear();
    dead_.clear();
    villageScripted_ = false;
    playerDead_ = false;
    shotgunSelected_ = false;
    fingers_.ReleaseAll();
}

// ------------------------------------------------------------------ reading the screen

SceneObject* Autoplay::Shown(const std::string& path) const {
    SceneObject* o = world_.Find(path);
    return o && o->activeInHierarchy() ? o : nullptr;
}

Button* Autoplay::ShownButton(const std::string& path) const {
    SceneObject* o = Shown(path);
    Button* b = o ? o->GetComponent<Button>() : nullptr;
    return b && b->enabled() && b->interactable ? b : nullptr;
}

SceneObject* Autoplay::player() const { return world_.FindWithTag("Player"); }

bool Autoplay::aiming() const { return PlayerController::mira; }

float Autoplay::sensitivity() const {
    TempDataManager* data = TempDataManager::instance.get();
    const float s = data ? data->_sensiGeral : 0.0f;
    return s > 0.01f ? s : 1.0f;
}

void Autoplay::CountStats() {
    for (SistemaMunicao* m : world_.FindObjectsOfType<SistemaMunicao>()) {
        auto it = magazines_.find(m);
        if (it != magazines_.end() && m->balasNoPente < it->second) stats_.shots += it->second - m->balasNoPente;
        magazines_[m] = m->balasNoPente;
    }
    for (Quebraveis* q : world_.FindObjectsOfType<Quebraveis>(true)) {
        bool& was = broken_[q];
        if (q->quebrado() && !was) {
            ++stats_.crates;
            Info("broke " + q->gameObject().name());
        }
        was = q->quebrado();
    }
    for (AbrirPortas* d : world_.FindObjectsOfType<AbrirPortas>()) {
        if (!d->Porta_obj) continue;
        const bool open = Quaternion::Angle(d->Porta_obj->transform().localRotation(), d->RotacZero) > 45.0f;
        bool& was = opened_[d];
        if (open && !was) {
            ++stats_.doors;
            Info("door open: " + d->transform().parent()->gameObject().name());
        }
        was = open;
    }
    auto countKill = [&](const void* key, bool deadNow, const std::string& name) {
        bool& was = dead_[key];
        if (deadNow && !was) {
            ++stats_.kills;
            Info("killed " + name + " (" + std::to_string(stats_.kills) + ")");
        }
        was = deadNow;
    };
    for (Aldroks* a : world_.FindObjectsOfType<Aldroks>(true)) countKill(a, a->vidaAldrok <= 0, a->gameObject().name());
    for (AldrokMotoserra* a : world_.FindObjectsOfType<AldrokMotoserra>(true))
        countKill(a, a->vidaAldrok <= 0, a->gameObject().name());

    if (SceneObject* p = player())
        if (auto* vida = p->GetComponent<VidaJogador>(); vida && vida->vidaAtual <= 0.0f && !playerDead_ &&
                                                          world_.time().frameCount > 2) {
            playerDead_ = true;
            ++stats_.deaths;
            Info("the player died");
        }
}

// ------------------------------------------------------------------ moves

bool Autoplay::TapButton(const std::string& path) {
    Button* b = ShownButton(path);
    if (!b) return false;
    if (!fingers_.Tap(*b)) return false;
    Info("tap " + path);
    return true;
}

bool Autoplay::WalkTo(Vector3 target, float radius) {
    SceneObject* p = player();
    if (!p) return false;
    const Vector3 to = Flat(target - p->transform().position());
    if (to.magnitude() <= radius) {
        fingers_.ReleaseStick();
        fingers_.ReleaseLook();
        return true;
    }
    SceneObject* pivot = world_.Find("Tolvo/CamPivot");
    SceneObject* stick = Shown(std::string(kHud) + "Joystick");
    if (!pivot || !stick) return false;
    const float want = YawOf(to);
    const float camErr = Mathf::DeltaAngle(YawOf(pivot->transform().forward()), want);
    fingers_.Look({Clamp(camErr * 0.5f / sensitivity(), -40.0f, 40.0f), 0.0f});
    const float bodyErr = Mathf::DeltaAngle(YawOf(p->transform().forward()), want);
    // Forward keeps the body turning toward the camera; on a sharp turn it stays slow on its
    // spot by pushing only a little to the side of the turn as well.
    if (auto* js = stick->GetComponent<VirtualJoystick>())
        fingers_.Stick(*js, std::fabs(bodyErr) > 60.0f ? Vector2{0.0f, 0.4f} : Vector2{0.0f, 1.0f});
    return false;
}

bool Autoplay::WalkPath(const std::vector<Vector3>& points, size_t& next, float radius) {
    while (next < points.size()) {
        const bool last = next + 1 == points.size();
        if (!WalkTo(points[next], last ? radius : 0.8f)) return false;
        ++next;
    }
    return true;
}

bool Autoplay::AimAt(Vector3 point, float tolerance) {
    SceneObject* laser = Shown("Tolvo/Laser");
    if (!laser) return false;
    const Vector3 from = laser->transform().position();
    const Vector3 f = laser->transform().forward();
    const Vector3 d = (point - from).normalized();
    const float yawErr = Mathf::DeltaAngle(YawOf(f), YawOf(d));
    const float pitchErr = PitchOf(d) - PitchOf(f);
    const float s = sensitivity();
    // Half the error a frame: the spine and the gun follow the camera a frame later.
    fingers_.Look({Clamp(yawErr * 0.5f / s, -30.0f, 30.0f), Clamp(-pitchErr * 0.5f / s, -30.0f, 30.0f)});
    return std::fabs(yawErr) < tolerance && std::fabs(pitchErr) < tolerance;
}

bool Autoplay::StartAiming() {
    if (aiming()) return true;
    fingers_.ReleaseStick();
    if (!fingers_.tapping()) TapButton(kAim);
    return false;
}

bool Autoplay::StopAiming() {
    if (!aiming()) return true;
    fingers_.ReleaseLook();
    if (!fingers_.tapping()) TapButton(kRun);
    return false;
}

bool Autoplay::TakeItem(const std::string& label) {
    fingers_.ReleaseAll();
    switch (sub_) {
        case 0:
            if (!fingers_.tapping() && TapButton(kInteract)) sub_ = 1;
            return false;
        case 1:
            if (Shown(kPickUpScreen) && !fingers_.tapping() && TapButton(kYes)) sub_ = 2;
            return false;
        default:
            if (Shown(kPickUpScreen) || fingers_.tapping()) return false;
            ++stats_.pickups;
            Info("took " + label);
            return true;
    }
}

// ------------------------------------------------------------------ the fight

SceneObject* Autoplay::NearestVillager(Vector3 from, int* groupSize) const {
    SceneObject* best = nullptr;
    float bestDist = 1e9f;
    std::vector<Vector3> alive;
    auto consider = [&](SceneObject& o, int vida) {
        if (vida <= 0 || !o.activeInHierarchy()) return;
        const Vector3 at = o.transform().position();
        alive.push_back(at);
        const float dist = (at - from).magnitude();
        if (dist < bestDist) bestDist = dist, best = &o;
    };
    for (Aldroks* a : world_.FindObjectsOfType<Aldroks>()) consider(a->gameObject(), a->vidaAldrok);
    for (AldrokMotoserra* a : world_.FindObjectsOfType<AldrokMotoserra>()) consider(a->gameObject(), a->vidaAldrok);
    if (groupSize) {
        *groupSize = 0;
        if (best)
            for (const Vector3& at : alive)
                if ((at - best->transform().position()).magnitude() < 4.0f) ++*groupSize;
    }
    return best;
}

bool Autoplay::Fight() {
    SceneObject* p = player();
    if (!p) return false;
    int group = 0;
    SceneObject* target = NearestVillager(p->transform().position(), &group);
    if (!target) {
        // Nobody in sight yet: wait in the square, where the villagers come.
        StopAiming();
        WalkTo({0, 0, -5}, 1.5f);
        return false;
    }
    if (!aiming()) {
        StartAiming();
        return false;
    }
    // Chest height; the laser dot shows when it lies on him.
    const Vector3 chest = target->transform().position() + Vector3{0, 1.2f, 0};
    const bool onTarget = AimAt(chest, 2.0f);
    auto* laser = world_.Find("Tolvo/Laser");
    bool dot = false;
    if (SceneObject* ponto = Shown("Tolvo/PontoLaser")) dot = ponto != nullptr;
    (void)laser;
    if ((onTarget || dot) && !fingers_.tapping()) TapButton(kFire);
    (void)group;
    return false;
}

// ------------------------------------------------------------------ the script

void Autoplay::BuildVillageScript(bool afterRestart) {
    tasks_.clear();
    task_ = 0;
    sub_ = 0;
    path_ = 0;
    taskStart_ = world_.time().unscaledTime;
    villageScripted_ = true;
    auto walkThenTake = [this](std::vector<Vector3> points, std::string label) {
        return [this, points, label]() {
            if (sub_ == 0 && !Shown(kInteract)) {
                WalkPath(points, path_, 0.3f);
                return false;
            }
            return TakeItem(label);
        };
    };
    if (!afterRestart) {
        tasks_.push_back({"take the first ammunition box", 60, true,
                          walkThenTake({{1, 0, -30}, {2, 0, -24.6f}}, "the handgun ammunition")});
    }
    tasks_.push_back({"fight", 1e9f, true, [this]() { return Fight(); }});
}

void Autoplay::RunScript() {
    if (task_ >= tasks_.size()) return;
    Task& t = tasks_[task_];
    const double now = world_.time().unscaledTime;
    if (t.run()) {
        Info("done: " + t.name);
    } else if (now - taskStart_ > t.timeout) {
        const std::string msg = "autoplay: gave up on '" + t.name + "' after " + std::to_string(int(t.timeout)) + " s";
        if (t.required)
            Debug::LogError(msg);
        else
            Debug::LogWarning(msg);
    } else {
        return;
    }
    fingers_.ReleaseAll();
    ++task_;
    sub_ = 0;
    path_ = 0;
    taskStart_ = now;
    if (task_ < tasks_.size()) Info("next: " + tasks_[task_].name);
}

void Autoplay::InputStep() {
    if (finished_) return;
    const double now = world_.time().unscaledTime;
    if (started_ < 0) {
        started_ = now;
        Info("start, playing " + std::to_string(static_cast<int>(budget_)) + " s");
    }
    stats_.seconds = now - started_;
    stats_.scene = world_.activeScene().name;
    fingers_.BeginFrame();
    CountStats();
    if (stats_.seconds >= budget_) {
        Finish("time is up");
        return;
    }
    if (stats_.kills >= 15) {
        Finish("15 villagers down");
        return;
    }

    const std::string scene = world_.activeScene().name;
    if (scene == "Menu") {
        // The touch prompt first, then new game.
        if (fingers_.tapping() || TapButton("Canvas/Toque") || newGameTapped_) return;
        newGameTapped_ = TapButton("Canvas/_obj_MenuButtonsUI/_obj_MenuInicialUI/NovoJogo");
        return;
    }
    if (scene == "Opening") {
        if (!fingers_.tapping()) TapButton("Cutscene/Video/Pular");
        return;
    }
    if (scene != "Aldeia") return;

    if (playerDead_) {
        fingers_.ReleaseAll();
        if (stats_.restarts >= 1) {
            Finish("died after the restart");
            return;
        }
        if (!fingers_.tapping() && TapButton(kRestart)) {
            ++stats_.restarts;
            restartPending_ = true;
            Info("restart");
        }
        return;
    }
    if (!villageScripted_) {
        Info(restartPending_ ? "in the village again" : "in the village");
        BuildVillageScript(restartPending_);
    }
    RunScript();
}
