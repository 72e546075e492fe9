#pragma once
// The kick, fall and recover steps the village enemies and the chainsaw enemy share, and the
// contact flags their volumes raise. Each class keeps its operations under the names the scene
// data and clip events call, as one-line forwards to these.
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/Physics.h"
#include "platform/Routine.h"

template <class Enemy>
class KickAndFall : public Behaviour {
protected:
    // A kick landed: the stagger ends, it costs 35 health, the scream and the thud sound.
    void TakeKick(AudioSource& screamSource, AudioSource& thudSource) {
        Enemy& e = self();
        e.animator->SetBool("GN3", false);
        e.ativaChute = false;
        e.colisorChute = false;
        e.vidaAldrok -= 35;
        screamSource.PlayOneShot(e.somGritoChute);
        thudSource.PlayOneShot(e.somDanoHitChute);
    }
    // Kickable from now until `seconds` after the end of this frame.
    void OpenKickWindow(float seconds) {
        self().ativaChute = true;
        StartRoutine(CloseKickWindow(seconds));
    }
    // Down: hits on the fallen body count from 1.2 s on, and it gets up after 6 s.
    void Fall() {
        Enemy& e = self();
        e.caido = true;
        e.animator->SetBool("Caido", true);
        Invoke(&Enemy::AtivaDanoCaido, 1.2f);
        Invoke(&Enemy::DesativaCaido, 6.0f);
    }
    void GetUp() {
        Enemy& e = self();
        e.caido = false;
        e.danoCorpo = false;
        e.ativaDanoCaido = false;
        e.animator->SetBool("Caido", false);
    }
    // Up again half a second after a shot on the fallen body.
    void GetUpSoon() { Invoke(&Enemy::DesativaCaido, 0.5f); }

    // The player's kick area and kick, a grenade's volume or the sound-behind volume touching.
    void NoteContactEnter(const Collider& other) {
        Enemy& e = self();
        const SceneObject& o = other.gameObject();
        if (o.CompareTag("AreaChute"))
            e.colisorAreaChute = true;
        else if (o.CompareTag("Chute"))
            e.colisorChute = true;
        else if (o.CompareTag("Granada1"))
            e.colisorGN1 = true;
        else if (o.CompareTag("Granada2"))
            e.colisorGN2 = true;
        else if (o.CompareTag("Granada3"))
            e.colisorGN3 = true;
        else if (o.CompareTag("SomAtras"))
            e.colisorSomAtras = true;
    }
    void NoteContactExit(const Collider& other) {
        Enemy& e = self();
        const SceneObject& o = other.gameObject();
        if (o.CompareTag("AreaChute"))
            e.colisorAreaChute = false;
        else if (o.CompareTag("SomAtras"))
            e.colisorSomAtras = false;
    }

private:
    Enemy& self() { return static_cast<Enemy&>(*this); }
    Routine CloseKickWindow(float seconds) {
        co_await EndOfFrame();
        co_await Seconds(seconds);
        self().ativaChute = false;
    }
};
