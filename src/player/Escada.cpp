/*
 * Moves the character up a ladder while the climb button is held inside a ladder zone. The trigger
 * callbacks keep the zone flags, Button stores the held state, and Update combines them.
 */
#include "player/Escada.h"

#include "platform/Physics.h"
#include "platform/Services.h"

Escada::Escada() = default;
Escada::~Escada() = default;

void Escada::Reflect(Reflector& r) {
    r.Field("chc", chc);
    r.Field("velocidade", velocidade);
    r.Field("button", button);
    r.Field("btnObj", btnObj);
    r.Method("Button", &Escada::Button);
}

void Escada::Update() {
    // E is the desktop stand-in for stepping off at the top.
    if (Input::GetKeyDown(Key::E)) {
        if (!estáNaEscada) return;
        // Away from the top, E falls through and climbing goes on as usual.
        if (chegouNoTopo) {
            estáNaEscada = false;
            chegouNoTopo = false;
            return;
        }
    } else if (!estáNaEscada) {
        return;
    }
    if (!button) return;
    // Up and along world X alike; the ladders are placed for it.
    const float step = velocidade * Time::deltaTime();
    // Speed 10 at dt 0.02 moves 0.2 up and 0.2 along X.
    chc->Move(Vector3(step, step, 0.0f));
}

void Escada::OnTriggerEnter(Collider& other) {
    if (other.CompareTag("Interagiveis")) {
        btnObj->SetActive(true);
        estáNaEscada = true;
    }
}

void Escada::OnTriggerStay(Collider& other) {
    if (other.CompareTag("TopoEscada")) chegouNoTopo = true;
}

void Escada::OnTriggerExit(Collider& other) {
    if (other.CompareTag("Interagiveis")) {
        btnObj->SetActive(false);
        estáNaEscada = false;
        // Leaving the top trigger alone does not lower this flag.
        chegouNoTopo = false;
    }
}

void Escada::Button(bool btn) { button = btn; }

REGISTER_COMPONENT(Escada);
