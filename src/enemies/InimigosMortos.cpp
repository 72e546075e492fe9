/*
 * Turns the number of dead enemies into scene progress, opening one stage each at 5, 10 and 15.
 * The count grows through InimigoMorto or by direct writes from the enemies, and Update polls it
 * every frame. A latch per stage, kept by Persist, stops it from opening twice.
 */
#include "enemies/InimigosMortos.h"

#include <string>

void InimigosMortos::Reflect(Reflector& r) {
    r.Field("ativaSpawn", ativaSpawn);
    r.Field("ativaSpawn2", ativaSpawn2);
    r.Field("ativaCenaSpawn", ativaCenaSpawn);
    r.Field("ativaCenaSino", ativaCenaSino);
    r.Field("somCombateOBJ", somCombateOBJ);
    r.Field("inimigosMortos", inimigosMortos);
    r.Field("numeroInimigos", numeroInimigos);
    r.Field("aldroksRestantes", aldroksRestantes);
    r.Method("InimigoMorto", &InimigosMortos::InimigoMorto);
}

void InimigosMortos::Start() { SaveGame::Checkpoint("chegada à aldeia"); }

// The stages already opened stay opened in a continued game (no wave or scene twice).
void InimigosMortos::Persist(Reflector& r) {
    r.Field("cenaSpawnAtivada", cenaSpawnAtivada);
    r.Field("spawn2Ativado", spawn2Ativado);
    r.Field("cenaSinoAtivada", cenaSinoAtivada);
}

void InimigosMortos::Update() {
    inimigosMortos->text = "IniM: " + std::to_string(numeroInimigos);
    if (numeroInimigos < 5) return;
    if (!cenaSpawnAtivada) {
        // Set before the checkpoint, so that the latch is already true when the save is requested.
        cenaSpawnAtivada = true;
        if (ativaCenaSpawn) ativaCenaSpawn->SetActive(true);
        ativaSpawn->SetActive(true);
        SaveGame::Checkpoint("primeira onda");
        // At most one stage opens per frame. If the count jumps from 4 to 15, the stages still
        // open in order over three frames.
        return;
    }
    if (numeroInimigos < 10) return;
    if (!spawn2Ativado) {
        spawn2Ativado = true;
        ativaSpawn2->SetActive(true);
        SaveGame::Checkpoint("segunda onda");
        return;
    }
    if (numeroInimigos < 15 || cenaSinoAtivada) return;
    cenaSinoAtivada = true;
    somCombateOBJ->SetActive(false);
    if (ativaCenaSino) ativaCenaSino->SetActive(true);
    // Enemies already removed read as unset and are passed over.
    for (auto& a : aldroksRestantes)
        if (SceneObject* o = a.get()) Destroy(*o);
}

void InimigosMortos::InimigoMorto(int quantidade) { numeroInimigos += quantidade; }

REGISTER_COMPONENT(InimigosMortos);
