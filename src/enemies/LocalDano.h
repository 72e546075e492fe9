#pragma once
// A hit zone on one body-part collider of an enemy: handgun and knife hits marked on it turn
// into damage, a hurt reaction and a short stagger on the zone's next frame.
#include <string>

#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Behaviour.h"

class LocalDano final : public Behaviour {
public:
    Ref<Animator> animator;
    Ref<AudioSource> audioSource;
    std::string nomeAnimação;  // bool parameter of this zone's hurt reaction
    int perdaVidaTiro = 0;
    int randownNumber = 0;
    float contadorFerido = 0.0f;
    float tempoFerido = 0.0f;
    bool contadorFeridBool = false;
    bool atingindoTiro = false;  // set by a handgun shot; consumed on the zone's next frame
    bool ativaDanoFaca = false;
    bool aldrokMotoserra = false;

    void Reflect(Reflector& r) override;

private:
    float contadorAtigindoTiro = 0.0f;
    bool atingindoFaca = false;
    bool miraF = false;
    bool ataqueF = false;
};
