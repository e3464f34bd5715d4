// Mixer, sound decoders, CD track reading and the VOC-to-WAVE tool.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <chrono>
#include <filesystem>
#include <thread>

#include "author/cue.h"
#include "author/files.h"
#include "author/mod.h"
#include "author/sound.h"
#include "author/synth.h"
#include "base/file_index.h"
#include "base/resolve.h"
#include "sound/cd.h"
#include "sound/cues.h"
#include "sound/decode.h"
#include "sound/mixer.h"
#include "sound/module.h"

namespace {

// Fixture files, written once per run and removed at exit.
const TempDir& bench_dir() {
    static TempDir dir("vornex-bench-sound");
    return dir;
}

Bytes wander_u8(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    Bytes v(n);
    int32_t x = 128;
    for (uint8_t& b : v) {
        x += static_cast<int32_t>(gen() % 31) - 15;
        x = x < 20 ? 20 : (x > 235 ? 235 : x);
        b = static_cast<uint8_t>(x);
    }
    return v;
}

SoundSegment endless(int32_t rate, int32_t channels, int32_t frames) {
    SoundSegment s;
    s.samples.resize(static_cast<size_t>(frames) * channels);
    std::mt19937 gen(static_cast<uint32_t>(rate));
    for (int16_t& v : s.samples)
        v = static_cast<int16_t>(gen());
    s.frames = frames;
    s.channels = channels;
    s.rate = rate;
    s.repeat = 0;
    return s;
}

// Plays `s` alone on channel `id`.
void play(int32_t id, SoundSegment s) {
    Playlist p;
    p.push_back(std::move(s));
    mixer_play(id, std::move(p));
}

void BM_MixerCallbackThreeChannels(benchmark::State& state) {
    mixer_shutdown();
    mixer_open(false);
    play(MIXER_SOUND, endless(22050, 1, 100000));
    play(MIXER_MUSIC, endless(8363, 1, 100000));
    play(MIXER_CD, endless(44100, 2, 100000));
    std::vector<Uint8> out(MIXER_CHUNK_FRAMES * 4);
    for (auto _ : state) {
        mixer_callback(nullptr, out.data(), static_cast<int>(out.size()));
        benchmark::DoNotOptimize(out.data());
    }
    mixer_shutdown();
}
BENCHMARK(BM_MixerCallbackThreeChannels)->Unit(benchmark::kMicrosecond);

// Ten seconds at 22050 Hz in each packing.
const std::string& voc_file(int32_t packing) {
    static std::string paths[5];
    std::string& path = paths[packing];
    if (path.empty()) {
        path = bench_dir() / ("p" + std::to_string(packing) + ".voc");
        const Bytes pcm = wander_u8(220500, 1);
        VocWriter w;
        if (packing == 4)
            w.new_format(22050, 16, 1, 4, Bytes(441000, 0x11));
        else
            w.sound(voc_time_constant(22050), static_cast<uint8_t>(packing),
                    packing == 0 ? pcm : creative_adpcm_encode(pcm, packing));
        write_file(path, w.terminator().bytes());
    }
    return path;
}

void BM_VocLoad(benchmark::State& state) {
    const std::string& path = voc_file(static_cast<int32_t>(state.range(0)));
    int64_t samples = 0;
    for (auto _ : state) {
        Playlist p = voc_load(path.c_str());
        samples += p.empty() ? 0 : p[0].frames;
        benchmark::DoNotOptimize(p.data());
    }
    state.SetItemsProcessed(samples);
    static const char* names[] = {"8-bit", "4-bit ADPCM", "2.6-bit ADPCM", "2-bit ADPCM", "16-bit"};
    state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_VocLoad)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_SampleFileLoad(benchmark::State& state) {
    static std::string svx, plain;
    if (svx.empty()) {
        svx = bench_dir() / "s.8svx";
        plain = bench_dir() / "s.snd";
        const Bytes body = wander_u8(220500, 2);
        write_file(svx, svx_file(22050, 32768, body));
        write_file(plain, plain_sample_file(220500, 22, body));
    }
    const std::string& path = state.range(0) ? plain : svx;
    for (auto _ : state) {
        std::optional<SoundSegment> s = sample_file_load(path.c_str(), 1);
        benchmark::DoNotOptimize(s->samples.data());
    }
    state.SetItemsProcessed(state.iterations() * 220500);
    state.SetLabel(state.range(0) ? "plain, 10 s" : "8SVX, 10 s");
}
BENCHMARK(BM_SampleFileLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A BIN image with one audio track of five minutes and a little more; read once so that it
// sits in the page cache.
constexpr int32_t FIVE_MINUTES = 5 * 60 * 75;
const std::string& bin_sheet() {
    static std::string sheet;
    if (sheet.empty()) {
        BinImage img = cue_bin_image("disc.bin", {{true, 0, FIVE_MINUTES + 75}});
        sheet = bench_dir() / "disc.cue";
        write_text_file(sheet, img.sheet);
        write_file(bench_dir() / "disc.bin", img.image);
        read_file(bench_dir() / "disc.bin");
    }
    return sheet;
}

void BM_CdTrackPlayFiveMinutes(benchmark::State& state) {
    mixer_shutdown();
    mixer_open(false);
    cue_sheet_load(bin_sheet(), bench_dir().str().c_str());
    for (auto _ : state) {
        cd_track_play(1, 0, FIVE_MINUTES);
        benchmark::DoNotOptimize(mixer.channels[MIXER_CD].segments.data());
        mixer_stop(MIXER_CD);
    }
    state.SetBytesProcessed(state.iterations() * int64_t{FIVE_MINUTES} * CD_FRAME_BYTES);
    mixer_shutdown();
}
BENCHMARK(BM_CdTrackPlayFiveMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes read plainly into a fresh buffer, for comparison.
void BM_PlainReadFiveMinutes(benchmark::State& state) {
    bin_sheet();
    const std::string path = bench_dir() / "disc.bin";
    const size_t bytes = size_t{FIVE_MINUTES} * CD_FRAME_BYTES;
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::unique_ptr<uint8_t[]> buf(new uint8_t[bytes]);
        size_t got = std::fread(buf.get(), 1, bytes, f);
        std::fclose(f);
        benchmark::DoNotOptimize(buf.get());
        if (got != bytes) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_PlainReadFiveMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

// Whole processes: "vornex --decode-voc" and ffmpeg on a ten-minute 4-bit ADPCM file.
const std::string& ten_minute_voc() {
    static std::string path;
    if (path.empty()) {
        path = bench_dir() / "ten.voc";
        const Bytes pcm = wander_u8(size_t{22050} * 600, 3);
        write_file(path, VocWriter()
                             .sound(voc_time_constant(22050), 1, creative_adpcm_encode(pcm, 1))
                             .terminator()
                             .bytes());
    }
    return path;
}

void run_command(benchmark::State& state, const std::string& command) {
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError(command.c_str());
}

void BM_DecodeVocToolTenMinutes(benchmark::State& state) {
    run_command(state, std::string(VORNEX_BINARY) + " --decode-voc " + ten_minute_voc() + " " +
                           bench_dir() / "ten.wav");
}
BENCHMARK(BM_DecodeVocToolTenMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmpegDecodeTenMinutes(benchmark::State& state) {
    run_command(state, "ffmpeg -v error -y -i " + ten_minute_voc() + " -f s16le " +
                           bench_dir() / "ten.raw");
}
BENCHMARK(BM_FfmpegDecodeTenMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Compressed CD tracks and modules.

// FLAC files of pink noise made by sox (FLAC cannot shrink noise much, so decoding works as
// hard as it can), kept between runs in the build tree: the hour-long one takes a while.
std::string flac_file(int seconds) {
    const std::filesystem::path dir = VORNEX_BENCH_DATA;
    const std::string path = (dir / ("noise" + std::to_string(seconds) + ".flac")).string();
    if (!std::filesystem::exists(path)) {
        std::filesystem::create_directories(dir);
        const std::string part = path + ".part.flac";
        const std::string command = "sox -n -r 44100 -c 2 -b 16 " + part + " synth " +
                                    std::to_string(seconds) + " pinknoise vol 0.3";
        if (std::system(command.c_str()) != 0) return "";
        std::filesystem::rename(part, path);
    }
    read_file(path);  // into the page cache
    return path;
}

// A sheet beside the FLAC file with one track: the whole file.
std::string flac_sheet(int seconds) {
    const std::string flac = flac_file(seconds);
    if (flac.empty()) return "";
    const std::filesystem::path path = flac;
    const std::string sheet = (path.parent_path() / (path.stem().string() + ".cue")).string();
    write_text_file(sheet, "FILE \"" + path.filename().string() +
                               "\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    return sheet;
}

// The start of a five-minute FLAC track: decoding it whole onto the CD channel.
void BM_CdTrackPlayFlacFiveMinutes(benchmark::State& state) {
    const std::string sheet = flac_sheet(FIVE_MINUTES / 75 + 1);
    if (sheet.empty()) return state.SkipWithError("sox cannot write FLAC");
    mixer_shutdown();
    mixer_open(false);
    cue_sheet_load(sheet, "");
    for (auto _ : state) {
        cd_track_play(1, 0, FIVE_MINUTES);
        benchmark::DoNotOptimize(mixer.channels[MIXER_CD].segments.data());
        mixer_stop(MIXER_CD);
    }
    mixer_shutdown();
}
BENCHMARK(BM_CdTrackPlayFlacFiveMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

// ffmpeg decoding the same five minutes to raw 16-bit samples.
void BM_FfmpegDecodeFlacFiveMinutes(benchmark::State& state) {
    const std::string flac = flac_file(FIVE_MINUTES / 75 + 1);
    if (flac.empty()) return state.SkipWithError("sox cannot write FLAC");
    run_command(state,
                "ffmpeg -v error -y -i " + flac + " -t 300 -f s16le " + bench_dir() / "flac.raw");
}
BENCHMARK(BM_FfmpegDecodeFlacFiveMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

// Thirty seconds from the middle of an hour-long FLAC file.
void BM_CdRangeFlacHourMiddle(benchmark::State& state) {
    const std::string sheet = flac_sheet(3600);
    if (sheet.empty()) return state.SkipWithError("sox cannot write FLAC");
    mixer_shutdown();
    mixer_open(false);
    cue_sheet_load(sheet, "");
    constexpr int32_t FROM = 30 * 60 * 75;
    for (auto _ : state) {
        cd_track_play(1, FROM, FROM + 30 * 75);
        benchmark::DoNotOptimize(mixer.channels[MIXER_CD].segments.data());
        state.PauseTiming();
        mixer_stop(MIXER_CD);
        state.ResumeTiming();
    }
    mixer_shutdown();
}
BENCHMARK(BM_CdRangeFlacHourMiddle)->Unit(benchmark::kMillisecond)->UseRealTime();

// A module as a game would ship it: four channels of plucked and bell samples, eight
// patterns of notes on every channel.
Bytes bench_module() {
    ModSong song;
    song.title = "bench";
    for (Timbre timbre : {Timbre::PLUCK, Timbre::BELL, Timbre::SAW, Timbre::ORGAN}) {
        Signal s(44100, 1, 1.5);
        Instrument in;
        in.timbre = timbre;
        in.cutoff = 2000;
        add_note(s, 0, 1.2, midi_hz(60), 0.9, in);
        ModSample m;
        m.name = "s";
        m.data = mod_sample_data(s);
        m.loop_start = static_cast<uint32_t>(m.data.size() / 2) & ~1u;
        m.loop_length = static_cast<uint32_t>(m.data.size() / 4) & ~1u;
        song.samples.push_back(m);
    }
    for (int c = 0; c < MOD_CHANNELS; ++c) {
        std::vector<Note> notes;
        for (int beat = 0; beat < 128; ++beat)
            notes.push_back({beat + 0.25 * c, 1, 52 + (beat * 5 + c * 7) % 28, 0.8});
        mod_place_notes(song, notes, c, c + 1, 4);
    }
    return mod_file(song);
}

const TempDir& module_game() {
    static TempDir dir("vornex-bench-module");
    static const bool written = write_file(dir / "KESP/MUSIC/SONG.MOD", bench_module());
    (void)written;
    return dir;
}

// Starting a music file cue: finding, reading and opening the module, rendering its first
// frames and starting its renderer.
void BM_ModuleCueStart(benchmark::State& state) {
    const TempDir& game = module_game();
    file_index_clear();
    index_directory(game.str().c_str(), "", 0);
    mixer_shutdown();
    mixer_open(false);
    const AudioCue cue{"music\\song.mod", AUDIO_MUSIC_FILE, 1};
    for (auto _ : state) {
        audio_cue_start(&cue);
        benchmark::DoNotOptimize(mixer.channels[MIXER_MUSIC].segments.data());
        state.PauseTiming();
        mixer_stop(MIXER_MUSIC);
        state.ResumeTiming();
    }
    mixer_shutdown();
    file_index_clear();
}
BENCHMARK(BM_ModuleCueStart)->Unit(benchmark::kMillisecond)->UseRealTime();

// The callback with a module on the music channel and the two other channels busy. The
// module's renderer works on its own thread; each request is timed once the renderer has its
// frames ready, as the audio device's pace allows.
void BM_MixerCallbackModule(benchmark::State& state) {
    mixer_shutdown();
    mixer_open(false);
    const Bytes mod = bench_module();
    play(MIXER_SOUND, endless(22050, 1, 100000));
    play(MIXER_MUSIC, stream_segment(module_open(mod.data(), mod.size())));
    play(MIXER_CD, endless(44100, 2, 100000));
    const StreamBuffer& stream = *mixer.channels[MIXER_MUSIC].segments[0].stream;
    std::vector<Uint8> out(MIXER_CHUNK_FRAMES * 4);
    for (auto _ : state) {
        while (stream.ready() < MIXER_CHUNK_FRAMES)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const auto start = std::chrono::steady_clock::now();
        mixer_callback(nullptr, out.data(), static_cast<int>(out.size()));
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(out.data());
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    mixer_shutdown();
}
BENCHMARK(BM_MixerCallbackModule)->Unit(benchmark::kMicrosecond)->UseManualTime();

// What the renderer thread spends on 1024 frames of the same module (libopenmpt's mixing).
void BM_ModuleRender(benchmark::State& state) {
    const Bytes mod = bench_module();
    std::unique_ptr<SoundStream> stream = module_open(mod.data(), mod.size());
    std::vector<float> out(MIXER_CHUNK_FRAMES * 2);
    for (auto _ : state) {
        stream->render(out.data(), MIXER_CHUNK_FRAMES);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ModuleRender)->Unit(benchmark::kMicrosecond);

}  // namespace
