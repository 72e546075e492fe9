#pragma once
// A crate or barrel that breaks under shots and the knife, showing its broken model and
// maybe dropping an item.
#include "platform/Audio.h"
#include "platform/Behaviour.h"

class Quebraveis final : public Behaviour {
public:
    void Reflect(Reflector& r) override;
    void Start() override;

    // Damage from a shot or the knife (both pass 5); at 0 or below a crate or barrel breaks.
    void ReceberDano(int quantidadeDano);
    void NomeObjetoSpawn();
    // Clones `nome` at the drop point.
    void SpawnObjeto(const Template& nome);
    void TocarSomQuebrando();

    [[nodiscard]] int vidaAtual() const { return _int_VidaAtual; }
    [[nodiscard]] bool quebrado() const { return quebrado_; }

private:
    Ref<Transform> _trans_Spawn;
    Ref<SceneObject> _obj_Destruir;
    Ref<SceneObject> _obj_Quebrado;
    Template _obj_GranadaExplosiva;
    Template _obj_GranadaIncendiaria;
    Template _obj_GranadaFlash;
    Template _obj_BalaHandgun;
    Template _obj_BalaShotgun;
    Ref<AudioSource> _auds_AudioSource;
    AudioClip _audc_Quebrando;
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
    bool quebrado_ = false;
};
