// A bitmap of the program's resources drawn at a screen's scale: its size
// at 100% grown by dpi/96, resampled smoothly rather than in blocks.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

struct BitmapDeleter {
    void operator()(HBITMAP bitmap) const { ::DeleteObject(bitmap); }
};
using OwnedBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>;

// Null when the resource is missing or memory runs out.
OwnedBitmap LoadScaledBitmap(UINT resourceId, UINT dpi);
