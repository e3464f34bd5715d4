/*
 * Draws the 320 × 400 frame texture onto the renderer in one of two ways. Either SDL scales it
 * directly with nearest or linear filtering, or, in sharp mode, it goes through an owned texture
 * enlarged by whole factors. presenter_open picks the filtering and falls back from sharp to
 * smooth when render targets are missing. presenter_copy rebuilds the enlarged texture only when
 * the output size yields new factors. RedrawWatch and event_needs_redraw decide separately whether
 * a frame needs presenting at all.
 */
#include "app/present.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kFrameW = 320;
constexpr int kFrameH = 400;

// The size of the logical area in output pixels.
void logical_area_pixels(SDL_Renderer* r, int* w, int* h) {
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(r, &lw, &lh);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(r, &sx, &sy);
    // Without a logical size the renderer draws to its whole output, whose size is already in
    // pixels, so the scale is ignored.
    if (lw == 0 || lh == 0) {
        SDL_GetRendererOutputSize(r, &lw, &lh);
        sx = sy = 1;
    }
    *w = static_cast<int>(std::lround(lw * sx));
    *h = static_cast<int>(std::lround(lh * sy));
}

// Makes the enlarged texture for the current output size; false when it cannot be made.
bool prepare_enlarged(Presenter& p) {
    int out_w = 0, out_h = 0;
    logical_area_pixels(p.renderer, &out_w, &out_h);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(p.renderer, &info);
    int fx = 1, fy = 1;
    sharp_factors(kFrameW, kFrameH, out_w, out_h, info.max_texture_width, info.max_texture_height,
                  &fx, &fy);
    // The texture is reused while the factors stay the same. If creation fails, the factors are
    // still recorded, and the null texture makes the next call try again.
    if (p.enlarged && fx == p.factor_x && fy == p.factor_y) return true;
    if (p.enlarged) SDL_DestroyTexture(p.enlarged);
    p.enlarged = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   kFrameW * fx, kFrameH * fy);
    p.factor_x = fx;
    p.factor_y = fy;
    if (!p.enlarged) return false;
    SDL_SetTextureScaleMode(p.enlarged, SDL_ScaleModeLinear);
    return true;
}

}  // namespace

void sharp_factors(int in_w, int in_h, int out_w, int out_h, int limit_w, int limit_h, int* fx,
                   int* fy) {
    auto factor = [](int in, int out, int limit) {
        // This is the rounded-up ratio, at least 1: 1000 output pixels over 320 give 4, a
        // 1280-wide texture, and a texture limit of 1024 lowers that to 1024 / 320 = 3.
        int f = std::max(1, (out + in - 1) / in);
        if (limit > 0) f = std::max(1, std::min(f, limit / in));
        return f;
    };
    *fx = factor(in_w, out_w, limit_w);
    *fy = factor(in_h, out_h, limit_h);
}

void presenter_open(Presenter& p, SDL_Renderer* renderer, SDL_Texture* frame, ScaleMode mode) {
    p.renderer = renderer;
    p.frame = frame;
    p.mode = mode;
    if (p.mode == ScaleMode::sharp && !SDL_RenderTargetSupported(renderer))
        p.mode = ScaleMode::smooth;
    SDL_SetTextureScaleMode(
        frame, p.mode == ScaleMode::smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

void presenter_copy(Presenter& p) {
    // Without an enlarged texture the frame is copied straight, with the filtering chosen at open.
    if (p.mode != ScaleMode::sharp || !prepare_enlarged(p)) {
        SDL_RenderCopy(p.renderer, p.frame, nullptr, nullptr);
        return;
    }
    SDL_SetRenderTarget(p.renderer, p.enlarged);
    SDL_RenderCopy(p.renderer, p.frame, nullptr, nullptr);
    // The default target is restored before the second copy, because the enlarged texture cannot
    // be drawn onto itself.
    SDL_SetRenderTarget(p.renderer, nullptr);
    SDL_RenderCopy(p.renderer, p.enlarged, nullptr, nullptr);
}

void presenter_forget_targets(Presenter& p) {
    if (p.enlarged) SDL_DestroyTexture(p.enlarged);
    p.enlarged = nullptr;
}

void presenter_close(Presenter& p) {
    presenter_forget_targets(p);
    p.frame = nullptr;
    p.renderer = nullptr;
}

bool redraw_needed(RedrawWatch& w, const uint32_t* pixels, size_t count) {
    // The first call always redraws, since forced starts true and shown starts empty.
    const bool same = !w.forced && w.shown.size() == count &&
                      std::memcmp(w.shown.data(), pixels, count * sizeof(uint32_t)) == 0;
    if (same) return false;
    w.shown.assign(pixels, pixels + count);
    w.forced = false;
    return true;
}

bool event_needs_redraw(const SDL_Event& e) {
    if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) return true;
    if (e.type != SDL_WINDOWEVENT) return false;
    switch (e.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            return true;
        default:
            return false;
    }
}
