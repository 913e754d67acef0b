// The bitmap file reader under libFuzzer: any bytes are read or refused, never
// read beyond their end, and a picture that is read has a pixel for every place
// of its size.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bitmap_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    BitmapPixels picture;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (read_bitmap_file(bytes, picture) &&
        picture.pixels.size() !=
            static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
        __builtin_trap();
    return 0;
}
