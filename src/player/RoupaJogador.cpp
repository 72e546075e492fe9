#include "player/RoupaJogador.h"

#include "menus/TempDataManager.h"
#include "platform/Reflect.h"
#include "platform/Rig.h"

REGISTER_COMPONENT(RoupaJogador);

void RoupaJogador::Reflect(Reflector& r) {}

void RoupaJogador::Start() { Vestir(); }

void RoupaJogador::Update() {
    if (TempDataManager::instance && TempDataManager::instance->_outfits != vestida_) Vestir();
}

void RoupaJogador::Vestir() {
    Rig* rig = GetComponent<Rig>();
    if (!rig) return;
    // Without the holder (a scene started on its own) the figure keeps the outfit it has.
    int outfit = TempDataManager::instance ? TempDataManager::instance->_outfits : rig->outfit;
    if (outfit < 0 || outfit > 4) outfit = 0;  // five outfits
    rig->SetOutfit(outfit);
    vestida_ = TempDataManager::instance ? TempDataManager::instance->_outfits : outfit;
}
