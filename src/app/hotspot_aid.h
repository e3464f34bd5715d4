// The gamepad's hotspot aid: moving the pointer from hotspot to hotspot of the current shot.
#pragma once

#include <cstdint>

// Moves (x, y) to a point of the next (`step` 1) or previous (`step` -1) hotspot of the current
// shot, in the shot's order, counting from the hotspot under (x, y) (from before the first
// when there is none). The point is the one nearest the hotspot's box centre that button A
// would really take; hotspots with no such point on the screen are passed over. False (x and y
// untouched) when the shot has no such hotspot.
bool hotspot_aid_move(int step, int32_t* x, int32_t* y);
