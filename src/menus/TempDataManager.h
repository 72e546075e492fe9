#pragma once
// The carried-data holder: the one behaviour that outlives scene loads, holding what the next
// scene needs (target scene, settings, the carried firearm's counts).
#include <string>

#include "platform/Behaviour.h"

class TempDataManager final : public Behaviour {
public:
    // The single live holder; the first one created keeps the job for the whole run.
    static inline Ref<TempDataManager> instance{ClassWideLink{"TempDataManager::instance"}};

    std::string _nextSceneName;
    float _sensiGeral = 0.0f;
    int _outfits = 0;
    int _balasNoPente = 0;
    int _balaReserva = 0;
    int _ervaVerde = 0;
    int _granada = 0;

    void Reflect(Reflector& r) override;
    void Awake() override;
};
