/*
 * Builds the whole setup in the constructor of one struct, which keeps plain pointers to what the
 * tests press, move or read. Class-wide values are cleared first, then the objects are made, the
 * controller's named links are set by hand, and a reflection pass fills the object links still
 * unset. The camera comes last because it links to nearly everything before it. Afterwards Stick
 * and Release drive the joystick, while Shown, Yaw and velocidadeR read the outcome.
 */
#pragma once
// The player character as the game scene sets it up, built in code for the player tests:
// the hub, the carried-data holder, a joystick on a HUD canvas, the camera pivot, the body
// with its mover, animator, weapon switcher and controller, the five ammunition stores, a
// floor, and one plain object for every HUD element and model the controller shows or hides.
#include <string>
#include <vector>

#include "combat/MunicaoGN.h"
#include "combat/SistemaMunicao.h"
#include "combat/TrocaArmas.h"
#include "enemies/Motoserra.h"
#include "menus/TempDataManager.h"
#include "platform/FollowCamera.h"
#include "platform/Physics.h"
#include "platform/UI.h"
#include "player/Cam.h"
#include "player/Escada.h"
#include "player/GlobalPlayerInput.h"
#include "player/PlayerController.h"
#include "support/TestWorld.h"

// Reaches the private state the rules are written in.
struct PlayerTestAccess {
    // The accessors for PlayerController and Cam return references, so a test can set the private
    // value as well as read it; the two for Escada return copies.
    static float& velocidadeR(PlayerController& p) { return p.velocidadeR; }
    static float& fovTarget(Cam& c) { return c.fovTarget; }
    static Vector3& shoulderOffset(Cam& c) { return c._camShoulderOffset; }
    static bool& rotaciona(Cam& c) { return c.rotaciona; }
    static bool& delayQuickTurn(Cam& c) { return c.delayQuickTurn; }
    static bool onLadder(const Escada& e) { return e.estáNaEscada; }
    static bool atTop(const Escada& e) { return e.chegouNoTopo; }
};

// Class-wide values outlive every world: each test starts them as a fresh run would.
inline void ResetPlayerStatics() {
    // A class-wide value missing from this list keeps what the previous test left in it, and
    // results then depend on test order.
    PlayerController::paraMovimento = PlayerController::mira = PlayerController::miraF = false;
    PlayerController::ataque = PlayerController::ataqueF = PlayerController::recarga = false;
    PlayerController::correr = PlayerController::interagir = PlayerController::chute = false;
    PlayerController::rotaciona = false;
    PlayerController::horizontalMove = PlayerController::verticalMove = 0.0f;
    Cam::_xInput = Cam::_yInput = 0.0f;
    Motoserra::colidindo = false;
}

// Gives every unset scene-object link of a behaviour an object of its own, named after the field.
class ObjectWirer final : public FieldSkipper {
public:
    // The parent takes in the created objects, which keeps the stand-alone HUD pieces under one
    // node.
    explicit ObjectWirer(World& w, Transform* parent) : w_(w), parent_(parent) {}
    void Field(const char* name, RefBase& v) override {
        // Links that already have a target are kept, and links to components are passed over,
        // since a bare object could not serve as one.
        if (v.TargetObject() || std::string(v.TargetKind()) != "object") return;
        v.AssignObject(&w_.CreateObject(name, parent_));
    }

protected:
private:
    World& w_;
    Transform* parent_;
};

// The pointers refer to objects that live in the test world, so the world has to be declared
// before the rig and outlive it.
struct PlayerRig {
    explicit PlayerRig(TestWorld& tw, bool withCamera = false, bool withFloor = true) : w(tw) {
        // Must come before the first step, or the new controller would start with the last test's
        // aim, run or scene stop.
        ResetPlayerStatics();
        World& world = w.world();
        world.MakeCurrent();

        data = &w.Add<TempDataManager>(w.Create("TempData"));
        data->_sensiGeral = 0.5f;
        hub = &w.Add<GlobalPlayerInput>(w.Create("Hub"));

        SceneObject& hud = w.Create("HUD");
        w.Add<Canvas>(hud);
        SceneObject& stickObj = world.CreateObject("Joystick", &hud.transform());
        // Stick reads its centre and radius from this rectangle, so the joystick needs a real size
        // and place.
        auto& rect = w.Add<UIRect>(stickObj);
        rect.anchorMin = rect.anchorMax = {0, 0};
        rect.anchoredPosition = {150, 150};
        rect.sizeDelta = {200, 200};
        stick = &w.Add<VirtualJoystick>(stickObj);

        if (withFloor) {
            // One unit thick and centred at -0.5, so its top lies at 0, where the body stands.
            SceneObject& floor = w.Create("Chao", {0, -0.5f, 0}, "Floor2");
            w.Add<BoxCollider>(floor).size = {200, 1, 200};
        }

        pivot = &w.Create("CamPivot", {0, 1.5f, 0});

        body = &w.Create("Player", {0, 0, 0}, "Player");
        mover = &w.Add<CharacterController>(*body);
        // A height of 2 around a centre of 1 puts the capsule's bottom at the body's origin, level
        // with the floor.
        mover->height = 2.0f;
        mover->radius = 0.4f;
        mover->center = {0, 1, 0};
        anim = &w.Add<Animator>(*body);
        armas = &w.Add<TrocaArmas>(*body);
        // Disabled so that it cannot change the arma and granada flags the tests write.
        armas->SetEnabled(false);  // its selection is set by each test
        armas->arma1 = true;

        SceneObject& stores = w.Create("Municao");
        handgun = &Store(stores, 10, 50);
        shotgun = &Store(stores, 0, 0);
        gn1 = &w.Add<MunicaoGN>(stores);
        gn2 = &w.Add<MunicaoGN>(stores);
        gn3 = &w.Add<MunicaoGN>(stores);

        pc = &w.Add<PlayerController>(*body);
        pc->sistemaMunicao = handgun;
        pc->sistemaMunicao2 = shotgun;
        pc->municaoGN1 = gn1;
        pc->municaoGN2 = gn2;
        pc->municaoGN3 = gn3;
        pc->targetCam = pivot;
        SceneObject& ui = w.Create("UI");
        pc->descicaoIten = &w.Add<Text>(world.CreateObject("Descricao", &ui.transform()));
        // The wiring pass below handles object links, so the button links get their components
        // here.
        for (auto* b : {&pc->interagirButton, &pc->runButton, &pc->quickTurnButton, &pc->miraButton,
                        &pc->granada1Button, &pc->granada2Button, &pc->granada3Button})
            *b = &w.Add<Button>(world.CreateObject("Botao", &ui.transform()));
        // Runs after the assignments above because it fills what is still unset. Without it Shown
        // would follow empty links.
        ObjectWirer wire(world, &ui.transform());
        pc->Reflect(wire);

        if (withCamera) AddCamera();
    }

