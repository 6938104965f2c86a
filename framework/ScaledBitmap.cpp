/*
 * Loads a bitmap from the running module, measures it and stretches it into a new bitmap through
 * two memory device contexts. Small holder classes own the contexts, so an early return releases
 * whatever was made so far. Failure at a step gives null, and the caller owns a bitmap that is
 * returned.
 */
#include "framework/ScaledBitmap.h"

namespace {

// A memory device context with one bitmap selected, both put back on leaving.
class SelectedBitmap {
public:
    SelectedBitmap(HDC screen, HBITMAP bitmap)
        : m_dc(::CreateCompatibleDC(screen)), m_old(m_dc ? ::SelectObject(m_dc, bitmap) : nullptr) {
    }
    ~SelectedBitmap() {
        if (m_dc) {
            ::SelectObject(m_dc, m_old);
            ::DeleteDC(m_dc);
        }
    }
    SelectedBitmap(const SelectedBitmap&) = delete;
    SelectedBitmap& operator=(const SelectedBitmap&) = delete;
    HDC Dc() const { return m_dc; }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

// The screen's device context, released on leaving.
class ScreenDc {
public:
    ScreenDc() : m_dc(::GetDC(nullptr)) {}
    ~ScreenDc() {
        if (m_dc)
            ::ReleaseDC(nullptr, m_dc);
    }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    HDC Dc() const { return m_dc; }

private:
    HDC m_dc;
};

} // namespace

OwnedBitmap LoadScaledBitmap(UINT resourceId, UINT dpi) {
    OwnedBitmap original(static_cast<HBITMAP>(::LoadImageW(
        ::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId), IMAGE_BITMAP, 0, 0, 0)));
    BITMAP info = {};
    if (!original || !::GetObjectW(original.get(), sizeof info, &info) || dpi == 0)
        return nullptr;
    // At 96 dpi the loaded bitmap is already the right size and is handed over as it is.
    if (dpi == 96)
        return original;
    // MulDiv rounds to the nearest: 15 pixels at 120 dpi are 18.75, so 19.
    const int width = ::MulDiv(info.bmWidth, static_cast<int>(dpi), 96);
    const int height = ::MulDiv(info.bmHeight, static_cast<int>(dpi), 96);
    const ScreenDc screen;
    if (!screen.Dc() || width <= 0 || height <= 0)
        return nullptr;
    // Made to match the screen: a new memory context holds a monochrome bitmap and would yield
    // another.
    OwnedBitmap scaled(::CreateCompatibleBitmap(screen.Dc(), width, height));
    if (!scaled)
        return nullptr;
    // Declared after the bitmaps, so destroyed before them: a bitmap still selected into a context
    // cannot be deleted.
    const SelectedBitmap from(screen.Dc(), original.get());
    const SelectedBitmap to(screen.Dc(), scaled.get());
    if (!from.Dc() || !to.Dc())
        return nullptr;
    ::SetStretchBltMode(to.Dc(), HALFTONE);
    ::SetBrushOrgEx(to.Dc(), 0, 0, nullptr);
    if (!::StretchBlt(to.Dc(), 0, 0, width, height, from.Dc(), 0, 0, info.bmWidth, info.bmHeight,
                      SRCCOPY))
        return nullptr;
    return scaled;
}
