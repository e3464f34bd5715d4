/*
 * Writes a soak-test game tree under root, drawing every random choice from one Prng seeded with
 * seed. Four shared sound effects and three VOC tunes are written first, and the largest of them
 * in memory becomes the starting budget of each shot. Each shot then gets a patterned picture, a
 * 2-plane overlay and a shot file in one of two formats. The shots are chained so that shot i
 * leads to shot i + 1 and the last leads back to the start. FILES.MAP, holding the name-to-path
 * lines, is written last.
 */
#include "author/generated_game.h"

#include <algorithm>
#include <vector>

#include "author/cue.h"
#include "author/files.h"
#include "author/ilbm.h"
#include "author/prng.h"
#include "author/shot.h"
#include "author/sound.h"

namespace {

// Each colour is the bits of next() from bit 40 upward; ilbm_cmap later reads it as 0x00RRGGBB.
std::vector<uint32_t> palette(Prng& rnd, int colours) {
    std::vector<uint32_t> p;
    for (int i = 0; i < colours; ++i)
        p.push_back(static_cast<uint32_t>(rnd.next() >> 40));
    return p;
}

// Diagonal check bands: index = (x / cell + y / cell + shift) mod colours. With cell 10, shift 2
// and 16 colours, pixel (25, 37) gets 2 + 3 + 2 = 7, and every index stays below colours.
IndexedImage pattern(Prng& rnd, int width, int height, int colours) {
    IndexedImage image(width, height);
    int cell = 8 + rnd.below(24);
    int shift = rnd.below(colours);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.set(x, y, static_cast<uint8_t>((x / cell + y / cell + shift) % colours));
    return image;
}

// Memory a loaded picture takes at most: the file, two plane sets and the colour indices.
uint64_t picture_memory(const Bytes& file, int width, int height, int depth) {
    // At 320 × 200 with 4 planes: 40 × 4 × 200 = 32000, so the picture counts as file + 64000 +
    // 64000.
    uint64_t planes = static_cast<uint64_t>(ilbm_row_bytes(width)) * depth * height;
    return file.size() + 2 * planes + static_cast<uint64_t>(width) * height;
}

std::string shot_name(int i) {
    return i == 0 ? "startshot" : "shot" + std::to_string(i);
}

}  // namespace

