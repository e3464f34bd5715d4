/*
 * Plays tracker modules through libopenmpt as a SoundStream. module_open parses the module from
 * memory and hands it to ModuleStream, which owns it and renders it on request as 44100 Hz
 * interleaved stereo.
 */
#include "sound/module.h"

#include <libopenmpt/libopenmpt.h>

#include "base/runtime.h"

namespace {

class ModuleStream final : public SoundStream {
  public:
    explicit ModuleStream(openmpt_module* module) : module_(module) {}
    // Owns the module and destroys it; copying is deleted so the module is destroyed only once.
    ~ModuleStream() override { openmpt_module_destroy(module_); }
    ModuleStream(const ModuleStream&) = delete;
    ModuleStream& operator=(const ModuleStream&) = delete;

    int32_t render(float* out, int32_t frames) override {
        if (frames <= 0) return 0;
        const size_t n = openmpt_module_read_interleaved_float_stereo(
            module_, 44100, static_cast<size_t>(frames), out);
        // libopenmpt renders floats around -1..1; multiplying by 32768 brings them to the 16-bit
        // range the mixer sums.
        for (size_t k = 0; k < 2 * n; ++k)
            out[k] *= 32768.0f;
        // n is the number of frames actually rendered, 0 once the module ends.
        return static_cast<int32_t>(n);
    }

  private:
    openmpt_module* module_;
};

}  // namespace

std::unique_ptr<SoundStream> module_open(const uint8_t* data, size_t size, std::string* why) {
    int error = 0;
    const char* message = nullptr;
    openmpt_module* module = openmpt_module_create_from_memory2(data, size, openmpt_log_func_silent,
                                                                nullptr, openmpt_error_func_ignore,
                                                                nullptr, &error, &message, nullptr);
    if (!module) {
        // Uses the parser's message when there is one, else a generic reason; the string is freed
        // on both paths.
        set_reason(why, "%s", message && message[0] ? message : "not a module");
        openmpt_free_string(message);
        return nullptr;
    }
    openmpt_free_string(message);
    // A repeat count of -1 repeats forever, so the stream never ends on its own.
    openmpt_module_set_repeat_count(module, -1);
    return std::make_unique<ModuleStream>(module);
}
