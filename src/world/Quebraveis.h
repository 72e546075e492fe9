#pragma once
// A crate or barrel: breaks under shots and knife strikes and may drop an item.
#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/SaveGame.h"

class Quebraveis final : public Behaviour, public Persistent {
public:
    // ---- scene data (private to the design; public so scenes and tests can set them)
    Ref<Transform> _trans_Spawn;     // where a drop is placed
    Ref<SceneObject> _obj_Destruir;  // the intact model
    Ref<SceneObject> _obj_Quebrado;  // the broken model, shown on breaking
    Template _obj_GranadaExplosiva;
    Template _obj_GranadaIncendiaria;
    Template _obj_GranadaFlash;
    Template _obj_BalaHandgun;
    Template _obj_BalaShotgun;
    Ref<AudioSource> _auds_AudioSource;
    AudioClip _audc_Quebrando;  // may be unset
    int _int_VidaMaxima = 1;
    int _int_VidaAtual = 0;
    int _int_RandownSpawn = 0;
    bool _bool_GranadaExplosiva = false;
    bool _bool_GranadaIncendiaria = false;
    bool _bool_GranadaFlash = false;
    bool _bool_BalasHandgun = false;
    bool _bool_BalasShotgun = false;
    bool _bool_Caixa = false;
    bool _bool_Barril = false;

    void Reflect(Reflector& r) override;
    void Start() override;
    void Persist(Reflector& r) override;

    // Takes damage from a shot or a knife strike; at 0 or below a crate or barrel breaks.
    void ReceberDano(int quantidadeDano);
    // Chooses and places the drop: a fixed one when flagged, else handgun ammunition 1 time in 6.
    void NomeObjetoSpawn();
    // Clones `nome` at the drop point.
    void SpawnObjeto(const Template& nome);
    void TocarSomQuebrando();

    [[nodiscard]] int vidaAtual() const { return _int_VidaAtual; }
    [[nodiscard]] bool quebrado() const { return quebrado_; }

private:
    bool quebrado_ = false;
};
