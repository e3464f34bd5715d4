// Tracker modules (MOD, S3M, XM, IT and every other kind libopenmpt reads) as streams that
// play from the start and repeat without end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "sound/stream.h"

// A stream of the module held in `data` (copied; the caller keeps its buffer). None when
// libopenmpt does not recognise it as a module; *why (when given) then gets the reason.
std::unique_ptr<SoundStream> module_open(const uint8_t* data, size_t size,
                                         std::string* why = nullptr);
