#pragma once
// One piece of a breakable door (its main part included): breaks on its second hit.
#include "platform/Audio.h"
#include "platform/Behaviour.h"

class PedacosPorta final : public Behaviour {
public:
    bool portaAtingida = false;           // raised from outside on a hit, consumed each frame
    bool PartePrincipal = false;          // this is the door's main part
    Ref<SceneObject> AnimacaoPortaCrash;  // hidden until the door breaks
    Ref<AudioSource> AudioDano;           // a piece's breaking sound

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;

private:
    friend struct DoorTestAccess;
    bool destruirPorta = false;
    int quatidadeTiro = 0;
};
