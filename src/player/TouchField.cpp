/*
 * Registers the touch area; its press tracking is inline in the header.
 */
#include "player/TouchField.h"

REGISTER_COMPONENT(TouchField);
