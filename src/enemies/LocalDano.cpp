#include "enemies/LocalDano.h"

void LocalDano::Reflect(Reflector& r) {
    r.Field("animator", animator);
    r.Field("audioSource", audioSource);
    r.Field("nomeAnimação", nomeAnimação);
    r.Field("perdaVidaTiro", perdaVidaTiro);
    r.Field("randownNumber", randownNumber);
    r.Field("contadorFerido", contadorFerido);
    r.Field("tempoFerido", tempoFerido);
    r.Field("contadorFeridBool", contadorFeridBool);
    r.Field("atingindoTiro", atingindoTiro);
    r.Field("ativaDanoFaca", ativaDanoFaca);
    r.Field("aldrokMotoserra", aldrokMotoserra);
}

REGISTER_COMPONENT(LocalDano);
