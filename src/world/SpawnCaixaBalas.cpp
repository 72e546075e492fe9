/*
 * Start makes one choice and places at most one box, with this object's own position and rotation.
 * spawn1 takes precedence over spawn2, and the draw happens only when both are off.
 */
#include "world/SpawnCaixaBalas.h"

#include "platform/Services.h"

void SpawnCaixaBalas::Reflect(Reflector& r) {
    r.Field("caixaBalasPrefab", caixaBalasPrefab);
    r.Field("caixaBalasPrefab2", caixaBalasPrefab2);
    r.Field("randownSpawn", randownSpawn);
    r.Field("spawn1", spawn1);
    r.Field("spawn2", spawn2);
}

void SpawnCaixaBalas::Start() {
    const Vector3 p = transform().position();
    const Quaternion q = transform().rotation();
    if (spawn1) {
        Instantiate(caixaBalasPrefab, p, q);
    } else if (spawn2) {
        Instantiate(caixaBalasPrefab2, p, q);
    } else {
        // 1 in 6 of each kind, nothing 4 times in 6.
        randownSpawn = Random::Range(1, 7);
        // A 5 gives the second kind, a 2 the first; 1, 3, 4 and 6 give nothing.
        if (randownSpawn == 5)
            Instantiate(caixaBalasPrefab2, p, q);
        else if (randownSpawn == 2)
            Instantiate(caixaBalasPrefab, p, q);
    }
}

REGISTER_COMPONENT(SpawnCaixaBalas);
