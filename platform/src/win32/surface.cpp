#include "surface.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "accessibility.h"
#include "backend.h"
#include "platform/forms.h"
#include "window_procedure.h"

namespace {

SIZE client_size(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    return {client.right, client.bottom};
}

}  // namespace

bool PixelBuffer::fit(SIZE wanted)
{
    if (dc && wanted.cx == size.cx && wanted.cy == size.cy) return false;
    reset();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = std::max<LONG>(1, wanted.cx);
    info.bmiHeader.biHeight = -std::max<LONG>(1, wanted.cy);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    previous = SelectObject(dc, bitmap);
    pixels = static_cast<std::uint32_t*>(bits);
    size = wanted;
    return true;
}

void PixelBuffer::reset()
{
    if (!dc) return;
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    dc = nullptr;
    pixels = nullptr;
}

namespace {

// The background with a group box's frame and caption, painted again only when
// the size, caption or font changed.
const PixelBuffer& frame_of(const TWinControl& control, SIZE size)
{
    OwnSurfaceHandle& h = *surface_of(control);
    if (h.frame.fit(size) || h.frame_due) {
        const RECT all{0, 0, size.cx, size.cy};
        FillRect(h.frame.dc, &all, background_brush(control));
        if (dynamic_cast<const TGroupBox*>(&control))
            call_class_procedure(h.hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(h.frame.dc), PRF_CLIENT);
        h.frame_due = false;
    }
    return h.frame;
}

RECT whole(SIZE size)
{
    return {0, 0, size.cx, size.cy};
}

// The own surface, or the part of it in area: the background, a group box's
// frame and caption, and the labels and images on it, each over those created
// before it.
void render(const TWinControl& control, const PixelBuffer& target, const RECT& area)
{
    const OwnSurfaceHandle& h = *surface_of(control);
    const HDC dc = target.dc;
    const PixelBuffer& frame = frame_of(control, target.size);
    BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, frame.dc, area.left,
           area.top, SRCCOPY);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    SetViewportOrgEx(dc, -h.scrolled.x, -h.scrolled.y, nullptr);
    RECT scrolled_area = area;
    OffsetRect(&scrolled_area, h.scrolled.x, h.scrolled.y);
    for (const TControl* child : h.drawn) {
        RECT overlap;
        if (!child->Visible() || !IntersectRect(&overlap, &drawn_bounds(*child), &scrolled_area)) continue;
        if (const auto* label = dynamic_cast<const TLabel*>(child)) paint_label(*label, dc);
        if (const auto* image = dynamic_cast<const TImage*>(child)) {
            // Images go straight into the pixels, after what GDI has drawn so far.
            GdiFlush();
            paint_image(*image, Pixels{target.pixels, target.size}, h.scrolled);
        }
    }
    RestoreDC(dc, saved);
}

void take_due_area(HWND hwnd);

}  // namespace

void paint(TWinControl& control)
{
    OwnSurfaceHandle& h = *surface_of(control);
    // The frame paints what is on the surface now, so it takes in what changed
    // after it was asked for, and it reaches the screen as one rectangle: the
    // buffer then holds just what the screen shows.
    take_due_area(h.hwnd);
    RECT update;
    if (GetUpdateRect(h.hwnd, &update, FALSE)) InvalidateRect(h.hwnd, &update, FALSE);
    PAINTSTRUCT paint_info;
    const HDC dc = BeginPaint(h.hwnd, &paint_info);
    const RECT& area = paint_info.rcPaint;
    // What lies outside the area to paint is in the buffer as it is shown.
    render(control, h.buffer, h.buffer.fit(client_size(h.hwnd)) ? whole(h.buffer.size) : area);
    h.surface_changed = false;
    BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, h.buffer.dc, area.left,
           area.top, SRCCOPY);
    EndPaint(h.hwnd, &paint_info);
}

