#include "enemies/AldrokMotoserra.h"

#include "enemies/Aldroks.h"

void AldrokMotoserra::Reflect(Reflector& r) {
    r.Field("vidaAldrok", vidaAldrok);
    r.Field("inimigoDistancia", inimigoDistancia);
    r.Field("perseguirPlayer", perseguirPlayer);
    r.Field("ativaDano", ativaDano);
    r.Field("ativaChute", ativaChute);
    r.Field("ativaDanoCaido", ativaDanoCaido);
    r.Field("caido", caido);
    r.Method("DanoDoze", &AldrokMotoserra::DanoDoze);
}

void AldrokMotoserra::DanoDoze() { vidaAldrok -= Aldroks::DanoDozePorDistancia(inimigoDistancia); }

REGISTER_COMPONENT(AldrokMotoserra);
