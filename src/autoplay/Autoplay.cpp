#include "autoplay/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "combat/Laser.h"
#include "combat/MunicaoGN.h"
#include "combat/SistemaMunicao.h"
#include "combat/TrocaArmas.h"
#include "enemies/AldrokMotoserra.h"
#include "enemies/Aldroks.h"
#include "enemies/InimigosMortos.h"
#include "enemies/LocalDano.h"
#include "enemies/Motoserra.h"
#include "engine/save/SaveSystem.h"
#include "inventory/mover_item.h"
#include "menus/TempDataManager.h"
#include "platform/Camera.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/UI.h"
#include "player/PlayerController.h"
#include "player/VidaJogador.h"
#include "world/AbrirPortas.h"
#include "world/CaixaDeBalas.h"
#include "world/PickUp.h"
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

void Autoplay::Info(const std::string& what) {
    char at[24];
    std::snprintf(at, sizeof at, "%.1f s: ", stats_.seconds);
    Debug::Log("autoplay: " + (at + what));
}

const char* Autoplay::MomentName(Moment m) {
    switch (m) {
        case Moment::LaserOnVillager:
            return "laser";
        case Moment::PickUpDialog:
            return "pickup";
        case Moment::Case:
            return "case";
        case Moment::Chainsaw:
            return "chainsaw";
        case Moment::GameOver:
            return "gameover";
        case Moment::Shot:
            return "shot";
        case Moment::Blast:
            return "blast";
    }
    return "";
}

void Autoplay::Reached(Moment m) {
    const unsigned bit = 1u << static_cast<unsigned>(m);
    if (moments_ & bit) return;
    moments_ |= bit;
    Info(std::string("moment: ") + MomentName(m));
    if (onMoment) onMoment(m);
}

void Autoplay::WatchEffects() {
    constexpr unsigned kBoth =
        (1u << static_cast<unsigned>(Moment::Shot)) | (1u << static_cast<unsigned>(Moment::Blast));
    if ((moments_ & kBoth) == kBoth) return;
    const Camera* cam = Camera::main();
    if (!cam) return;
    const auto inView = [&](const ParticleEffect& e) {
        const Vector3 p = cam->WorldToScreenPoint(e.transform().position());
        const float w = static_cast<float>(world_.input().screenWidth());
        const float h = static_cast<float>(world_.input().screenHeight());
        return p.z > 0 && p.x > 0.15f * w && p.x < 0.85f * w && p.y > 0.15f * h && p.y < 0.85f * h;
    };
    bool flash = false, blood = false, fireball = false;
    for (ParticleEffect* e : world_.FindObjectsOfType<ParticleEffect>()) {
        flash = flash || e->kind == ParticleKind::MuzzleFlash;
        blood = blood || (e->kind == ParticleKind::Blood && inView(*e));
        fireball = fireball || (e->kind == ParticleKind::Explosion && inView(*e));
    }
    if (flash && blood) Reached(Moment::Shot);
    // A few frames in, so the fireball has grown.
    blastFrames_ = fireball ? blastFrames_ + 1 : 0;
    if (blastFrames_ == 8) Reached(Moment::Blast);
}

std::string Autoplay::Summary() const {
    std::ostringstream s;
    char secs[32];
    std::snprintf(secs, sizeof secs, "%.1f", stats_.seconds);
    s << "autoplay: scene=" << stats_.scene << " kills=" << stats_.kills << " shots=" << stats_.shots
      << " pickups=" << stats_.pickups << " crates=" << stats_.crates << " doors=" << stats_.doors
      << " deaths=" << stats_.deaths << " restarts=" << stats_.restarts << " errors=" << stats_.errors
      << " seconds=" << secs;
    char hitch[64];
    std::snprintf(hitch, sizeof hitch, " frame_max_ms=%.1f frame_p999_ms=%.1f", stats_.frameMaxMs, stats_.frameP999Ms);
    s << hitch;
    return s.str();
}

void Autoplay::TimeFrame() {
    const auto now = std::chrono::steady_clock::now();
    // The loading screen and a scene's first frames are loading, not play.
    const bool play = timing_ && loadFramesLeft_ == 0 && world_.activeScene().name != "Tela Load";
    if (play) frameMs_.push_back(std::chrono::duration<float, std::milli>(now - lastFrameAt_).count());
    if (loadFramesLeft_ > 0) --loadFramesLeft_;
    lastFrameAt_ = now;
    timing_ = true;
}

void Autoplay::Finish(const std::string& why) {
    if (finished_) return;
    Info("done: " + why);
    fingers_.ReleaseAll();
    finished_ = true;
    stats_.scene = world_.activeScene().name;
    stats_.errors = world_.log().CountLevel(LogLevel::Error);
    if (!frameMs_.empty()) {
        std::vector<float> sorted = frameMs_;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        // The smallest time that at least 99.9 % of the frames stay within.
        const size_t at = std::min(n - 1, static_cast<size_t>(std::ceil(0.999 * static_cast<double>(n))) - 1);
        stats_.framesTimed = static_cast<int>(n);
        stats_.frameMaxMs = sorted.back();
        stats_.frameP999Ms = sorted[at];
    }
    Info("errands: herbs=" + std::to_string(stats_.herbs) + " pauses=" + std::to_string(stats_.pauses) +
         " case=" + std::to_string(stats_.caseMoves) + " shotgun=" + std::to_string(stats_.shotgunShots) +
         " grenades=" + std::to_string(stats_.grenades) + " jumps=" + std::to_string(stats_.jumps));
    std::printf("%s\n", Summary().c_str());
    std::fflush(stdout);
    world_.RequestQuit();
}

