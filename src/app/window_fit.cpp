/*
 * Computes a window's client rectangle and keeps its frame inside the usable area of a display.
 * first_window_rect keeps a remembered rectangle whose centre lies on a display, shrinking it with
 * fit_window when it overflows; otherwise it fits the default size to display 0. refit_window runs
 * the same check once the window manager reports border sizes, then resizes and moves the window.
 * fit_window holds the shared arithmetic: keep the shape, then centre the frame.
 */
#include "app/window_fit.h"

#include <algorithm>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight43 = 960;
constexpr int kHeightSquare = 800;

int wanted_height(bool square) {
    return square ? kHeightSquare : kHeight43;
}

// The usable area of `display`, or its whole area when the usable one is not known.
SDL_Rect usable_bounds(int display) {
    // SDL_GetDisplayBounds is the fallback when the usable-area query fails or reports an empty
    // rectangle.
    SDL_Rect r{0, 0, kWidth, kHeight43};
    if (SDL_GetDisplayUsableBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0)
        SDL_GetDisplayBounds(display, &r);
    return r;
}

// The display that holds the centre of `rect`; -1 when none does.
int display_at(const WindowRect& rect) {
    // Only the centre point counts, so a window spanning two displays belongs to the one holding
    // its middle.
    const SDL_Point centre{rect.x + rect.w / 2, rect.y + rect.h / 2};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&centre, &bounds)) return i;
    }
    return -1;
}

// The client rectangle, grown by the borders, must lie wholly inside `usable`. With zero borders
// this tests the client area alone.
bool frame_fits(const WindowRect& r, const SDL_Rect& usable, const WindowBorders& b) {
    return r.x - b.left >= usable.x && r.y - b.top >= usable.y &&
           r.x + r.w + b.right <= usable.x + usable.w &&
           r.y + r.h + b.bottom <= usable.y + usable.h;
}

}  // namespace

void prepare_window_hints() {
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");
}

WindowRect fit_window(int want_w, int want_h, const SDL_Rect& usable,
                      const WindowBorders& borders) {
    // The room is clamped to at least 1 so that borders larger than the usable area still leave a
    // non-empty target.
    const int room_w = std::max(1, usable.w - borders.left - borders.right);
    const int room_h = std::max(1, usable.h - borders.top - borders.bottom);
    WindowRect r;
    r.w = want_w;
    r.h = want_h;
    if (r.w > room_w || r.h > room_h) {
        // The same shape, limited by whichever side runs out of room first.
        if (int64_t{room_w} * want_h <= int64_t{room_h} * want_w) {
            r.w = room_w;
            r.h = static_cast<int>(int64_t{room_w} * want_h / want_w);
        } else {
            r.h = room_h;
            r.w = static_cast<int>(int64_t{room_h} * want_w / want_h);
        }
        r.w = std::max(1, r.w);
        r.h = std::max(1, r.h);
    }
    const int frame_w = r.w + borders.left + borders.right;
    const int frame_h = r.h + borders.top + borders.bottom;
    // The whole frame is centred first, then the origin steps in by the left and top borders to
    // reach the client origin.
    r.x = usable.x + (usable.w - frame_w) / 2 + borders.left;
    r.y = usable.y + (usable.h - frame_h) / 2 + borders.top;
    return r;
}

WindowRect first_window_rect(bool square, const std::optional<WindowRect>& remembered) {
    if (remembered && remembered->w > 0 && remembered->h > 0) {
        const int display = display_at(*remembered);
        if (display >= 0) {
            const SDL_Rect usable = usable_bounds(display);
            // Empty borders are passed because the frame is not known this early.
            if (frame_fits(*remembered, usable, {})) return *remembered;
            return fit_window(remembered->w, remembered->h, usable, {});
        }
    }
    return fit_window(kWidth, wanted_height(square), usable_bounds(0), {});
}

bool refit_window(SDL_Window* window) {
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP))
        return false;
    WindowBorders b;
    // All-zero borders are taken to mean the window manager has not reported the frame yet.
    if (SDL_GetWindowBordersSize(window, &b.top, &b.left, &b.bottom, &b.right) != 0 ||
        b.top + b.left + b.bottom + b.right == 0)
        return false;
    // A failed lookup gives a negative index, so display 0 is used instead.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    const SDL_Rect usable = usable_bounds(display);
    const WindowRect now = window_rect_now(window);
    if (frame_fits(now, usable, b)) return true;
    // The same size when only the place was wrong, else the largest of its shape that fits.
    const WindowRect r = fit_window(now.w, now.h, usable, b);
    SDL_SetWindowSize(window, r.w, r.h);
    SDL_SetWindowPosition(window, r.x, r.y);
    return true;
}

WindowRect window_rect_now(SDL_Window* window) {
    WindowRect r;
    SDL_GetWindowPosition(window, &r.x, &r.y);
    SDL_GetWindowSize(window, &r.w, &r.h);
    return r;
}
