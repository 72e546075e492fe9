#include "player/Cam.h"

#include <cmath>

#include "combat/TrocaArmas.h"
#include "menus/TempDataManager.h"
#include "platform/FollowCamera.h"
#include "platform/Physics.h"
#include "platform/SaveGame.h"
#include "platform/Services.h"
#include "player/ControlSettings.h"
#include "player/GlobalPlayerInput.h"
#include "player/PlayerController.h"

Cam::Cam() = default;
Cam::~Cam() = default;

void Cam::Reflect(Reflector& r) {
    r.Field("anim", anim);
    r.Field("moveJoystick", moveJoystick);
    r.Field("cineCam", cineCam);
    r.Field("trocaArmas", trocaArmas);
    r.Field("joystick", joystick);
    r.Field("jpc", jpc);
    r.Field("target", target);
    r.Field("player", player);
    r.Field("spine", spine);
    r.Field("miraGN", miraGN);
    r.Field("colisorFaca", colisorFaca);
    r.Field("_Sensitivity", _Sensitivity);
    r.Field("_MinX", _MinX);
    r.Field("_MaxX", _MaxX);
    r.Field("rigW", rigW);
    r.Field("x", x);
    r.Field("y", y);
    r.Field("_withoutAimShoulderOffset", _withoutAimShoulderOffset);
    r.Field("_aimWeaponShoulderOffset", _aimWeaponShoulderOffset);
    r.Field("_aimKnifeShoulderOffset", _aimKnifeShoulderOffset);
    r.Field("_aimGranadeShoulderOffset", _aimGranadeShoulderOffset);

    r.Method("HandleCorrerChanged", &Cam::HandleCorrerChanged);
    r.Method("HandleMiraChanged", &Cam::HandleMiraChanged);
    r.Method("HandleMiraFChanged", &Cam::HandleMiraFChanged);
    r.Method("HandleRotacionaChanged", &Cam::HandleRotacionaChanged);
}

void Cam::Start() {
    GlobalPlayerInput::OnCorrerChanged.Add(this, &Cam::HandleCorrerChanged);
    GlobalPlayerInput::OnMiraChanged.Add(this, &Cam::HandleMiraChanged);
    GlobalPlayerInput::OnMiraFChanged.Add(this, &Cam::HandleMiraFChanged);
    GlobalPlayerInput::OnRotacionaChanged.Add(this, &Cam::HandleRotacionaChanged);
}

// The notifications are static and outlive this object, so a handler left subscribed would be
// called on a destroyed Cam.
void Cam::OnDestroy() {
    GlobalPlayerInput::OnCorrerChanged.Remove(this, &Cam::HandleCorrerChanged);
    GlobalPlayerInput::OnMiraChanged.Remove(this, &Cam::HandleMiraChanged);
    GlobalPlayerInput::OnMiraFChanged.Remove(this, &Cam::HandleMiraFChanged);
    GlobalPlayerInput::OnRotacionaChanged.Remove(this, &Cam::HandleRotacionaChanged);
}

void Cam::Update() {
    // Without the carried-data holder the sensitivity stays as the scene data set it.
    if (TempDataManager::instance) {
        _Sensitivity = TempDataManager::instance->_sensiGeral;
    } else if (!semHolderAvisado) {
        semHolderAvisado = true;
        Debug::LogWarning("Cam: sem TempDataManager na cena; sensibilidade da cena mantida.");
    }
    x = _xInput;
    y = _yInput;

    // Looser follow along the view while walking forward, tighter when backing off.
    if (PlayerController::verticalMove >= 0.1f || PlayerController::correr)
        cineCam->damping = {0.0f, 0.0f, 0.8f};
    else if (PlayerController::verticalMove <= -0.1f)
        cineCam->damping = {0.0f, 0.0f, 0.3f};

    for (int i = 0; i < Input::touchCount(); ++i) {
        const Touch t = Input::GetTouch(i);
        if (t.phase == TouchPhase::Began) ProcessTouch(t);
    }
}

void Cam::ProcessTouch(const Touch& touch) {
    // While the game stands still behind a screen (the case, the pause menu, a video) the fingers
    // are that screen's: dragging an item in the case must not swing the view behind it.
    if (Time::timeScale() == 0.0f) return;
    if (!PlayerController::mira && !PlayerController::miraF) {
        // Not aiming: only drags on the right half look around (the left half is the joystick's;
        // mirrored for left hands). The desktop mouse, free while the keys walk, looks from
        // anywhere it does not work a control.
        if (touch.phase != TouchPhase::Moved) return;
        const bool lookSide = ControlSettings::LeftHanded()
                                  ? touch.position.x < static_cast<float>(Screen::width() / 2)
                                  : touch.position.x > static_cast<float>(Screen::width() / 2);
        if (!lookSide && !(touch.mouse && !PointerOnControl(touch.fingerId))) return;
    }
    Look(touch.deltaPosition);
}

