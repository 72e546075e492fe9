/*
 * Damage enters through ReceberDano, which lowers the health and, for a crate or barrel at 0 or
 * below, runs the break once through: flag, drop, sound, model swap. NomeObjetoSpawn decides what
 * is dropped and SpawnObjeto places it. quebrado_ is the part of this state that is saved.
 */
#include "world/Quebraveis.h"

#include "platform/Physics.h"
#include "platform/Reflect.h"
#include "platform/Services.h"
#include "world/PedacosPorta.h"

void Quebraveis::Reflect(Reflector& r) {
    r.Field("_trans_Spawn", _trans_Spawn);
    r.Field("_obj_Destruir", _obj_Destruir);
    r.Field("_obj_Quebrado", _obj_Quebrado);
    r.Field("_obj_GranadaExplosiva", _obj_GranadaExplosiva);
    r.Field("_obj_GranadaIncendiaria", _obj_GranadaIncendiaria);
    r.Field("_obj_GranadaFlash", _obj_GranadaFlash);
    r.Field("_obj_BalaHandgun", _obj_BalaHandgun);
    r.Field("_obj_BalaShotgun", _obj_BalaShotgun);
    r.Field("_auds_AudioSource", _auds_AudioSource);
    r.Field("_audc_Quebrando", _audc_Quebrando);
    r.Field("_int_VidaMaxima", _int_VidaMaxima);
    r.Field("_int_VidaAtual", _int_VidaAtual);
    r.Field("_int_RandownSpawn", _int_RandownSpawn);
    r.Field("_bool_GranadaExplosiva", _bool_GranadaExplosiva);
    r.Field("_bool_GranadaIncendiaria", _bool_GranadaIncendiaria);
    r.Field("_bool_GranadaFlash", _bool_GranadaFlash);
    r.Field("_bool_BalasHandgun", _bool_BalasHandgun);
    r.Field("_bool_BalasShotgun", _bool_BalasShotgun);
    r.Field("_bool_Caixa", _bool_Caixa);
    r.Field("_bool_Barril", _bool_Barril);
    r.Method("ReceberDano", &Quebraveis::ReceberDano);
    r.Method("NomeObjetoSpawn", &Quebraveis::NomeObjetoSpawn);
    r.Method("TocarSomQuebrando", &Quebraveis::TocarSomQuebrando);
}

// Health starts from the maximum, so a value set in the scene for _int_VidaAtual has no effect on
// play.
void Quebraveis::Start() { _int_VidaAtual = _int_VidaMaxima; }

void Quebraveis::ReceberDano(int quantidadeDano) {
    // A piece of a breakable door is found by the same tag; the door counts its hits itself.
    if (auto* peca = GetComponent<PedacosPorta>()) peca->portaAtingida = true;
    // With a maximum of 3, hits of 1 leave 2, 1 and 0, and the third breaks it; a single hit of 5
    // leaves -2 and breaks it as well.
    _int_VidaAtual -= quantidadeDano;
    if (_int_VidaAtual > 0) return;
    // Only crates and barrels break; anything else just keeps losing health.
    if (!_bool_Caixa && !_bool_Barril) return;
    quebrado_ = true;
    NomeObjetoSpawn();
    TocarSomQuebrando();
    _obj_Quebrado->SetActive(true);
    // No later shot or strike may reach the broken remains.
    if (auto* box = GetComponent<BoxCollider>()) box->SetEnabled(false);
    // The drop point has been read by now, so it may sit beneath the intact model.
    Destroy(*_obj_Destruir);
}

void Quebraveis::NomeObjetoSpawn() {
    // The first flag set wins, in this order, so one object gives one fixed drop at most. These
    // returns also skip the draw and leave _int_RandownSpawn as it was.
    if (_bool_GranadaExplosiva) return SpawnObjeto(_obj_GranadaExplosiva);
    if (_bool_GranadaIncendiaria) return SpawnObjeto(_obj_GranadaIncendiaria);
    if (_bool_GranadaFlash) return SpawnObjeto(_obj_GranadaFlash);
    if (_bool_BalasHandgun) return SpawnObjeto(_obj_BalaHandgun);
    if (_bool_BalasShotgun) return SpawnObjeto(_obj_BalaShotgun);
    // The upper bound is exclusive: the draw gives 1 to 6, and only a 2 drops something.
    _int_RandownSpawn = Random::Range(1, 7);
    if (_int_RandownSpawn == 2) SpawnObjeto(_obj_BalaHandgun);
}

void Quebraveis::SpawnObjeto(const Template& nome) {
    // _trans_Spawn is read only when something is dropped, and must be set for that.
    Instantiate(nome, _trans_Spawn->position(), _trans_Spawn->rotation());
}

void Quebraveis::TocarSomQuebrando() {
    // The source is touched only when there is a clip, so a silent object needs neither.
    if (_audc_Quebrando) _auds_AudioSource->PlayOneShot(_audc_Quebrando);
}

REGISTER_COMPONENT(Quebraveis);

// A crate broken before the save stays broken: no second drop.
void Quebraveis::Persist(Reflector& r) { r.Field("quebrado", quebrado_); }
