/*
 * Registers the counter that PedacosPorta pieces raise and the main part reads.
 */
#include "world/Pedacos_quebrados.h"

void Pedacos_quebrados::Reflect(Reflector& r) { r.Field("pedacosQuebrad", pedacosQuebrad); }

REGISTER_COMPONENT(Pedacos_quebrados);
