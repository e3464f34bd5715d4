// Taking the engine's position and going back to one.
#include "base/runtime.h"
#include "engine/engine.h"

EnginePosition engine_position() {
    EnginePosition p;
    if (engine.current_shot) p.shot = engine.current_shot->name;
    for (int32_t i = 0; i < engine.return_depth; ++i)
        p.return_stack.emplace_back(engine.return_stack[i]);
    p.choice_seed = engine.choice_seed;
    return p;
}

int engine_restore(const EnginePosition& position) {
    char name[SHOT_NAME_SIZE];
    text_copy(name, position.shot);
    if (engine_go_to_shot(name) != 0) return -1;
    // The switch itself chooses nothing, so neither the stack nor the generator matters to it.
    size_t depth = position.return_stack.size();
    if (depth > ENGINE_RETURN_STACK_SIZE) depth = ENGINE_RETURN_STACK_SIZE;
    for (size_t i = 0; i < depth; ++i)
        text_copy(engine.return_stack[i], position.return_stack[i]);
    engine.return_depth = static_cast<int32_t>(depth);
    engine.choice_seed = position.choice_seed;
    return 0;
}
