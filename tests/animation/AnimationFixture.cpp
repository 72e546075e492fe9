/*
 * Registers the event recorder so that scene data can create it.
 */
#include "AnimationFixture.h"

REGISTER_COMPONENT(EventNotes);
