#include "enemies/Aldroks.h"

void Aldroks::Reflect(Reflector& r) {
    r.Field("vidaAldrok", vidaAldrok);
    r.Field("inimigoDistancia", inimigoDistancia);
    r.Field("perseguirPlayer", perseguirPlayer);
    r.Field("ativaDano", ativaDano);
    r.Field("ativaChute", ativaChute);
    r.Field("ativaDanoCaido", ativaDanoCaido);
    r.Field("caido", caido);
    r.Method("DanoDoze", &Aldroks::DanoDoze);
}

int Aldroks::DanoDozePorDistancia(float distancia) {
    if (distancia > 5.0f) return 1;
    if (distancia > 2.0f) return 20;
    if (distancia > 1.0f) return 50;
    return 100;
}

void Aldroks::DanoDoze() { vidaAldrok -= DanoDozePorDistancia(inimigoDistancia); }

REGISTER_COMPONENT(Aldroks);
