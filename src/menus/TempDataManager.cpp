#include "menus/TempDataManager.h"

#include "platform/World.h"

void TempDataManager::Reflect(Reflector& r) {
    r.Field("_nextSceneName", _nextSceneName);
    r.Field("_sensiGeral", _sensiGeral);
    r.Field("_outfits", _outfits);
    r.Field("_balasNoPente", _balasNoPente);
    r.Field("_balaReserva", _balaReserva);
    r.Field("_ervaVerde", _ervaVerde);
    r.Field("_granada", _granada);
}

void TempDataManager::Awake() {
    if (!instance) {
        instance = this;
        world().KeepAcrossLoads(gameObject());
    } else if (instance.get() != this) {
        // A holder placed in a later scene gives way to the first one.
        world().Destroy(gameObject());
    }
}

REGISTER_COMPONENT(TempDataManager);
