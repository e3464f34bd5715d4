// Writers for both shot-file variants: IFF "DTV3" files chunk by chunk or from a whole-shot
// draft, and "VER2SHOT" files from header fields and records. Numbers are written as given
// (cut to the field width), so any value, valid or not, can be put in a file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "author/bytes.h"

// ---- Shared framing: tag, 32-bit big-endian size, data, never a pad byte.

Bytes shot_chunk(std::string_view tag, const Bytes& data);
// A chunk whose size field says `declared_size` whatever the data's length.
Bytes shot_chunk_declared(std::string_view tag, const Bytes& data, uint32_t declared_size);
// "EOF " with size 0.
Bytes shot_eof();

// ---- DTV3 drafts.

struct DraftGraphics {
    std::string picture;
    std::array<std::string, 3> overlays;
    int fade = 0;
    int anim_loops = 0;
    int anim_last_frame = -1;  // written as 0xFFFF
    int anim_fps = 0;
};

struct DraftAudio {
    std::string name;
    int kind = 2;  // 1 stop, 2/3 sound effect, 4 music, 5 music file
    int repeat = 1;
};

struct DraftCd {
    int track = 1;
    int mode = 1;  // 0 stop, 1/2 whole track, 3 range
    int start_minute = 0;
    int start_second = 0;
    int start_frame = 0;
    int end_minute = 0;
    int end_second = 0;
    int end_frame = 0;
};

struct DraftPoint {
    int x = 0;
    int y = 0;
};

struct DraftAvenue {
    std::string target;
    int action = 1;  // 0 none, 1 shot, 2 external, 3 return, 4 quit, 5 reset
    int flags = 0;   // bit 0: remember the current shot
    int weight = 1;
    std::optional<Bytes> frame_mask;  // AFRM data
    std::optional<DraftAudio> audio;  // CAUD after the AVNE
    std::optional<DraftCd> cd;        // CDTV after the AVNE
};

struct DraftEvent {
    int kind = 0;  // 1 button B, 2..11 keys 0..9, 12 Escape, 13 Enter, 14 timer
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    std::vector<DraftPoint> points;  // BPNT written when not empty
    std::optional<int> point_count;  // announced count; default: points.size()
    int delay_seconds = 0;
    int delay_tenths = 0;
    std::vector<DraftAvenue> avenues;
};

struct DraftShot {
    DraftGraphics graphics;
    int input_mode = 0;
    std::optional<DraftAudio> audio;
    std::optional<DraftCd> cd;
    std::vector<DraftEvent> events;
};

// ---- DTV3 chunk by chunk.

Bytes dtv3_grph(const DraftGraphics& graphics);  // 138 data bytes
Bytes dtv3_inpt(int input_mode);                 // 1 data byte
Bytes dtv3_evnt(const DraftEvent& event);        // 16 data bytes; no points, no avenues
Bytes dtv3_bpnt(const std::vector<DraftPoint>& points);
Bytes dtv3_avne(const DraftAvenue& avenue);  // 36 data bytes; no mask, no cues
Bytes dtv3_afrm(const Bytes& mask);
Bytes dtv3_caud(const DraftAudio& audio);  // 40 data bytes
Bytes dtv3_cdtv(const DraftCd& cd);        // 16 data bytes

// "FORM", the size of what follows, "DTV3", then the chunks in order.
Bytes dtv3_form(const std::vector<Bytes>& chunks);

// A whole file: GRPH, INPT, the shot's CAUD and CDTV, then per event EVNT, BPNT (when it has
// points) and per avenue AVNE, AFRM, CAUD, CDTV; then "EOF ".
Bytes dtv3_shot(const DraftShot& shot);

// ---- Convenient pieces for drafts.

// An avenue to the shot `target`.
DraftAvenue go_to(std::string_view target, int weight = 1);
// An avenue with an action that needs no target (0 none, 3 return, 4 quit, 5 reset).
DraftAvenue avenue_doing(int action, int flags = 0);
// A rectangular hotspot: the box and its four corners as the polygon.
DraftEvent hotspot(int left, int top, int right, int bottom, std::vector<DraftAvenue> avenues);
// A key or button event (kind 1 to 13) without a hotspot.
DraftEvent key_event(int kind, std::vector<DraftAvenue> avenues);
// A timer event due after the given delay.
DraftEvent timer_event(int seconds, int tenths, std::vector<DraftAvenue> avenues);

// ---- VER2SHOT.

struct Ver2Header {
    std::string picture = "None";
    std::array<std::string, 3> overlays = {"None", "None", "None"};
    std::string sound = "None";  // "Stop": a stop cue
    int repeat = 0;
    std::string music = "None";  // "Stop": a stop cue
    int timer_seconds = 0;
    int timer_tenths = 0;
    std::string timer_avenue = "None";
    int fade = 0;
};

// The CDTV record: track, mode selector and the two positions, each led by a byte that is
// not stored but counts for the mode.
struct Ver2Cd {
    int track = 1;
    int selector = 0;  // nonzero: whole track
    int start_lead = 0;
    int start_minute = 0;
    int start_second = 0;
    int start_frame = 0;
    int end_lead = 0;
    int end_minute = 0;
    int end_second = 0;
    int end_frame = 0;
    size_t data_size = 16;  // the fields are cut to it or followed by zeros
};

struct Ver2Animation {
    int loops = 0;
    int speed = 0;  // frames per second = 10 / speed
};

struct Ver2Draft {
    Ver2Header header;
    std::optional<Ver2Cd> cd;
    std::vector<std::string> back;  // one BACK record per avenue name
    std::optional<Ver2Animation> animation;
};

Bytes ver2_header(const Ver2Header& header);  // exactly 282 bytes
Bytes ver2_cdtv(const Ver2Cd& cd);
Bytes ver2_back(std::string_view avenue);         // 32 data bytes
Bytes ver2_anmc(const Ver2Animation& animation);  // 4 data bytes

// The header followed by the records as given (no "EOF " added).
Bytes ver2_file(const Ver2Header& header, const std::vector<Bytes>& records);

// A whole file: header, CDTV, BACK records, ANMC, "EOF ".
Bytes ver2_shot(const Ver2Draft& draft);
