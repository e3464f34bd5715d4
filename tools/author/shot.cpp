/*
 * Encodes shot descriptions in two layouts. A DTV3 shot is a list of chunks wrapped in a "DTV3"
 * FORM: graphics and input first, then optional audio and CD records, then each event followed by
 * its points and its avenues. A VER2 shot is a raw fixed-width header followed by CDTV, BACK and
 * ANMC chunks. Both end with an "EOF " chunk. go_to, avenue_doing, hotspot, key_event and
 * timer_event fill draft structs, leaving defaults in the fields they do not set.
 */
#include "author/shot.h"

#include <utility>

namespace {

// Byte width of every name field written here.
constexpr size_t NAME_WIDTH = 32;

}  // namespace

Bytes shot_chunk(std::string_view tag, const Bytes& data) {
    return iff_chunk(tag, data, false);
}

// The caller chooses the size field independently of the data's length.
Bytes shot_chunk_declared(std::string_view tag, const Bytes& data, uint32_t declared_size) {
    return iff_chunk_declared(tag, data, declared_size, false);
}

// The body is empty, and the tag's trailing space makes four characters.
Bytes shot_eof() {
    return shot_chunk("EOF ", {});
}

Bytes dtv3_grph(const DraftGraphics& graphics) {
    ByteWriter w;
    // Overlay names follow the picture with no count stored, so the record grows by 32 bytes per
    // overlay.
    w.field(graphics.picture, NAME_WIDTH);
    for (const std::string& overlay : graphics.overlays)
        w.field(overlay, NAME_WIDTH);
    w.u8(0).u8(graphics.fade).be16(0);
    w.be16(graphics.anim_loops).be16(graphics.anim_last_frame).be16(graphics.anim_fps);
    return shot_chunk("GRPH", w.out);
}

Bytes dtv3_inpt(int input_mode) {
    return shot_chunk("INPT", {static_cast<uint8_t>(input_mode)});
}

Bytes dtv3_evnt(const DraftEvent& event) {
    // An explicit point_count overrides the number of points, so the count can differ from the
    // BPNT chunk written.
    int count = event.point_count ? *event.point_count : static_cast<int>(event.points.size());
    ByteWriter w;
    w.u8(event.kind).u8(0).be16(count);
    w.be16(event.left).be16(event.top).be16(event.right).be16(event.bottom);
    w.be16(event.delay_seconds).be16(event.delay_tenths);
    return shot_chunk("EVNT", w.out);
}

// Four bytes per point, x then y.
Bytes dtv3_bpnt(const std::vector<DraftPoint>& points) {
    ByteWriter w;
    for (const DraftPoint& p : points)
        w.be16(p.x).be16(p.y);
    return shot_chunk("BPNT", w.out);
}

Bytes dtv3_avne(const DraftAvenue& avenue) {
    ByteWriter w;
    // 36 bytes: a 32-byte target, action, flags and a 16-bit weight.
    w.field(avenue.target, NAME_WIDTH).u8(avenue.action).u8(avenue.flags).be16(avenue.weight);
    return shot_chunk("AVNE", w.out);
}

Bytes dtv3_afrm(const Bytes& mask) {
    return shot_chunk("AFRM", mask);
}

Bytes dtv3_caud(const DraftAudio& audio) {
    ByteWriter w;
    // 40 bytes: name, kind, five zero bytes and repeat.
    w.field(audio.name, NAME_WIDTH).u8(audio.kind).fill(5).be16(audio.repeat);
    return shot_chunk("CAUD", w.out);
}

Bytes dtv3_cdtv(const DraftCd& cd) {
    ByteWriter w;
    // 16 bytes: track, 3 zero bytes, start minute, second and frame, a zero, end minute, second
    // and frame, 2 zero bytes, then mode and a zero.
    w.be16(cd.track).fill(3);
    w.u8(cd.start_minute).u8(cd.start_second).u8(cd.start_frame).u8(0);
    w.u8(cd.end_minute).u8(cd.end_second).u8(cd.end_frame).fill(2);
    w.u8(cd.mode).u8(0);
    return shot_chunk("CDTV", w.out);
}

Bytes dtv3_form(const std::vector<Bytes>& chunks) {
    Bytes body;
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    return iff_form("DTV3", body);
}

