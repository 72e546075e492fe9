/*
 * Answers the knife's trigger contacts by the other collider's tag, with a sound for one tag and
 * damage for another.
 */
#include "combat/DanoFaca.h"

#include "platform/Physics.h"
#include "player/GlobalPlayerInput.h"
#include "world/Quebraveis.h"

void DanoFaca::Reflect(Reflector& r) {
    r.Field("audioSource", audioSource);
    r.Field("miraF", miraF);
    r.Field("ataqueF", ataqueF);
}

void DanoFaca::Start() {
    GlobalPlayerInput::OnMiraFChanged.Add(this, &DanoFaca::HandleMiraFChanged);
    GlobalPlayerInput::OnMiraFChanged.Add(this, &DanoFaca::HandleAtaqueFChanged);
}

// The event is static and can outlive this component, so each pair added in Start must be removed
// here with the same event and method.
void DanoFaca::OnDestroy() {
    GlobalPlayerInput::OnMiraFChanged.Remove(this, &DanoFaca::HandleMiraFChanged);
    GlobalPlayerInput::OnMiraFChanged.Remove(this, &DanoFaca::HandleAtaqueFChanged);
}

void DanoFaca::HandleMiraFChanged(bool) { miraF = !miraF; }

void DanoFaca::HandleAtaqueFChanged(bool) { ataqueF = !ataqueF; }

void DanoFaca::OnTriggerEnter(Collider& other) {
    if (miraF && ataqueF && other.CompareTag("DanoFaca")) audioSource->Play();
    // Breakables take the knife whether or not an attack is under way.
    if (other.CompareTag("Quebraveis"))
        if (auto* q = other.gameObject().GetComponent<Quebraveis>()) q->ReceberDano(kDanoQuebraveis);
}

REGISTER_COMPONENT(DanoFaca);
