/*
 * Both public calls end in Set, which carries one flag through the player, his meshes, the listed
 * objects and the two enemy lists. Animations are stopped by a speed of 0, while enemy scripts,
 * navigation agents and the player's mover are disabled. No earlier state is stored, so a resume
 * writes speed 1 and enabled even to an entry that was slower or switched off before the freeze.
 */
#include "world/AtivadorObj.h"

#include "enemies/AldrokMotoserra.h"
#include "enemies/Aldroks.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "player/PlayerController.h"

void AtivadorObj::Reflect(Reflector& r) {
    r.Field("_tolvo", _tolvo);
    r.Field("_skinTolvo", _skinTolvo);
    r.Field("_animatorsM", _animatorsM);
    r.Field("_animators", _animators);
    r.Field("objectsToManage", objectsToManage);
    r.Method("ActivateObjects", &AtivadorObj::ActivateObjects);
    r.Method("DeactivateObjects", &AtivadorObj::DeactivateObjects);
}

void AtivadorObj::ActivateObjects() { Set(true); }
void AtivadorObj::DeactivateObjects() { Set(false); }

// Unset or destroyed entries of every list are skipped: enemies die while the game runs.
void AtivadorObj::Set(bool running) {
    const float speed = running ? 1.0f : 0.0f;
    if (Animator* tolvo = _tolvo.get()) {
        tolvo->speed = speed;
        // The hold runs opposite to the flag: a freeze calls AtivaParaMovimento, a resume
        // DesativaParaMovimento.
        if (auto* pc = tolvo->GetComponent<PlayerController>()) {
            if (running)
                pc->DesativaParaMovimento();
            else
                pc->AtivaParaMovimento();
        }
        if (auto* mover = tolvo->GetComponent<CharacterController>()) mover->SetEnabled(running);
    }
    for (auto& skin : _skinTolvo)
        if (auto* s = skin.get()) s->SetEnabled(running);
    for (auto& o : objectsToManage)
        if (auto* obj = o.get()) obj->SetActive(running);
    for (auto& a : _animators) {
        Animator* anim = a.get();
        if (!anim) continue;
        anim->speed = speed;
        if (auto* b = anim->GetComponent<Aldroks>()) b->SetEnabled(running);
        if (auto* agent = anim->GetComponent<NavMeshAgent>()) agent->SetEnabled(running);
    }
    // The lists are not interchangeable: an enemy listed under the wrong kind has its animation
    // stopped but its script left running.
    for (auto& a : _animatorsM) {
        Animator* anim = a.get();
        if (!anim) continue;
        anim->speed = speed;
        if (auto* b = anim->GetComponent<AldrokMotoserra>()) b->SetEnabled(running);
        if (auto* agent = anim->GetComponent<NavMeshAgent>()) agent->SetEnabled(running);
    }
}

REGISTER_COMPONENT(AtivadorObj);