Bytes dtv3_shot(const DraftShot& shot) {
    // Each event's BPNT and avenues follow its EVNT, and each avenue's AFRM, CAUD and CDTV follow
    // its AVNE, so records sit after the record they belong to.
    std::vector<Bytes> chunks{dtv3_grph(shot.graphics), dtv3_inpt(shot.input_mode)};
    if (shot.audio) chunks.push_back(dtv3_caud(*shot.audio));
    if (shot.cd) chunks.push_back(dtv3_cdtv(*shot.cd));
    for (const DraftEvent& event : shot.events) {
        chunks.push_back(dtv3_evnt(event));
        if (!event.points.empty()) chunks.push_back(dtv3_bpnt(event.points));
        for (const DraftAvenue& avenue : event.avenues) {
            chunks.push_back(dtv3_avne(avenue));
            if (avenue.frame_mask) chunks.push_back(dtv3_afrm(*avenue.frame_mask));
            if (avenue.audio) chunks.push_back(dtv3_caud(*avenue.audio));
            if (avenue.cd) chunks.push_back(dtv3_cdtv(*avenue.cd));
        }
    }
    chunks.push_back(shot_eof());
    return dtv3_form(chunks);
}

DraftAvenue go_to(std::string_view target, int weight) {
    DraftAvenue avenue;
    avenue.target = target;
    avenue.weight = weight;
    return avenue;
}

DraftAvenue avenue_doing(int action, int flags) {
    DraftAvenue avenue;
    avenue.action = action;
    avenue.flags = flags;
    return avenue;
}

// The points are the rectangle's corners from top-left round to bottom-left, matching the bounds.
DraftEvent hotspot(int left, int top, int right, int bottom, std::vector<DraftAvenue> avenues) {
    DraftEvent event;
    event.left = left;
    event.top = top;
    event.right = right;
    event.bottom = bottom;
    event.points = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    event.avenues = std::move(avenues);
    return event;
}

DraftEvent key_event(int kind, std::vector<DraftAvenue> avenues) {
    DraftEvent event;
    event.kind = kind;
    event.avenues = std::move(avenues);
    return event;
}

DraftEvent timer_event(int seconds, int tenths, std::vector<DraftAvenue> avenues) {
    DraftEvent event;
    // Sets kind 14 and the delay; the bounds stay at their defaults.
    event.kind = 14;
    event.delay_seconds = seconds;
    event.delay_tenths = tenths;
    event.avenues = std::move(avenues);
    return event;
}

Bytes ver2_header(const Ver2Header& header) {
    ByteWriter w;
    // The header is raw bytes rather than a chunk: the 8-byte "VER2SHOT" and "SCNF" tags, 36 zero
    // bytes, then names with no overlay count.
    w.text("VER2SHOT").text("SCNF").fill(36);
    w.field(header.picture, NAME_WIDTH);
    for (const std::string& overlay : header.overlays)
        w.field(overlay, NAME_WIDTH);
    w.field(header.sound, NAME_WIDTH).be16(header.repeat).be16(0);
    w.field(header.music, NAME_WIDTH);
    w.be16(header.timer_seconds).be16(header.timer_tenths).field(header.timer_avenue, NAME_WIDTH);
    w.u8(0).u8(header.fade);
    return w.out;
}

Bytes ver2_cdtv(const Ver2Cd& cd) {
    ByteWriter w;
    w.be16(cd.track).be16(cd.selector);
    w.u8(cd.start_lead).u8(cd.start_minute).u8(cd.start_second).u8(cd.start_frame);
    w.u8(cd.end_lead).u8(cd.end_minute).u8(cd.end_second).u8(cd.end_frame);
    // Fixes the body at data_size bytes: above the 12 written it pads with zeros, and below 12 it
    // cuts them off.
    w.out.resize(cd.data_size);
    return shot_chunk("CDTV", w.out);
}

Bytes ver2_back(std::string_view avenue) {
    ByteWriter w;
    w.field(avenue, NAME_WIDTH);
    return shot_chunk("BACK", w.out);
}

Bytes ver2_anmc(const Ver2Animation& animation) {
    ByteWriter w;
    w.be16(animation.loops).be16(animation.speed);
    return shot_chunk("ANMC", w.out);
}

Bytes ver2_file(const Ver2Header& header, const std::vector<Bytes>& records) {
    // The header is not wrapped in a FORM; records are appended as they are.
    Bytes file = ver2_header(header);
    for (const Bytes& r : records)
        file.insert(file.end(), r.begin(), r.end());
    return file;
}

Bytes ver2_shot(const Ver2Draft& draft) {
    std::vector<Bytes> records;
    // Records go CDTV, one BACK per name, ANMC, then EOF.
    if (draft.cd) records.push_back(ver2_cdtv(*draft.cd));
    for (const std::string& avenue : draft.back)
        records.push_back(ver2_back(avenue));
    if (draft.animation) records.push_back(ver2_anmc(*draft.animation));
    records.push_back(shot_eof());
    return ver2_file(draft.header, records);
}