void Autoplay::OnSceneLoaded() {
    loadFramesLeft_ = 2;
    // The old scene's objects are gone: what was counted by address starts again.
    magazines_.clear();
    grenadeCounts_.clear();
    broken_.clear();
    opened_.clear();
    dead_.clear();
    health_.clear();
    playerHealth_ = 1e9f;
    if (world_.activeScene().name == "Aldeia") stats_.lowestHealth = 100.0f;  // a new life
    villageScripted_ = false;
    playerDead_ = false;
    awaitingReload_ = false;
    fighting_ = false;
    grenadeMode_ = false;
    chainsawGrenade_ = false;
    target_ = nullptr;
    navCorners_.clear();
    unreachable_.clear();
    restockFrom_ = nullptr;
    backOffUntil_ = -10;
    chainsawBefore_ = Motoserra::colidindo;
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

SceneObject* Autoplay::LaserShown() const {
    // The weapon switcher mounts the laser on the gun in hand, so it is found by its behaviour.
    Laser* l = world_.FindObjectOfType<Laser>();
    return l ? &l->gameObject() : nullptr;
}

bool Autoplay::LaserDotShown() const {
    Laser* l = world_.FindObjectOfType<Laser>();
    return l && l->pontoLaser && l->pontoLaser->activeInHierarchy();
}

SceneObject* Autoplay::player() const { return world_.FindWithTag("Player"); }

bool Autoplay::aiming() const { return PlayerController::mira; }

float Autoplay::sensitivity() const {
    TempDataManager* data = TempDataManager::instance.get();
    const float s = data ? data->_sensiGeral : 0.0f;
    return s > 0.01f ? s : 1.0f;
}

void Autoplay::CountStats() {
    SceneObject* shotgunStore = world_.Find("Sistemas/MunicaoEscopeta");
    // What is left, as last seen in the village (the closing scene has no guns).
    for (const auto& [path, left] : {std::pair{"Sistemas/MunicaoPistola", &stats_.handgunLeft},
                                     std::pair{"Sistemas/MunicaoEscopeta", &stats_.shotgunLeft}})
        if (SceneObject* o = world_.Find(path))
            if (auto* m = o->GetComponent<SistemaMunicao>()) *left = m->balasNoPente + m->balasReserva;
    for (SistemaMunicao* m : world_.FindObjectsOfType<SistemaMunicao>()) {
        auto it = magazines_.find(m);
        if (it != magazines_.end() && m->balasNoPente < it->second) {
            const int spent = it->second - m->balasNoPente;
            stats_.shots += spent;
            if (&m->gameObject() == shotgunStore) stats_.shotgunShots += spent;
        }
        magazines_[m] = m->balasNoPente;
    }
    for (MunicaoGN* g : world_.FindObjectsOfType<MunicaoGN>()) {
        auto it = grenadeCounts_.find(g);
        if (it != grenadeCounts_.end() && g->granadas < it->second) {
            stats_.grenades += it->second - g->granadas;
            Info("a grenade is away");
        }
        grenadeCounts_[g] = g->granadas;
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
    auto countKill = [&](const void* key, int vida, const std::string& name) {
        const bool deadNow = vida <= 0;
        auto seen = health_.find(key);
        if (seen != health_.end() && vida < seen->second && vida > 0)
            Info("hit " + name + " (health " + std::to_string(vida) + ")");
        health_[key] = vida;
        bool& was = dead_[key];
        if (deadNow && !was) {
            ++stats_.kills;
            Info("killed " + name + " (" + std::to_string(stats_.kills) + ")");
        }
        was = deadNow;
    };
    for (Aldroks* a : world_.FindObjectsOfType<Aldroks>(true)) countKill(a, a->vidaAldrok, a->gameObject().name());
    for (AldrokMotoserra* a : world_.FindObjectsOfType<AldrokMotoserra>(true))
        countKill(a, a->vidaAldrok, a->gameObject().name());

    if (SceneObject* p = player())
        if (auto* vida = p->GetComponent<VidaJogador>()) {
            if (vida->vidaAtual < playerHealth_ && playerHealth_ <= vida->vidaMaxima && !playerDead_) {
                char what[96];
                SceneObject* brute = Chainsaw();
                const float toBrute =
                    brute ? Flat(brute->transform().position() - p->transform().position()).magnitude() : -1.0f;
                std::snprintf(what, sizeof what, "hurt: health %.0f (chainsaw at %.1f m)", vida->vidaAtual, toBrute);
                Info(what);
            }
            playerHealth_ = vida->vidaAtual;
            if (!playerDead_ && vida->vidaAtual < stats_.lowestHealth) stats_.lowestHealth = vida->vidaAtual;
        }
    if (SceneObject* p = player())
        if (auto* vida = p->GetComponent<VidaJogador>();
            vida && vida->vidaAtual <= 0.0f && !playerDead_ && world_.time().frameCount > 2) {
            playerDead_ = true;
            ++stats_.deaths;
            // The chainsaw's hit is class-wide and never cleared: only a new one counts.
            Info(Motoserra::colidindo && !chainsawBefore_ ? "the player died by the chainsaw" : "the player died");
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
    if (!StopAiming()) return false;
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
    // The body walks where it faces and turns toward the camera as it goes, slowly: on a
    // sharp turn (a corner of the path, a doorway) it first turns on its spot, which a push
    // hard to the side does quickly, or it cuts the corner into the wall.
    if (auto* js = stick->GetComponent<VirtualJoystick>())
        fingers_.Stick(*js,
                       std::fabs(bodyErr) > 25.0f ? Vector2{bodyErr > 0 ? 1.0f : -1.0f, 0.0f} : Vector2{0.0f, 1.0f});
    return false;
}

bool Autoplay::WalkPath(const std::vector<Vector3>& points, size_t& next, float radius) {
    while (next < points.size()) {
        const bool last = next + 1 == points.size();
        const float r = last ? radius : 0.8f;
        // The first point along the navigation mesh: a fight may have left the player anywhere.
        if (!(next == 0 ? WalkAround(points[next], r) : WalkTo(points[next], r))) return false;
        ++next;
    }
    return true;
}

void Autoplay::WidenCorners(std::vector<Vector3>& corners) {
    // A path's corners lie at the obstacles' edges, an agent's radius off them: each is moved
    // outward from its bend, so the player's body, which turns as it walks, clears the edge.
    if (corners.size() < 3) return;
    std::vector<Vector3> out = corners;
    for (size_t i = 1; i + 1 < corners.size(); ++i) {
        const Vector3 in = Flat(corners[i] - corners[i - 1]).normalized();
        const Vector3 on = Flat(corners[i + 1] - corners[i]).normalized();
        const Vector3 bend = on - in;
        const float sharp = bend.magnitude();
        if (sharp < 1e-3f) continue;
        out[i] = corners[i] - bend * (0.35f * std::min(1.0f, sharp * 3.0f) / sharp);
    }
    corners = out;
}

bool Autoplay::WalkAround(Vector3 target, float radius) {
    SceneObject* p = player();
    if (!p) return false;
    const Vector3 me = p->transform().position();
    if (Flat(target - me).magnitude() <= radius) return WalkTo(target, radius);
    const double now = world_.time().unscaledTime;
    // A fresh path now and then, and at once when the target has moved on.
    if (navCorners_.empty() || now - navAt_ > 1.0 || (target - navTarget_).magnitude() > 1.0) {
        navCorners_.clear();
        NavMesh::CalculatePath(me, target, navCorners_);
        WidenCorners(navCorners_);
        navNext_ = 1;  // the first corner is where the player stands
        navAt_ = now;
        navTarget_ = target;
    }
    while (navNext_ < navCorners_.size() && Flat(navCorners_[navNext_] - me).magnitude() < 0.6f) ++navNext_;
    const Vector3 next = navNext_ < navCorners_.size() ? navCorners_[navNext_] : target;
    // Held on a corner (a door jamb the path hugs): a step to one side, then the path again;
    // the next time to the other side. Only the body's forward walks, so the step is a turn and
    // a short walk.
    if (now - walkedAt_ > 0.25 || (me - stuckFrom_).magnitude() > 0.3f) {
        stuckFrom_ = me;
        stuckSince_ = now;
    }
    walkedAt_ = now;
    if (now < detourUntil_) {
        WalkTo(detourTo_, 0.2f);
        return false;
    }
    if (now - stuckSince_ > 1.5) {
        const Vector3 dir = Flat(next - me).normalized();
        const Vector3 side = Vector3{dir.z, 0.0f, -dir.x} * (detourSide_ ? 1.0f : -1.0f);
        detourSide_ = !detourSide_;
        detourTo_ = me + side * 1.0f - dir * 0.4f;
        detourUntil_ = now + 2.0;
        stuckSince_ = now;
        navCorners_.clear();
        return false;
    }
    WalkTo(next, 0.2f);
    return false;
}

bool Autoplay::AimAt(Vector3 point, float tolerance) {
    SceneObject* laser = LaserShown();
    if (!laser) return false;
    const Vector3 from = laser->transform().position();
    const Vector3 f = laser->transform().forward();
    const Vector3 d = (point - from).normalized();
    const float yawErr = Mathf::DeltaAngle(YawOf(f), YawOf(d));
    const float pitchErr = PitchOf(d) - PitchOf(f);
    const float s = sensitivity();
    // The body turns after the camera, and the gun with it: the camera is led to the body's
    // yaw plus the laser's error, not pushed on by the error each frame, or the aim swings.
    float yawDrag = yawErr * 0.3f;
    SceneObject* p = player();
    SceneObject* pivot = world_.Find("Tolvo/CamPivot");
    if (p && pivot) {
        const float want = YawOf(p->transform().forward()) + yawErr;
        yawDrag = Mathf::DeltaAngle(YawOf(pivot->transform().forward()), want) * 0.6f;
    }
    fingers_.Look({Clamp(yawDrag / s, -30.0f, 30.0f), Clamp(-pitchErr * 0.4f / s, -30.0f, 30.0f)});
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
            if (!Shown(kPickUpScreen) || fingers_.tapping()) return false;
            // A moment for the reader to see the dialog before yes.
            if (settle_ < 20) {
                if (++settle_ == 10) Reached(Moment::PickUpDialog);
                return false;
            }
            settle_ = 0;
            if (TapButton(kYes)) sub_ = 2;
            return false;
        default:
            if (Shown(kPickUpScreen) || fingers_.tapping()) return false;
            ++stats_.pickups;
            if (label.find("herb") != std::string::npos) ++stats_.herbs;
            Info("took " + label);
            return true;
    }
}

bool Autoplay::BreakCrate(const std::string& name, const std::vector<Vector3>& approach) {
    SceneObject* crate = world_.Find(name);
    auto* q = crate ? crate->GetComponent<Quebraveis>() : nullptr;
    if (!q) return false;
    if (q->quebrado()) return StopAiming();
    if (sub_ == 0) {
        if (WalkPath(approach, path_, 0.4f)) sub_ = 1;
        return false;
    }
    if (!aiming()) {
        StartAiming();
        return false;
    }
    const Vector3 middle = crate->transform().position() + Vector3{0, 0.45f, 0};
    AimAt(middle, 1.5f);
    SceneObject* laser = LaserShown();
    RaycastHit hit;
    if (laser && !fingers_.tapping() &&
        Physics::Raycast(laser->transform().position(), laser->transform().forward(), hit, 30.0f) &&
        hit.collider->gameObject().GetComponentInParent<Quebraveis>() == q)
        TapButton(kFire);
    return false;
}

bool Autoplay::KickDoor(const std::vector<Vector3>& approach, bool around) {
    if (sub_ == 0) {
        doorsAtStart_ = stats_.doors;
        sub_ = 1;
    }
    if (sub_ == 1) {
        // The kick button is shared by every door: press it only at the door the path leads to.
        if (around && path_ == 0) {
            if (WalkAround(approach.front(), 0.8f)) path_ = 1;
            return false;
        }
        if (!WalkPath(approach, path_, 0.3f) || !Shown(kKickDoor)) return false;
        fingers_.ReleaseAll();
        if (!fingers_.tapping() && TapButton(kKickDoor)) {
            sub_ = 2;
            subStart_ = world_.time().unscaledTime;
        }
        return false;
    }
    fingers_.ReleaseAll();
    // Done once the leaf has swung and the kick has had its time.
    return stats_.doors > doorsAtStart_ && world_.time().unscaledTime - subStart_ > 2.0;
}

bool Autoplay::JumpOutOfWindow(const std::vector<Vector3>& approach, float outsideZ) {
    SceneObject* p = player();
    if (!p) return false;
    if (p->transform().position().z > outsideZ) {
        if (sub_ < 2) return false;
        fingers_.ReleaseAll();
        ++stats_.jumps;
        Info("out of the window");
        return true;
    }
    if (sub_ == 0) {
        if (WalkPath(approach, path_, 0.25f)) {
            sub_ = 1;
            subStart_ = -10;
        }
        return false;
    }
    fingers_.ReleaseAll();
    const double now = world_.time().unscaledTime;
    // An ammunition box by the window takes the same press: yes to it, then jump.
    if (Shown(kPickUpScreen)) {
        if (!fingers_.tapping() && TapButton(kYes)) {
            ++stats_.pickups;
            Info("took the ammunition by the window");
            subStart_ = now;
        }
        return false;
    }
    // The interact press toggles: a press left over from a pick-up makes the first one only
    // clear it, so press again if the jump has not begun.
    if (now - subStart_ > 1.5 && !fingers_.tapping() && TapButton(kInteract)) {
        subStart_ = now;
        sub_ = 2;
    }
    return false;
}

bool Autoplay::PauseAndResume() {
    fingers_.ReleaseAll();
    const double now = world_.time().unscaledTime;
    switch (sub_) {
        case 0:
            if (!fingers_.tapping() && TapButton(std::string(kHud) + "BotaoMenu")) sub_ = 1;
            return false;
        case 1:
            if (!Shown("HUD/TelaMenu") || fingers_.tapping()) return false;
            subStart_ = now;
            pausedAt_ = world_.time().time;
            sub_ = 2;
            return false;
        case 2:
            if (now - subStart_ < 1.0) return false;
            // A second of the menu: the game's clock must not have moved.
            if (world_.time().timeScale != 0.0f || world_.time().time - pausedAt_ > 0.1)
                Debug::LogError("autoplay: the pause menu left the clock running");
            else
                Info("paused: the clock stands");
            if (TapButton("HUD/TelaMenu/Voltar")) sub_ = 3;
            return false;
        default:
            if (Shown("HUD/TelaMenu") || fingers_.tapping()) return false;
            if (world_.time().timeScale == 0.0f) return false;
            ++stats_.pauses;
            Info("resumed");
            return true;
    }
}

bool Autoplay::UseCase() {
    fingers_.ReleaseAll();
    // Where to try dropping the item, in the case's own units from where it lies.
    static const Vector3 kDrops[] = {{2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {2, 0, 1}, {-2, 0, 0}, {0, 0, 1}, {5, 0, 1}};
    switch (sub_) {
        case 0:
            if (!fingers_.tapping() && TapButton(std::string(kHud) + "BotaoMaleta")) sub_ = 1;
            return false;
        case 1: {
            if (!Shown("HUD/TelaMaleta") || fingers_.tapping()) return false;
            // The drop happens in the frame the finger lifts; look a few frames later.
            if (fingers_.dragging()) {
                settle_ = 3;
                if (++caseFrames_ == 10) Reached(Moment::Case);  // the item half-way
                return false;
            }
            if (settle_ > 0) {
                --settle_;
                return false;
            }
            SceneObject* camObj = Shown("HUD/TelaMaleta/Maleta/camera_da_maleta");
            Camera* cam = camObj ? camObj->GetComponent<Camera>() : nullptr;
            std::vector<mover_item*> items = world_.FindObjectsOfType<mover_item>();
            if (!cam || items.empty()) {
                Debug::LogWarning("autoplay: the case shows no item to drag");
                sub_ = 3;
                return false;
            }
            Transform& raiz = *items.front()->transform().parent();
            // The case sends an item it cannot take back where it was; one that stays moved is in.
            if (tries_ > 0 && (raiz.position() - dragStart_).magnitude() > 0.3f) {
                ++stats_.caseMoves;
                Info("moved " + raiz.gameObject().name() + " in the case");
                sub_ = 3;
                return false;
            }
            if (tries_ >= static_cast<int>(std::size(kDrops))) {
                Debug::LogWarning("autoplay: no free place in the case took the item");
                sub_ = 3;
                return false;
            }
            dragStart_ = raiz.position();
            const Vector3 grab = items.front()->transform().position();
            const Vector3 a = cam->WorldToScreenPoint(grab);
            const Vector3 b = cam->WorldToScreenPoint(grab + kDrops[tries_]);
            fingers_.Drag({a.x, a.y}, {b.x, b.y}, 20);
            Info("drag " + items.front()->gameObject().name() + " in the case");
            ++tries_;
            return false;
        }
        case 3:
            if (!fingers_.tapping() && TapButton("HUD/TelaMaleta/Fechar")) sub_ = 4;
            return false;
        default:
            return !Shown("HUD/TelaMaleta") && !fingers_.tapping() && world_.time().timeScale != 0.0f;
    }
}

// ------------------------------------------------------------------ the fight

bool Autoplay::Alive(SceneObject& o) const {
    if (!o.activeInHierarchy()) return false;
    if (auto* a = o.GetComponent<Aldroks>()) return a->vidaAldrok > 0;
    if (auto* a = o.GetComponent<AldrokMotoserra>()) return a->vidaAldrok > 0;
    return false;
}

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
    if (groupSize) {
        *groupSize = 0;
        if (best)
            for (const Vector3& at : alive)
                if ((at - best->transform().position()).magnitude() < 4.0f) ++*groupSize;
    }
    return best;
}

float Autoplay::PathLength(Vector3 from, Vector3 to) const {
    std::vector<Vector3> corners;
    if (!NavMesh::CalculatePath(from, to, corners) || corners.empty()) return 1e9f;
    float length = Flat(to - corners.back()).magnitude();
    for (size_t i = 1; i < corners.size(); ++i) length += Flat(corners[i] - corners[i - 1]).magnitude();
    return length;
}

bool Autoplay::Restock(SistemaMunicao* gun, bool low) {
    const bool empty = gun && gun->balasNoPente + gun->balasReserva == 0;
    if (!gun || (!empty && !low && sub_ == 0)) {
        restockFrom_ = nullptr;
        return false;
    }
    if (sub_ != 0 && !Shown(kPickUpScreen) && !fingers_.tapping() &&
        gun->balasNoPente + gun->balasReserva > restockHad_) {
        // The yes has filled the gun: the box is taken.
        ++stats_.pickups;
        Info("took ammunition");
        sub_ = 0;
        restockFrom_ = nullptr;
        return false;
    }
    SceneObject* p = player();
    if (!p) return false;
    const Vector3 me = p->transform().position();
    const double now = world_.time().unscaledTime;
    // The nearest box along the navigation mesh (a box behind a fence is a long walk), leaving
    // out boxes that could not be reached; a low gun only fetches a box close by.
    CaixaDeBalas* best = nullptr;
    float bestDist = 1e9f;
    for (CaixaDeBalas* box : world_.FindObjectsOfType<CaixaDeBalas>()) {
        // A box given up on is tried again a while later (a door between may have opened).
        if (auto it = unreachable_.find(box); it != unreachable_.end() && now - it->second < 20.0) continue;
        if (box->sistemaMunicao.get() != gun) continue;
        const Vector3 at = box->transform().position();
        const float straight = Flat(at - me).magnitude();
        if (straight > bestDist) continue;
        const float d = straight < 1.5f ? straight : PathLength(me, at);
        if (d < bestDist) bestDist = d, best = box;
    }
    if (!empty && bestDist > kRestockReach) best = nullptr;
    if (!best) {
        if (sub_ != 0 && !Shown(kPickUpScreen)) sub_ = 0;
        restockFrom_ = nullptr;
        return false;
    }
    if (restockFrom_ != best) {
        restockFrom_ = best;
        restockSince_ = now;
        restockHad_ = gun->balasNoPente + gun->balasReserva;
        Info(std::string(empty ? "out of ammunition" : "ammunition low") + ": to the box " +
             std::to_string(static_cast<int>(bestDist)) + " m along the path");
    }
    if (sub_ == 0 && now - restockSince_ > 25.0) {
        // Walked long without reaching it: behind something the path does not know.
        Info("cannot reach that box");
        unreachable_[best] = now;
        restockFrom_ = nullptr;
        return true;
    }
    const float straight = Flat(best->transform().position() - me).magnitude();
    if (sub_ == 0 && !(Shown(kInteract) && straight < 1.2f)) {
        if (!StopAiming()) return true;
        // The box shows its button only as the player walks in unaiming: one that came down
        // at his feet while he aimed wants a step out and in again.
        if (straight < 1.0f) {
            if (nearBoxSince_ < 0) nearBoxSince_ = now;
        } else {
            nearBoxSince_ = -1;
        }
        if (nearBoxSince_ >= 0 && now - nearBoxSince_ > 0.7) {
            stepOutUntil_ = now + 1.0;
            nearBoxSince_ = -1;
        }
        if (now < stepOutUntil_) {
            if (SceneObject* stick = Shown(std::string(kHud) + "Joystick"))
                if (auto* js = stick->GetComponent<VirtualJoystick>()) fingers_.Stick(*js, {0.0f, -1.0f});
            return true;
        }
        WalkAround(best->transform().position(), 0.3f);
        return true;
    }
    nearBoxSince_ = -1;
    if (TakeItem("ammunition")) {
        sub_ = 0;
        restockFrom_ = nullptr;
    }
    return true;
}

int Autoplay::GrenadesLeft() const {
    SceneObject* o = world_.Find("Sistemas/Granadas1");
    MunicaoGN* gn = o ? o->GetComponent<MunicaoGN>() : nullptr;
    return gn ? gn->granadas : 0;
}

SceneObject* Autoplay::Chainsaw() const {
    for (AldrokMotoserra* a : world_.FindObjectsOfType<AldrokMotoserra>())
        if (a->vidaAldrok > 0 && a->gameObject().activeInHierarchy()) return &a->gameObject();
    return nullptr;
}

bool Autoplay::SelectWeapon(const std::string& button) {
    // Weapons change outside the aim; a press that did not take is tried again a little later.
    if (!StopAiming()) return false;
    const double now = world_.time().unscaledTime;
    if (now - weaponTapAt_ < 0.6 || fingers_.tapping()) return false;
    if (TapButton(std::string(kHud) + "Armas/" + button)) weaponTapAt_ = now;
    return false;
}

void Autoplay::ThrowGrenadeAt(Vector3 at, float lob) {
    SceneObject* p = player();
    TrocaArmas* armas = p ? p->GetComponent<TrocaArmas>() : nullptr;
    if (!armas) return;
    // The kind's flag outlives a change back to a gun: the grenade is in hand with both.
    if (!armas->granada || !armas->granada1) {
        SelectWeapon("BotaoGranada1");
        return;
    }
    if (!aiming()) {
        StartAiming();
        return;
    }
    SceneObject* mouth = world_.Find("Tolvo/CamPivot/MiraGN/PontoGN");
    if (!mouth) return;
    const Vector3 me = p->transform().position();
    const Vector3 f = mouth->transform().forward();
    const float yawErr = Mathf::DeltaAngle(YawOf(f), YawOf(at - me));
    const float pitchErr = -lob - PitchOf(f);
    const float sens = sensitivity();
    fingers_.Look({Clamp(yawErr * 0.5f / sens, -30.0f, 30.0f), Clamp(-pitchErr * 0.5f / sens, -30.0f, 30.0f)});
    // The press raises the fire flag; the throw waits for the fire-rate lock of the last
    // shot, so it is seen in the store's count, not in the press.
    if (std::fabs(yawErr) < 2.0f && std::fabs(pitchErr) < 3.0f && !PlayerController::ataque && !fingers_.tapping())
        TapButton(kFire);
}

bool Autoplay::Fight() {
    SceneObject* p = player();
    if (!p) return false;
    const Vector3 me = p->transform().position();
    int group = 0;
    SceneObject* nearest = NearestVillager(me, &group);
    // Keep to one villager until he is down, unless another comes much closer.
    SceneObject* target = target_.get();
    if (target && !Alive(*target)) target = nullptr;
    if (!target || (nearest && (nearest->transform().position() - me).magnitude() + 3.0f <
                                   (target->transform().position() - me).magnitude()))
        target = nearest;
    if (target != target_.get() && target) {
        Info("target " + target->name());
        quietSince_ = world_.time().unscaledTime;
    }
    target_ = target;
    if (!target) {
        // Nobody about: wait in the square, where the villagers come.
        if (StopAiming()) WalkTo({0, 0, -5}, 1.5f);
        return false;
    }
    const Vector3 at = target->transform().position();
    const float dist = Flat(at - me).magnitude();

    // A herb when hurt.
    if (auto* vida = p->GetComponent<VidaJogador>(); vida && vida->vidaAtual < 55.0f && vida->ervaVerde > 0 &&
                                                     !fingers_.tapping() &&
                                                     TapButton(std::string(kHud) + "Vida/BotaoErva"))
        Info("used a herb");

    TrocaArmas* armas = p->GetComponent<TrocaArmas>();
    auto store = [&](const char* path) {
        SceneObject* o = world_.Find(path);
        return o ? o->GetComponent<SistemaMunicao>() : nullptr;
    };
    auto* grenades = world_.Find("Sistemas/Granadas1");
    MunicaoGN* gn = grenades ? grenades->GetComponent<MunicaoGN>() : nullptr;

    // One grenade at a group of three or more, from a safe distance.
    if (!grenadeThrown_ && gn && gn->granadas > 0 && group >= 3 && dist > 7.0f && dist < 16.0f &&
        ShownButton(std::string(kHud) + "Armas/BotaoGranada1")) {
        if (!grenadeMode_) {
            grenadeSince_ = world_.time().unscaledTime;
            grenadesBefore_ = stats_.grenades;
        }
        grenadeMode_ = true;
    }
    if (grenadeMode_ && stats_.grenades > grenadesBefore_) {
        grenadeThrown_ = true;
        grenadeMode_ = false;
        Info("threw a grenade at " + std::to_string(group) + " villagers");
        if (watchGrenades) {
            watchUntil_ = world_.time().unscaledTime + 2.4;
            watchAt_ = at;
        }
    }
    if (world_.time().unscaledTime < watchUntil_ && dist > 4.5f) {
        if (const Camera* cam = Camera::main()) {
            const float yawErr =
                Mathf::DeltaAngle(YawOf(cam->transform().forward()), YawOf(watchAt_ - p->transform().position()));
            fingers_.Look({Clamp(yawErr * 0.5f / sensitivity(), -30.0f, 30.0f), 0.0f});
        }
        return false;
    }
    if (grenadeMode_ && (world_.time().unscaledTime - grenadeSince_ > 10.0 || !gn || gn->granadas == 0)) {
        // The group broke up or came too close before the lob was lined up.
        Info("no grenade this time");
        grenadeMode_ = false;
        grenadeSince_ = world_.time().unscaledTime;
    }
    if (grenadeMode_) {
        // A lob that lands at the group: the 45-degree range formula solved for the angle.
        const float v = 12.0f;
        ThrowGrenadeAt(at, 0.5f * std::asin(Clamp(9.81f * dist / (v * v), 0.0f, 1.0f)) * Mathf::Rad2Deg);
        return false;
    }

    // The shotgun once held and loaded, else the handgun.
    SistemaMunicao* doze = store("Sistemas/MunicaoEscopeta");
    const bool shotgun =
        ShownButton(std::string(kHud) + "Armas/BotaoEscopeta") && doze && doze->balasNoPente + doze->balasReserva > 0;
    if (armas && shotgun && !armas->arma2) {
        SelectWeapon("BotaoEscopeta");
        return false;
    }
    if (armas && !shotgun && !armas->arma1) {
        SelectWeapon("BotaoPistola");
        return false;
    }

    // Nothing left to shoot: the nearest ammunition box for a gun in hand (the villagers drop
    // them, the spawn points leave them about); running low, a box close by while nobody is.
    SistemaMunicao* inHand = armas && armas->arma2 ? doze : store("Sistemas/MunicaoPistola");
    const bool low = inHand && inHand->balasNoPente + inHand->balasReserva <= (armas && armas->arma2 ? 2 : 12) &&
                     dist > kQuietDistance;
    if (armas && Restock(inHand, low)) return false;

    const double now = world_.time().unscaledTime;
    // He staggers within a kick: the kick, which also knocks him down.
    if (ShownButton(std::string(kHud) + "BotaoChute")) {
        if (!fingers_.tapping() && TapButton(std::string(kHud) + "BotaoChute")) Info("kick");
        return false;
    }
    // Too close to aim in time: step back facing him (the body walks back as fast as he
    // walks), then aim again; held against something, stand and shoot.
    // Only in the open fights: stepping back from an errand's fight (in a house, in a doorway)
    // leaves the player where the errand's walk does not lead from, or behind a door that shuts.
    // With nothing to shoot and no box to fetch, keep away from him until one turns up.
    const bool dry = inHand && inHand->balasNoPente + inHand->balasReserva == 0;
    if (mayBackOff_ && dist < (dry ? 5.0f : kBackOffDistance) && now >= backOffUntil_ && now - backOffEnd_ > 0.5 &&
        !(armas && armas->arma2 && dist > 1.0f)) {
        backOffUntil_ = now + 1.2;
        backOffFrom_ = me;
        Info("too close: stepping back");
    }
    if (now < backOffUntil_) {
        if (!StopAiming()) return false;
        SceneObject* pivot = world_.Find("Tolvo/CamPivot");
        SceneObject* stick = Shown(std::string(kHud) + "Joystick");
        auto* js = stick ? stick->GetComponent<VirtualJoystick>() : nullptr;
        if (pivot && js) {
            const float err = Mathf::DeltaAngle(YawOf(pivot->transform().forward()), YawOf(at - me));
            fingers_.Look({Clamp(err * 0.5f / sensitivity(), -40.0f, 40.0f), 0.0f});
            fingers_.Stick(*js, {0.0f, -1.0f});
        }
        if (dist > kBackOffDistance + 2.0f || (now + 0.6 > backOffUntil_ && (me - backOffFrom_).magnitude() < 0.5f)) {
            backOffUntil_ = now;
        }
        if (now >= backOffUntil_) {
            backOffEnd_ = now;
            fingers_.ReleaseStick();
        }
        return false;
    }

    // Out of reach: let him come (they chase whoever they see), and go to him only when
    // nobody has come for a while.
    const float reach = armas && armas->arma2 ? 5.0f : 18.0f;
    if (dist <= reach) lastInReach_ = now;
    if (dist > reach && now - lastInReach_ > 15.0) {
        if (StopAiming()) WalkAround(at, reach * 0.8f);
        return false;
    }
    // In reach with no shot for a while (a wall or a door leaf between us): go closer, and
    // once close, round to one side of him and then the other.
    if (now < closingUntil_) {
        if (StopAiming()) {
            if (dist > 3.5f) {
                WalkAround(at, 2.5f);
            } else {
                const Vector3 away = Flat(me - at).normalized();
                const Vector3 side = Vector3{away.z, 0.0f, -away.x} * (closeSide_ ? 3.0f : -3.0f);
                WalkAround(at + (away + side.normalized()) * 2.5f, 0.5f);
            }
        }
        quietSince_ = now;
        return false;
    }
    fingers_.ReleaseStick();
    if (!aiming()) {
        StartAiming();
        quietSince_ = now;
        return false;
    }
    if (now - quietSince_ > 6.0) {
        char where[96];
        std::snprintf(where, sizeof where, " (%.1f m, at %.1f %.1f %.1f)", dist, at.x, at.y, at.z);
        Info("no clear shot at " + target->name() + where + ": closing in");
        closingUntil_ = now + 3.0;
        closeSide_ = !closeSide_;
        return false;
    }
    // The chest's hit zone (chest height when it has none), then, while no shot comes, his
    // head and his hips in turn: a part of him hidden behind something may leave another clear.
    static const char* const kZones[] = {"Chest", "Head", "Hips"};
    const char* zoneName = kZones[static_cast<int>((now - quietSince_) / 2.0) % 3];
    Vector3 chest = at + Vector3{0, 1.2f, 0};
    if (Transform* model = target->transform().Find("Modelo"))
        if (Transform* zone = model->Find(zoneName)) chest = zone->position();
    const bool onTarget = AimAt(chest, armas && armas->arma2 ? 4.0f : 1.5f);
    // Fire when the beam reaches one of his hit zones before anything else (his own body
    // capsule, round the zones, does not count as a hit).
    bool dot = false;
    if (SceneObject* laser = LaserShown()) {
        for (const RaycastHit& hit :
             Physics::RaycastAll(laser->transform().position(), laser->transform().forward(), 60.0f)) {
            bool his = false;
            for (Transform* t = &hit.collider->transform(); t && !his; t = t->parent())
                his = &t->gameObject() == target;
            if (!his) break;
            if (hit.collider->gameObject().GetComponent<LocalDano>()) {
                dot = true;
                break;
            }
        }
    }
    // Near enough that he fills a good part of the view.
    if (dot && LaserDotShown() && dist < 7.0f) Reached(Moment::LaserOnVillager);
    // The shotgun's blast does little beyond 5 m.
    const bool inBlast = armas && armas->arma2 && dist < 5.0f;
    if (((dot && !(armas && armas->arma2)) || ((dot || onTarget) && inBlast)) && !PlayerController::ataque &&
        !fingers_.tapping() && TapButton(kFire))
        quietSince_ = now;
    return false;
}

bool Autoplay::MeetTheChainsaw() {
    SceneObject* p = player();
    SceneObject* brute = Chainsaw();
    if (!p) return false;
    if (!brute) {
        // He comes with the first wave: fight on until he is there.
        Fight();
        return false;
    }
    if (!StopAiming()) return false;
    const Vector3 at = brute->transform().position();
    const Vector3 to = Flat(at - p->transform().position());
    // He comes for whoever is within 10 m: stop at 7 and let him.
    if (to.magnitude() > 7.0f) {
        WalkAround(at, 7.0f);
        return false;
    }
    fingers_.ReleaseStick();
    if (SceneObject* pivot = world_.Find("Tolvo/CamPivot")) {
        // Looking a little left of him keeps him clear of the player's own back in the view.
        const float err = Mathf::DeltaAngle(YawOf(pivot->transform().forward()), YawOf(to) - 10.0f);
        fingers_.Look({Clamp(err * 0.5f / sensitivity(), -40.0f, 40.0f), 0.0f});
        if (std::fabs(err) < 3.0f) Reached(Moment::Chainsaw);
    }
    return false;
}

// ------------------------------------------------------------------ what is done

bool Autoplay::ItemLiesNear(Vector3 at, float radius) const {
    auto near = [&](const Component& c) { return Flat(c.transform().position() - at).magnitude() <= radius; };
    for (PickUp* u : world_.FindObjectsOfType<PickUp>())
        if (near(*u)) return true;
    for (CaixaDeBalas* b : world_.FindObjectsOfType<CaixaDeBalas>())
        if (near(*b)) return true;
    return false;
}

bool Autoplay::DoorOpenNear(Vector3 at) const {
    AbrirPortas* best = nullptr;
    float bestDist = 4.0f;
    for (AbrirPortas* d : world_.FindObjectsOfType<AbrirPortas>()) {
        if (!d->Porta_obj) continue;
        const float dist = Flat(d->Porta_obj->transform().position() - at).magnitude();
        if (dist < bestDist) bestDist = dist, best = d;
    }
    return best && Quaternion::Angle(best->Porta_obj->transform().localRotation(), best->RotacZero) > 45.0f;
}

bool Autoplay::InsideHouseA() const {
    // House A's walls, as the village is laid out: x -18..-10, z 1..11.
    SceneObject* p = player();
    if (!p) return false;
    const Vector3 at = p->transform().position();
    return at.x > -18.0f && at.x < -10.0f && at.z > 1.0f && at.z < 11.0f;
}

int Autoplay::GameKills() const {
    InimigosMortos* k = world_.FindObjectOfType<InimigosMortos>(true);
    return std::max(stats_.kills, k ? k->numeroInimigos : 0);
}

bool Autoplay::DealWithChainsaw() {
    SceneObject* p = player();
    SceneObject* brute = Chainsaw();
    const double now = world_.time().unscaledTime;
    if (!p || !brute) {
        chainsawGrenade_ = false;
        return false;
    }
    const auto* a = brute->GetComponent<AldrokMotoserra>();
    const Vector3 him = brute->transform().position();
    const float d = Flat(him - p->transform().position()).magnitude();
    // After the first life he is no longer let come: an explosive grenade's blast, once it has
    // caught him, takes 100 a frame until he falls, where the guns would need a hundred rounds.
    // Out of his reach first, then the lob; one at a time, each given its moment to go off.
    if (restartPending_ && a && a->perseguirPlayer && !chainsawGrenade_ && now >= lobAgainAt_ && GrenadesLeft() > 0 &&
        ShownButton(std::string(kHud) + "Armas/BotaoGranada1")) {
        chainsawGrenade_ = true;
        lobSince_ = now;
        grenadesBefore_ = stats_.grenades;
        Info("a grenade for the chainsaw enemy");
    }
    if (chainsawGrenade_) {
        if (stats_.grenades > grenadesBefore_) {
            chainsawGrenade_ = false;
            lobAgainAt_ = now + 4.0;
            Info("threw a grenade at the chainsaw enemy");
        } else if (now - lobSince_ > 12.0 || GrenadesLeft() == 0) {
            chainsawGrenade_ = false;
            lobAgainAt_ = now + 6.0;
            Info("no grenade at the chainsaw enemy this time");
        } else if (now >= clearUntil_ && LobTiming(d) >= 0.0f && ClearLineTo(*brute)) {
            fingers_.ReleaseStick();
            ThrowGrenadeAt(him, LobTiming(d));
            return true;
        }
    }
    // With a grenade to throw, far enough off for the lob; else out of his reach.
    return KeepClearOfChainsaw(chainsawGrenade_ ? kLobFrom : kChainsawClear);
}

float Autoplay::LobTiming(float distance) {
    // The explosive grenade goes off 2 s after the throw and its blast reaches some 4 m: thrown
    // at the angle whose arc lasts those 2 s, it goes off as it comes down (a flat throw lands
    // early and rolls on, past him). The arc's reach, 24 cos(a) at 12 m/s, is set to where he
    // will be by then, 2 s of his walk nearer.
    const float there = distance - 2.0f * kChainsawSpeed;
    const float c = there / (2.0f * 12.0f);
    if (c < std::cos(62.0f * Mathf::Deg2Rad) || c > std::cos(48.0f * Mathf::Deg2Rad)) return -1.0f;
    return std::acos(c) * Mathf::Rad2Deg;
}

bool Autoplay::ClearLineTo(SceneObject& who) const {
    SceneObject* mouth = world_.Find("Tolvo/CamPivot/MiraGN/PontoGN");
    if (!mouth) return false;
    const Vector3 from = mouth->transform().position();
    const Vector3 to = who.transform().position() + Vector3{0, 1.2f, 0};
    const float length = (to - from).magnitude();
    for (const RaycastHit& hit : Physics::RaycastAll(from, (to - from).normalized(), length)) {
        if (hit.collider->isTrigger) continue;
        bool his = false;
        for (Transform* t = &hit.collider->transform(); t && !his; t = t->parent()) his = &t->gameObject() == &who;
        if (!his && hit.distance < length - 1.0f) return false;
    }
    return true;
}

bool Autoplay::KeepClearOfChainsaw(float clear) {
    SceneObject* p = player();
    SceneObject* brute = Chainsaw();
    const double now = world_.time().unscaledTime;
    if (!p || !brute) return false;
    const Vector3 me = p->transform().position();
    const Vector3 him = brute->transform().position();
    const Vector3 from = Flat(me - him);
    if (now >= clearUntil_ && from.magnitude() >= clear) return false;
    if (now >= clearUntil_) {
        // Away from him along the paths: of the points ahead of the player, the one the walk
        // keeps farthest from him (a wall is walked round, not into).
        const Vector3 away = from.magnitude() > 0.05f ? from.normalized() : Vector3{0, 0, -1};
        float best = -1.0f;
        for (int deg = -120; deg <= 120; deg += 30) {
            const float r = static_cast<float>(deg) * Mathf::Deg2Rad;
            const Vector3 dir{away.x * std::cos(r) + away.z * std::sin(r), 0.0f,
                              -away.x * std::sin(r) + away.z * std::cos(r)};
            const Vector3 to = me + dir * 10.0f;
            const float walk = PathLength(me, to);
            if (walk > 16.0f) continue;
            const float score = Flat(to - him).magnitude() - 0.3f * walk;
            if (score > best) best = score, clearTo_ = to;
        }
        if (best < 0.0f) clearTo_ = me + away * 6.0f;
        clearUntil_ = now + 3.0;
        Info("keeping clear of the chainsaw");
    }
    if (!StopAiming()) return true;
    if (WalkAround(clearTo_, 0.8f)) {
        clearUntil_ = now;
        return true;
    }
    // He walks a little slower than the player walks: away at a run, pressed once the stick
    // is pushed straight on (a turn on the spot ends a run).
    if (!PlayerController::correr && PlayerController::verticalMove > 0.5f && now - runTapAt_ > 0.5 &&
        !fingers_.tapping() && TapButton(kRun))
        runTapAt_ = now;
    return true;
}

// ------------------------------------------------------------------ the script

void Autoplay::BuildVillageScript(bool afterRestart) {
    tasks_.clear();
    task_ = 0;
    taskChecked_ = false;
    clearUntil_ = -10;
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
    // An item is there to take while one lies by where the walk ends.
    auto taken = [this](Vector3 at) { return [this, at]() { return !ItemLiesNear(at, 2.5f); }; };
    // The box by the road is taken in every life; the rest of the errands in the first.
    tasks_.push_back({"take the first ammunition box", 60, true,
                      walkThenTake({{1, 0, -30}, {2, 0, -24.6f}}, "the handgun ammunition"), false,
                      taken({2, 0, -24.6f})});
    if (!afterRestart) {
        tasks_.push_back({"break a crate", 60, true, [this]() {
                              return BreakCrate("Caixote2", {{5, 0, -17}, {6, 0, -13.5f}});
                          }});
        tasks_.push_back({"kick House A's door", 60, true,
                          [this]() {
                              return KickDoor({{0, 0, -8}, {-6, 0, 1.5f}, {-8.9f, 0, 6}});
                          },
                          false,
                          [this]() {
                              return DoorOpenNear({-8.9f, 0, 6}) || InsideHouseA();
                          }});
        tasks_.push_back({"take the herb", 40, true,
                          walkThenTake({{-11.3f, 0, 6}, {-13.5f, 0, 5}, {-15.2f, 0, 4.2f}}, "the green herb"), false,
                          taken({-15.2f, 0, 4.2f})});
        tasks_.push_back({"pause and resume", 20, true, [this]() { return PauseAndResume(); }});
        tasks_.push_back({"open the case and drag an item", 20, false, [this]() { return UseCase(); }});
        // Out through the window, the house's other way out (the door also swings shut
        // behind the player once a villager has been through it and gone).
        tasks_.push_back({"jump out of House A's window", 30, true,
                          [this]() {
                              return JumpOutOfWindow({{-14, 0, 7.5f}, {-14, 0, 10.45f}}, 12.0f);
                          },
                          false, [this]() { return !InsideHouseA(); }});
        // From the window round the square: the first leg on the navigation mesh's path.
        tasks_.push_back({"kick House B's door", 90, false,
                          [this]() {
                              return KickDoor({{5, 0, 6}, {8.8f, 0, 6}}, true);
                          },
                          false,
                          [this]() {
                              return DoorOpenNear({8.8f, 0, 6});
                          }});
        tasks_.push_back({"take the grenades", 30, false,
                          walkThenTake({{11, 0, 6}, {12, 0, 4.4f}}, "the explosive grenades"), false,
                          taken({12, 0, 4.4f})});
        tasks_.push_back({"take the shotgun", 30, false, walkThenTake({{13.5f, 0, 6}, {15, 0, 7.6f}}, "the shotgun"),
                          false, taken({15, 0, 7.6f})});
        tasks_.push_back({"take the shotgun ammunition", 30, false,
                          walkThenTake({{15.5f, 0, 5.5f}, {16, 0, 4.4f}}, "the shotgun ammunition"), false,
                          taken({16, 0, 4.4f})});
        // The first wave comes down the road: the shotgun and a grenade for them.
        tasks_.push_back({"fight the first wave", 150, false,
                          [this]() {
                              Fight();
                              // Well short of the 15 that end the game: the restart comes first.
                              const bool grenadeDone = stats_.grenades > 0 || GrenadesLeft() == 0;
                              const int kills = GameKills();
                              return kills >= 12 || (kills >= 8 && grenadeDone && stats_.shotgunShots > 0);
                          },
                          true});
        // The first life ends at the chainsaw: the restart is part of the run.
        tasks_.push_back({"meet the chainsaw enemy", 120, true, [this]() { return MeetTheChainsaw(); }, true});
    }
    tasks_.push_back({"fight", 1e9f, true, [this]() { return Fight(); }, true});
}

bool Autoplay::UnderThreat() const {
    SceneObject* p = player();
    if (!p || Shown(kPickUpScreen) || Shown("HUD/TelaMenu") || Shown("HUD/TelaMaleta")) return false;
    SceneObject* v = NearestVillager(p->transform().position(), nullptr);
    return v && Flat(v->transform().position() - p->transform().position()).magnitude() < kThreatDistance;
}

void Autoplay::RunScript() {
    if (task_ >= tasks_.size()) return;
    Task& t = tasks_[task_];
    const double now = world_.time().unscaledTime;
    mayBackOff_ = t.ownFight;
    if (!taskChecked_) {
        taskChecked_ = true;
        if (t.done && t.done()) {
            Info("already done: " + t.name);
            ++task_;
            sub_ = 0;
            path_ = 0;
            tries_ = 0;
            taskChecked_ = false;
            taskStart_ = now;
            return;
        }
    }
    // Only the meeting walks up to him.
    if (t.name != "meet the chainsaw enemy" && DealWithChainsaw()) {
        taskStart_ += world_.time().unscaledDeltaTime;
        return;
    }
    // A villager close by comes first; the errand waits (and its clock with it).
    if (sub_ == 0 && !t.ownFight && UnderThreat()) {
        if (!fighting_) Info("a villager is close: fighting before '" + t.name + "'");
        fighting_ = true;
        taskStart_ += world_.time().unscaledDeltaTime;
        Fight();
        return;
    }
    if (fighting_) {
        fighting_ = false;
        path_ = 0;
        if (!StopAiming()) {
            fighting_ = true;
            return;
        }
        Info("back to '" + t.name + "'");
    }
    if (t.run()) {
        Info("done: " + t.name);
    } else if (now - taskStart_ > t.timeout) {
        std::string msg = "autoplay: gave up on '" + t.name + "' after " + std::to_string(int(t.timeout)) + " s";
        if (SceneObject* p = player()) {
            const Vector3 at = p->transform().position();
            char where[64];
            std::snprintf(where, sizeof where, " (the player at %.1f %.1f %.1f)", at.x, at.y, at.z);
            msg += where;
        }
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
    tries_ = 0;
    taskChecked_ = false;
    taskStart_ = now;
    if (task_ < tasks_.size()) Info("next: " + tasks_[task_].name);
}

void Autoplay::InputStep() {
    if (finished_) return;
    TimeFrame();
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
    const std::string scene = world_.activeScene().name;
    if (scene == "Fim") {
        Finish("the closing scene");
        return;
    }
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
    // A saved game is put on the scene in its first frame, maybe after this step: the script
    // reads the world (what is done already) only once it has.
    if (auto* saves = world_.GetSystem<SaveSystem>(); saves && saves->holding()) return;

    WatchEffects();
    if (awaitingReload_) return;
    if (playerDead_) {
        fingers_.ReleaseAll();
        if (stats_.restarts >= 1) {
            Finish("died after the restart");
            return;
        }
        if (!Shown(kRestart)) {
            gameOverAt_ = -1;
            return;
        }
        // A moment on the game-over screen before the restart, as a person takes.
        const double now = world_.time().unscaledTime;
        if (gameOverAt_ < 0) gameOverAt_ = now;
        if (now - gameOverAt_ < 1.5) return;
        Reached(Moment::GameOver);
        if (!fingers_.tapping() && TapButton(kRestart)) {
            ++stats_.restarts;
            restartPending_ = true;
            awaitingReload_ = true;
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