GeneratedGame write_generated_game(const std::string& root, int shots, uint32_t seed) {
    Prng rnd(seed);
    GeneratedGame game;
    game.shots = shots;
    std::string map;

    // Shared sounds: a few effects and music substitutes.
    Bytes tone;
    // A sawtooth: (i × 7) mod 64 − 32 runs from −32 to 31 and is stored as two's complement bytes.
    for (int i = 0; i < 8000; ++i)
        tone.push_back(static_cast<uint8_t>((i * 7) % 64 - 32));
    uint64_t sound_bytes = 0;
    for (int i = 0; i < 4; ++i) {
        Bytes file = i % 2 ? svx_file(8000, 49152, tone) : plain_sample_file(8000, 8, tone);
        // Only the largest sound is kept, as its file plus twice its samples; it is charged once
        // to every shot below.
        sound_bytes = std::max<uint64_t>(sound_bytes, file.size() + 2 * tone.size());
        write_file(root + "/KESP/SOUND/FX" + std::to_string(i) + ".SND", file);
    }
    std::string music;
    Bytes pcm(11025);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<uint8_t>(128 + (i % 50) - 25);
    for (int i = 0; i < 3; ++i) {
        VocWriter voc;
        // Each tune is one 11025-sample block between repeat markers, then a terminator. MUSIC.SUB
        // maps TUNEn to its lowercase path.
        voc.repeat_start(1).sound(voc_time_constant(11025), 0, pcm).repeat_end().terminator();
        sound_bytes = std::max<uint64_t>(sound_bytes, voc.bytes().size() + 2 * pcm.size());
        write_file(root + "/KESP/MUSIC/TUNE" + std::to_string(i) + ".VOC", voc.bytes());
        music += "TUNE" + std::to_string(i) + " !music\\tune" + std::to_string(i) + ".voc\n";
    }
    write_text_file(root + "/KESP/MUSIC.SUB", music);

    for (int i = 0; i < shots; ++i) {
        std::string name = shot_name(i);
        uint64_t shot_bytes = sound_bytes;
        // The main picture: every fourth shot is an animation.
        std::string pic = "PIC" + std::to_string(i);
        Bytes picture;
        IlbmContent first;
        first.depth = 4 + rnd.below(5);
        int colours = 1 << first.depth;
        first.image = pattern(rnd, 320, 200, colours);
        first.palette = palette(rnd, colours);
        // Shots 1, 5, 9, … become six-step ANIMs whose frames use the first frame's colour count.
        // Their memory charge still counts only the file and the first frame's planes.
        if (i % 4 == 1) {
            AnimContent anim;
            anim.first = first;
            for (int f = 0; f < 6; ++f) {
                AnimStep step;
                step.image = pattern(rnd, 320, 200, colours);
                step.reltime = 1 + rnd.below(4);
                anim.steps.push_back(step);
            }
            picture = anim_file(anim);
        } else {
            picture = ilbm_file(first);
        }
        shot_bytes += picture_memory(picture, 320, 200, first.depth);
        write_file(root + "/KESP/PICS/" + pic + ".IFF", picture);
        map += pic + "=pics/" + pic + ".iff\n";

        // An overlay with a transparent background.
        IlbmContent overlay;
        overlay.depth = 2;
        overlay.image = IndexedImage(160, 100);
        // Only the 120 × 60 block from (20, 20) gets indices 1..3; the border keeps index 0.
        for (int y = 20; y < 80; ++y)
            for (int x = 20; x < 140; ++x)
                overlay.image.set(x, y, static_cast<uint8_t>(1 + (x + y) % 3));
        overlay.palette = palette(rnd, 4);
        Bytes overlay_file = ilbm_file(overlay);
        shot_bytes += picture_memory(overlay_file, 160, 100, 2);
        write_file(root + "/KESP/PICS/OVL" + std::to_string(i) + ".IFF", overlay_file);
        map += "OVL" + std::to_string(i) + "=pics/ovl" + std::to_string(i) + ".iff\n";
        game.largest_shot_bytes = std::max(game.largest_shot_bytes, shot_bytes);

        // Ways on: two hotspots to random shots (the next shot always among them, so every
        // shot is reachable), button B back, a timer.
        std::string next = shot_name((i + 1) % shots);
        std::string other = shot_name(rnd.below(shots));
        // The start shot is written to root/STARTSHOT and gets no FILES.MAP entry; the other shots
        // go under KESP/SHOTS.
        std::string path = i == 0 ? "STARTSHOT" : "KESP/SHOTS/" + name;
        if (i % 3 == 2) {
            Ver2Draft v;
            v.header.picture = pic;
            v.header.overlays[0] = "OVL" + std::to_string(i);
            v.header.sound = i % 2 ? "sound/fx1.snd" : "None";
            v.header.repeat = 1;
            // This branch only runs when i mod 3 == 2, so the tune is always TUNE2, and it plays
            // only when i mod 6 == 2.
            v.header.music = i % 6 == 2 ? "TUNE" + std::to_string(i % 3) : "None";
            v.header.timer_seconds = 2 + rnd.below(3);
            v.header.timer_avenue = next;
            v.header.fade = i % 2;
            v.back = {"^" + other};
            v.animation = Ver2Animation{0, 1 + static_cast<int>(rnd.below(3))};
            write_file(root + "/" + path, ver2_shot(v));
        } else {
            DraftShot s;
            s.graphics.picture = pic;
            s.graphics.overlays[0] = "OVL" + std::to_string(i);
            s.graphics.fade = i % 5 == 0;
            s.graphics.anim_fps = rnd.below(20);
            if (i % 2) s.audio = DraftAudio{"sound/fx" + std::to_string(i % 4) + ".snd", 2, 1};
            // The left half is a rectangular hotspot leading to next and other. In the right half,
            // the points make a triangle inside the box, with a flagged avenue to other. Key 1
            // repeats avenue_doing(3), and a timer leads to next again.
            DraftEvent left = hotspot(10, 10, 150, 190, {go_to(next, 3), go_to(other, 1)});
            DraftEvent right;
            right.left = 160;
            right.top = 10;
            right.right = 310;
            right.bottom = 190;
            right.points = {{160, 10}, {310, 100}, {160, 190}};
            DraftAvenue remembered = go_to(other);
            remembered.flags = 1;
            right.avenues = {remembered, avenue_doing(3)};
            s.events = {left, right, key_event(1, {avenue_doing(3)})};
            s.events.push_back(timer_event(3 + rnd.below(5), rnd.below(10), {go_to(next)}));
            write_file(root + "/" + path, dtv3_shot(s));
        }
        if (i != 0) map += name + "=shots/" + name + "\n";
    }
    write_text_file(root + "/KESP/FILES.MAP", map);
    return game;
}