    void AddCamera() {
        World& world = w.world();
        // Needs the stick, body, animator, weapon switcher and controller, so it cannot run before
        // the constructor has made them. The camera sits on the pivot it also targets.
        cam = &w.Add<Cam>(*pivot);
        cam->anim = anim;
        // Both joystick links share the rig's one stick, so a single Stick call feeds movement and
        // view alike.
        cam->moveJoystick = stick;
        cam->joystick = stick;
        cam->trocaArmas = armas;
        cam->jpc = pc;
        cam->target = pivot;
        cam->player = body;
        cam->spine = &world.CreateObject("Spine", &body->transform());
        cam->miraGN = &world.CreateObject("MiraGN", &body->transform());
        knifeBox = &w.Add<BoxCollider>(world.CreateObject("Faca", &body->transform()));
        knifeBox->isTrigger = true;
        cam->colisorFaca = knifeBox;
        cam->_MinX = -30.0f;
        cam->_MaxX = 60.0f;
        // The four offsets all differ, so a test can tell from the value which one was chosen.
        cam->_withoutAimShoulderOffset = {0.5f, 0, 0};
        cam->_aimWeaponShoulderOffset = {0.8f, 0.1f, 0};
        cam->_aimKnifeShoulderOffset = {0.3f, -0.2f, 0};
        cam->_aimGranadeShoulderOffset = {1.0f, 0.3f, 0};

        SceneObject& vcam = w.Create("CineCam");
        follow = &w.Add<FollowCamera>(vcam);
        follow->follow = pivot;
        cam->cineCam = follow;
    }

    SistemaMunicao& Store(SceneObject& o, int pente, int reserva) {
        auto& s = w.Add<SistemaMunicao>(o);
        // Disabled so that its own updates leave the counts alone.
        s.SetEnabled(false);  // counts are set by each test
        s.balasNoPente = pente;
        s.balasReserva = reserva;
        return s;
    }

    // Holds the movement joystick at (h, v) until Release.
    void Stick(float h, float v) {
        // Lets go of any earlier hold, so a second call starts from the centre.
        stick->ResetToCentre();
        const Rect r = stick->screenRect();
        PointerEvent e;
        e.pointerId = 7;
        // The offset is a share of the radius: (0, 1) presses at the upper edge, (0.5, 0) halfway
        // to the right. No release follows, so the stick stays held over later steps.
        e.position = r.center() + Vector2(h, v) * stick->radius();
        e.pressPosition = e.position;
        stick->PointerDown(e);
    }
    void Release() { stick->ResetToCentre(); }

    // Reads the object's own switch, not that of its parents.
    [[nodiscard]] bool Shown(const Ref<SceneObject>& o) const { return o->activeSelf(); }
    [[nodiscard]] bool Shown(const Ref<Button>& b) const { return b->gameObject().activeSelf(); }
    [[nodiscard]] float& velocidadeR() { return PlayerTestAccess::velocidadeR(*pc); }
    [[nodiscard]] float Yaw() const { return body->transform().eulerAngles().y; }

    TestWorld& w;
    TempDataManager* data = nullptr;
    GlobalPlayerInput* hub = nullptr;
    VirtualJoystick* stick = nullptr;
    SceneObject* pivot = nullptr;
    SceneObject* body = nullptr;
    CharacterController* mover = nullptr;
    Animator* anim = nullptr;
    TrocaArmas* armas = nullptr;
    SistemaMunicao* handgun = nullptr;
    SistemaMunicao* shotgun = nullptr;
    MunicaoGN *gn1 = nullptr, *gn2 = nullptr, *gn3 = nullptr;
    PlayerController* pc = nullptr;
    // These three stay null unless AddCamera has run.
    Cam* cam = nullptr;
    FollowCamera* follow = nullptr;
    BoxCollider* knifeBox = nullptr;
};
