/*
 * A 20-second clock, started at a random point for each instance, opens one short window per round
 * in which a living, chasing enemy plays a random clip.
 */
#include "enemies/ZombAudAleator.h"

#include "enemies/Aldroks.h"
#include "platform/Services.h"
#include "platform/World.h"

void ZombAudAleator::Reflect(Reflector& r) {
    r.Field("AudiosAldroks", AudiosAldroks);
    r.Field("TimerAudAleat", TimerAudAleat);
    r.Method("AudioAleatorio", &ZombAudAleator::AudioAleatorio);
}

void ZombAudAleator::Start() {
    TimerAudAleat = Random::Range(0.0f, 1.0f);
    sorteSom_.Seed(world().random().NextU64());
}

void ZombAudAleator::Update() {
    TimerAudAleat += Time::deltaTime() / 20.0f;
    if (TimerAudAleat >= 1.0f) TimerAudAleat = 0.0f;
    // The window runs from 9.6 to 10 s of the round and spans many frames, so AudioAleatorio is
    // called repeatedly and its isPlaying check keeps a clip from restarting.
    if (TimerAudAleat >= 0.48f && TimerAudAleat <= 0.5f) AudioAleatorio();
}

void ZombAudAleator::AudioAleatorio() {
    Aldroks* aldrok = GetComponentInParent<Aldroks>();
    auto* fonte = GetComponent<AudioSource>();
    if (!aldrok || !fonte || AudiosAldroks.empty()) return;
    if (aldrok->perseguirPlayer && aldrok->vidaAldrok > 0 && !fonte->isPlaying()) {
        fonte->clip = AudiosAldroks[static_cast<size_t>(sorteSom_.Range(0, static_cast<int>(AudiosAldroks.size())))];
        fonte->Play();
    }
}

REGISTER_COMPONENT(ZombAudAleator);
