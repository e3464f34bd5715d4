// The headless run: plays in simulated time for --run-ms and writes one screenshot.
#pragma once

#include <memory>

#include "app/options.h"
#include "picture/compose.h"

// Ticks the engine every 5 simulated milliseconds up to `run_ms` (autoplay every 1500 ms),
// writes the composed frame to the screenshot file and shuts down. Returns 0, or 1 when the
// screenshot could not be written.
int run_headless(const Options& options, std::unique_ptr<FrameBuffer>& frame);
