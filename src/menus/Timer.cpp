/*
 * Schedules the removal once, so later changes to delay have no effect.
 */
#include "menus/Timer.h"

REGISTER_COMPONENT(Timer);

void Timer::Reflect(Reflector& r) { r.Field("delay", delay); }

void Timer::Start() { Destroy(gameObject(), delay); }
