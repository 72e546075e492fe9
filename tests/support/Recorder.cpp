/*
 * Keeps the one list all Recorders append to, across worlds.
 */
#include "support/Recorder.h"

std::vector<std::string>& Recorder::Calls() {
    static std::vector<std::string> calls;
    return calls;
}

REGISTER_COMPONENT(Recorder);
