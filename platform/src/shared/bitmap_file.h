// The reader of Windows bitmap files, in plain C++: fuzzed and tested by itself.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// A picture's pixels, top row first, each 0xAARRGGBB.
struct BitmapPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// The largest width and height a picture may have.
constexpr int MAX_BITMAP_SIDE = 4096;

// Reads an uncompressed Windows BMP of 1, 4, 8 or 24 bits a pixel, stored
// bottom-up or top-down, into opaque pixels. False where the bytes are no such
// bitmap, or one of more than MAX_BITMAP_SIDE pixels either way.
bool read_bitmap_file(std::string_view bytes, BitmapPixels& picture);
