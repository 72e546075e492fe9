#pragma once
// An ammunition spawn point: places a box of one of two kinds, fixed or by chance, at the start.
#include "platform/Behaviour.h"

class SpawnCaixaBalas final : public Behaviour {
public:
    Template caixaBalasPrefab;
    Template caixaBalasPrefab2;
    int randownSpawn = 0;  // the last draw
    bool spawn1 = false;
    bool spawn2 = false;

    void Reflect(Reflector& r) override;
    void Start() override;
};
