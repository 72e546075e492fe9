#pragma once
// The kill counter: shows the count and opens the reinforcement waves at 5 and 10 kills and
// the closing scene at 15, one stage per frame, each once.
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Reflect.h"
#include "platform/SaveGame.h"
#include "platform/UI.h"

class InimigosMortos final : public Behaviour, public Persistent {
public:
    Ref<SceneObject> ativaSpawn;                     // first wave
    Ref<SceneObject> ativaSpawn2;                    // second wave
    Ref<SceneObject> ativaCenaSpawn;                 // scripted scene with the first wave; may be absent
    Ref<SceneObject> ativaCenaSino;                  // the closing scene; may be absent
    Ref<SceneObject> somCombateOBJ;                  // the combat music, off at the end
    Ref<Text> inimigosMortos;                        // on-screen count
    int numeroInimigos = 0;                          // enemies killed
    std::vector<Ref<SceneObject>> aldroksRestantes;  // still standing, removed at the end

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;
    void Persist(Reflector& r) override;

    // Adds `quantidade` kills (for scene data).
    void InimigoMorto(int quantidade);

private:
    bool cenaSpawnAtivada = false;
    bool spawn2Ativado = false;
    bool cenaSinoAtivada = false;
};