void Cam::Look(Vector2 delta) {
    if (ControlSettings::InvertLook()) delta.y = -delta.y;
    _xInput += delta.x * _Sensitivity;
    _yInput = Mathf::Clamp(_yInput - _Sensitivity * delta.y, _MinX, _MaxX);
}

void Cam::LateUpdate() {
    const float dt = Time::deltaTime();
    const bool mira = PlayerController::mira;
    const bool miraF = PlayerController::miraF;

    // What the previous late step chose reaches the camera now.
    cineCam->shoulderOffset = _camShoulderOffset;
    // Closes a share of the remaining gap: at dt 0.02 the share is 0.1, so going from 60 to 30
    // gives 57, then 54.3.
    cineCam->fieldOfView = Mathf::Lerp(cineCam->fieldOfView, fovTarget, 5.0f * dt);

    const float pitch = target->transform().eulerAngles().x;
    // A grenade aim takes the else branch, so the stick still turns the yaw; the block after it
    // then replaces the offset.
    if ((mira && !trocaArmas->granada) || miraF) {
        if (_yInput >= 50.0f) {
            // Looking steeply down: a wider, offset knife box so low stabs still land.
            colisorFaca->center = {0.24f, 0.0f, 0.0f};
            colisorFaca->size = {1.5f, 20.0f, 1.0f};
        } else {
            colisorFaca->center = {-0.15f, 0.0f, 0.0f};
            colisorFaca->size = {0.7f, 20.0f, 1.0f};
        }
        spine->transform().SetLocalRotation(Quaternion::Euler(pitch, 0.0f, 0.0f));
        fovTarget = mira ? 30.0f : 60.0f;
        _camShoulderOffset = miraF ? _aimKnifeShoulderOffset : _aimWeaponShoulderOffset;
        joystick->ResetToCentre();
    } else {
        _camShoulderOffset = _withoutAimShoulderOffset;
        fovTarget = 60.0f;
        const float F = Time::fixedDeltaTime();
        const float a = moveJoystick->Horizontal();
        // Full deflection with a sensitivity of 0.1 and a fixed step of 0.02 s adds 2.5 degrees
        // per frame.
        if (std::fabs(a) > 0.1f) _xInput += a * _Sensitivity * 0.5f / F;
        // A request made while aiming or cooling down stays in rotaciona and is carried out once
        // this test passes.
        if (rotaciona && delayQuickTurn) {
            anim->SetTrigger("QuickTurn");
            // A half turn when the fixed step is 0.02 s.
            _xInput += 3.6000001f / F;
            rotaciona = false;
            delayQuickTurn = false;
            StartRoutine(DelayQuickTurn());
        }
    }

    if (mira && trocaArmas->granada) {
        spine->transform().SetLocalRotation(Quaternion::Euler(0.0f, 0.0f, pitch));
        miraGN->transform().SetLocalRotation(Quaternion::Euler(pitch, 0.0f, 0.0f));
        fovTarget = 60.0f;
        _camShoulderOffset = _aimGranadeShoulderOffset;
    }

    transform().SetRotation(Quaternion::Euler(_yInput, _xInput, 0.0f).normalized());

    // Runs after the rotation is set, so these drags count from the next frame on.
    for (int i = 0; i < Input::touchCount(); ++i) ProcessTouch(Input::GetTouch(i));
}

Routine Cam::DelayQuickTurn() {
    co_await Seconds(0.6f);
    delayQuickTurn = true;
}

// jpc->mirando still holds the aim of the last Update, even if the controller has already cleared
// its flags for this press. The controller's handlers leave at most one of mira and miraF set, so
// one of the two tests passes whichever object is notified first.
void Cam::HandleCorrerChanged(bool) {
    resetaCam = false;
    resetaCamF = false;
    const bool mirando = jpc->mirando;
    if (!PlayerController::mira && !PlayerController::correr && mirando) _yInput = 0.0f;
    if (!PlayerController::miraF && !PlayerController::correr && mirando) _yInput = 0.0f;
}

// Acts only after a knife aim has set resetaCam, so repeated weapon presses, which are fire
// requests, keep the pitch.
void Cam::HandleMiraChanged(bool) {
    if (!resetaCam) return;
    resetaCam = false;
    resetaCamF = false;
    if (PlayerController::mira) _yInput = 0.0f;
}

// The first knife press arms both flags; later ones return early until a weapon aim or a run press
// clears them.
void Cam::HandleMiraFChanged(bool) {
    if (resetaCamF) return;
    resetaCam = true;
    resetaCamF = true;
    if (PlayerController::miraF) _yInput = 0.0f;
}

// The value is ignored, so a second press before the turn is taken cancels the request.
void Cam::HandleRotacionaChanged(bool) { rotaciona = !rotaciona; }

REGISTER_COMPONENT(Cam);

// Where the camera looked: a continued game faces the same way.
static const SaveGame::ClassWide saveXInput{"Cam._xInput", Cam::_xInput};
static const SaveGame::ClassWide saveYInput{"Cam._yInput", Cam::_yInput};
