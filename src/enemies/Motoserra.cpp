#include "enemies/Motoserra.h"

void Motoserra::Reflect(Reflector& r) { (void)r; }

REGISTER_COMPONENT(Motoserra);
