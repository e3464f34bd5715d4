// The interactive run: an SDL window, the frame loop and the mapping of keys and mouse.
#pragma once

#include <memory>

#include "app/options.h"
#include "picture/compose.h"

// Plays in a window until the game or the user quits. Returns 0, or 1 when the window,
// renderer or texture cannot be created ("SDL: %s").
int run_window(const Options& options, std::unique_ptr<FrameBuffer>& frame);
