#pragma once
// The scripted arrival of the chainsaw enemy: both actors are put on their marks, the scene's
// sound starts, a window jump opens up, and about 22.5 s later the door animation plays.
#include "platform/Behaviour.h"
#include "platform/SaveGame.h"

class AtivarCenaMotoss final : public Behaviour, public Persistent {
public:
    Ref<SceneObject> aldrokMotoss;
    Ref<SceneObject> PontoLocalAldrokMot;
    Ref<SceneObject> PortaCena;
    Ref<SceneObject> PortaPrincip;   // not used by the scene itself
    Ref<SceneObject> PortaPrincip2;  // replaced by PortaCena
    Ref<SceneObject> tolvoObj;
    Ref<SceneObject> PontoTolvo;
    Quaternion RotacTolvo;  // only x, y, z are used (see Update)
    Ref<SceneObject> PularJanela;
    float contadorTempoTotal = 0.0f;
    Ref<SceneObject> animacPorta;

    void Reflect(Reflector& r) override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void Persist(Reflector& r) override;
    // The player has come and the arrival is under way (or over).
    [[nodiscard]] bool started() const { return entrouColisor; }

private:
    friend struct WorldTestAccess;
    bool entrouColisor = false;
    float contador = 0.0f;
    bool trava = false;
};
