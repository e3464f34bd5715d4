/*
 * Holds the single engine state; a reset clears it but keeps trace_shots and no_fade.
 */
#include "engine/engine.h"

#include <utility>

constinit EngineState engine;

void engine_reset() {
    bool trace_shots = engine.trace_shots;
    bool no_fade = engine.no_fade;
    engine = EngineState{};
    engine.trace_shots = trace_shots;
    engine.no_fade = no_fade;
}