namespace {

// ---------------------------------------------------------------------------
// Frames

struct DueArea {
    HWND hwnd;
    RECT area;
};
std::vector<DueArea> due_areas;

void present_frame()
{
    for (const DueArea& due : std::exchange(due_areas, {}))
        if (IsWindow(due.hwnd)) InvalidateRect(due.hwnd, &due.area, FALSE);
}

// Marks for painting now what waited for the next frame.
void take_due_area(HWND hwnd)
{
    const auto due = std::find_if(due_areas.begin(), due_areas.end(),
                                  [&](const DueArea& area) { return area.hwnd == hwnd; });
    if (due == due_areas.end()) return;
    InvalidateRect(hwnd, &due->area, FALSE);
    due_areas.erase(due);
}

}  // namespace

HFONT form_font_of(const TControl& control)
{
    const TForm* form = layer::FormOf(control);
    return form ? form_handle(*form).font : nullptr;
}

FormHandle& form_handle(const TControl& form)
{
    return static_cast<FormHandle&>(form.Handle());
}

HBRUSH background_brush(const TControl& control)
{
    const TForm* form = layer::FormOf(control);
    return GetSysColorBrush(form ? system_colour_index(form->FormLook().colour) : COLOR_BTNFACE);
}

int system_colour_index(SystemColour colour)
{
    switch (colour) {
        case SystemColour::Window:
            return COLOR_WINDOW;
        case SystemColour::WindowText:
            return COLOR_WINDOWTEXT;
        case SystemColour::ButtonFace:
            break;
    }
    return COLOR_BTNFACE;
}

// Each waiting flush runs once with the next frame, however often it was asked for.
namespace {
std::vector<void (*)()> due_flushes;
UINT_PTR flush_timer = 0;

void CALLBACK flush_due(HWND, UINT, UINT_PTR, DWORD)
{
    KillTimer(nullptr, flush_timer);
    flush_timer = 0;
    for (void (*flush)() : std::exchange(due_flushes, {})) flush();
}
}  // namespace

void with_next_frame(void (*flush)())
{
    if (std::find(due_flushes.begin(), due_flushes.end(), flush) == due_flushes.end())
        due_flushes.push_back(flush);
    if (!flush_timer) flush_timer = SetTimer(nullptr, 0, FRAME_MILLISECONDS, &flush_due);
}

void invalidate_with_next_frame(HWND hwnd, const RECT& area)
{
    for (DueArea& due : due_areas) {
        if (due.hwnd == hwnd) {
            UnionRect(&due.area, &due.area, &area);
            return;
        }
    }
    due_areas.push_back({hwnd, area});
    with_next_frame(&present_frame);
}

void update_own_surface(TWinControl& control)
{
    OwnSurfaceHandle& h = *surface_of(control);
    if (!h.surface_due) return;
    h.surface_due = false;
    if (!h.hwnd || !IsWindowVisible(h.hwnd)) return;  // the first paint shows it
    const SIZE size = client_size(h.hwnd);
    if (h.buffer.fit(size)) {
        render(control, h.buffer, whole(size));
        h.surface_changed = false;
        invalidate_with_next_frame(h.hwnd, whole(size));
        return;
    }
    // Nothing drawn on the surface changed since it was painted: painting it
    // again would give the same pixels.
    if (!h.surface_changed) return;
    h.surface_changed = false;
    // Paint into a scratch surface and put on the screen what differs from
    // what it showed.
    static PixelBuffer scratch;
    scratch.fit(size);
    render(control, scratch, whole(size));
    GdiFlush();
    RECT changed{size.cx, size.cy, 0, 0};
    for (LONG y = 0; y < size.cy; ++y) {
        const std::uint32_t* now = scratch.pixels + y * size.cx;
        const std::uint32_t* before = h.buffer.pixels + y * size.cx;
        if (std::equal(now, now + size.cx, before)) continue;
        for (LONG x = 0; x < size.cx; ++x) {
            if (now[x] == before[x]) continue;
            changed = {std::min(changed.left, x), std::min(changed.top, y), std::max(changed.right, x + 1),
                       std::max(changed.bottom, y + 1)};
        }
    }
    if (IsRectEmpty(&changed)) return;
    BitBlt(h.buffer.dc, 0, 0, size.cx, size.cy, scratch.dc, 0, 0, SRCCOPY);
    invalidate_with_next_frame(h.hwnd, changed);
}
