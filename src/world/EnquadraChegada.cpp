#include "world/EnquadraChegada.h"

#include "platform/Reflect.h"
#include "platform/Services.h"
#include "player/PlayerController.h"
#include "world/AtivarCenaMotoss.h"

REGISTER_COMPONENT(EnquadraChegada);

void EnquadraChegada::Reflect(Reflector& r) {
    r.Field("chegada", chegada);
    r.Field("alvo", alvo);
    r.Field("camera", camera);
    r.Field("camJogo", camJogo);
    r.Field("hud", hud);
    r.Field("olhar", olhar);
    r.Field("joystick", joystick);
    r.Field("duracao", duracao);
    r.Field("deslocamento", deslocamento);
    r.Field("alturaAlvo", alturaAlvo);
}

// Continued from a save taken during the arrival: it was already seen.
void EnquadraChegada::Start() { seen_ = seen_ || (chegada && chegada->started()); }

// The save keeps what the framing holds (the HUD hidden, the player's camera off), so a continued
// game must know it was framing to give them back.
void EnquadraChegada::Persist(Reflector& r) {
    r.Field("seen", seen_);
    r.Field("framing", framing_);
    r.Field("heldMovement", heldMovement_);
}

void EnquadraChegada::Update() {
    // A framing brought in by a save is not played again: the player takes over where it was.
    if (framing_ && !framedHere_) {
        End();
        return;
    }
    if (!framing_) {
        if (!seen_ && chegada && chegada->started()) Begin();
        return;
    }
    elapsed_ += Time::deltaTime();
    if (elapsed_ >= duracao) End();
}

// After his animation has moved him this frame, so the picture has him where he is.
void EnquadraChegada::LateUpdate() {
    if (framing_) Pose();
}

void EnquadraChegada::OnDisable() {
    if (framing_) End();
}

void EnquadraChegada::Begin() {
    seen_ = true;
    framing_ = true;
    framedHere_ = true;
    elapsed_ = 0.0f;
    heldMovement_ = PlayerController::paraMovimento;
    PlayerController::paraMovimento = true;
    if (joystick) joystick->ResetToCentre();
    if (hud) hud->SetActive(false);
    if (olhar) olhar->SetEnabled(false);
    if (camera) camera->SetActive(true);
    if (camJogo) camJogo->SetEnabled(false);
    Pose();
}

void EnquadraChegada::End() {
    framing_ = false;
    // On a scene change the others may already be gone.
    if (Camera* c = camJogo.get()) c->SetEnabled(true);
    if (SceneObject* c = camera.get()) c->SetActive(false);
    if (Behaviour* b = olhar.get()) b->SetEnabled(true);
    if (SceneObject* h = hud.get()) h->SetActive(true);
    PlayerController::paraMovimento = heldMovement_;
}

void EnquadraChegada::Pose() {
    if (!alvo || !camera) return;
    const Transform& a = alvo->transform();
    const Vector3 look = a.position() + Vector3::up() * alturaAlvo;
    const Vector3 at = a.position() + a.rotation() * deslocamento;
    camera->transform().SetPosition(at);
    camera->transform().SetRotation(Quaternion::LookRotation(look - at));
}
