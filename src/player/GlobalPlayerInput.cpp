/*
 * Registers the hub and exposes its button operations by name. The strings must match the names
 * used in scene data, odd spellings such as M_AtqueF included.
 */
#include "player/GlobalPlayerInput.h"

REGISTER_COMPONENT(GlobalPlayerInput);

void GlobalPlayerInput::Reflect(Reflector& r) {
    r.Method("M_Mira", &GlobalPlayerInput::M_Mira);
    r.Method("M_MiraF", &GlobalPlayerInput::M_MiraF);
    r.Method("M_Ataque", &GlobalPlayerInput::M_Ataque);
    r.Method("M_AtqueF", &GlobalPlayerInput::M_AtqueF);
    r.Method("M_Recarga", &GlobalPlayerInput::M_Recarga);
    r.Method("M_Correr", &GlobalPlayerInput::M_Correr);
    r.Method("M_Interagir", &GlobalPlayerInput::M_Interagir);
    r.Method("M_Chute", &GlobalPlayerInput::M_Chute);
    r.Method("M_Rotaciona", &GlobalPlayerInput::M_Rotaciona);
}
