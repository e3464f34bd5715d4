// The "--decode-voc" tool: a Creative Voice File to a 16-bit mono RIFF WAVE file.
#pragma once

// Converts `in_path` to `out_path`; returns the exit status (0 or 1).
int run_decode_voc_tool(const char* in_path, const char* out_path);
