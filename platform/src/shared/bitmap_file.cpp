/*
 * Decodes an uncompressed bitmap of 1, 4, 8 or 24 bits a pixel into opaque 32-bit pixels, top row
 * first. The headers, palette and pixel data are measured against the bytes given before the loops
 * run, because the small readers check no bounds themselves. The caller's picture is replaced only
 * after the last pixel is read, so a failure leaves it as it was.
 */
#include "bitmap_file.h"

#include <cstddef>
#include <utility>

namespace {

constexpr std::size_t FILE_HEADER = 14;  // "BM", the file's size, two reserved words, where the pixels start
constexpr std::size_t INFO_HEADER = 40;  // the smallest information header, BITMAPINFOHEADER

std::uint32_t little_endian(std::string_view bytes, std::size_t at, std::size_t size)
{
    std::uint32_t value = 0;
    // Starts from the last byte, the most significant: 0x10 0x02 gives 0x0210.
    for (std::size_t i = size; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::uint32_t colour_at(std::string_view bytes, std::size_t at)  // blue, green, red
{
    // Bytes 10 20 30 in hex become 0xFF302010: full alpha on top, blue lowest.
    return 0xFF000000u | little_endian(bytes, at, 3);
}

}  // namespace

bool read_bitmap_file(std::string_view bytes, BitmapPixels& picture)
{
    if (bytes.size() < FILE_HEADER + INFO_HEADER || bytes.substr(0, 2) != "BM") return false;
    const std::size_t pixels_at = little_endian(bytes, 10, 4);
    const std::size_t header_size = little_endian(bytes, FILE_HEADER, 4);
    const auto width = static_cast<std::int32_t>(little_endian(bytes, FILE_HEADER + 4, 4));
    const auto stored_height = static_cast<std::int32_t>(little_endian(bytes, FILE_HEADER + 8, 4));
    const std::uint32_t planes = little_endian(bytes, FILE_HEADER + 12, 2);
    const std::uint32_t bits = little_endian(bytes, FILE_HEADER + 14, 2);
    const std::uint32_t compression = little_endian(bytes, FILE_HEADER + 16, 4);
    std::size_t colours = little_endian(bytes, FILE_HEADER + 32, 4);

    const bool top_down = stored_height < 0;
    // This range check comes before the sign is turned, so the negation below cannot overflow.
    if (width <= 0 || width > MAX_BITMAP_SIDE || stored_height == 0 || stored_height < -MAX_BITMAP_SIDE ||
        stored_height > MAX_BITMAP_SIDE)
        return false;
    const int height = top_down ? -stored_height : stored_height;
    if (header_size < INFO_HEADER || header_size > bytes.size() - FILE_HEADER || planes != 1 ||
        compression != 0)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
    const std::size_t palette_at = FILE_HEADER + header_size;
    if (bits <= 8) {
        // A count of zero means a full palette, such as 256 colours at 8 bits.
        if (colours == 0) colours = std::size_t{1} << bits;
        if (colours > (std::size_t{1} << bits) || (bytes.size() - palette_at) / 4 < colours) return false;
    }
    // Rows are padded to whole groups of four bytes: 5 pixels at 24 bits are 120 bits, which take
    // 16 bytes.
    const std::size_t row_bytes = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    // Dividing the bytes left, rather than multiplying row size by height, keeps the test free of
    // overflow.
    if (pixels_at > bytes.size() || (bytes.size() - pixels_at) / row_bytes < static_cast<std::size_t>(height))
        return false;

    BitmapPixels read;
    read.width = width;
    read.height = height;
    read.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const std::size_t row =
            pixels_at + row_bytes * static_cast<std::size_t>(top_down ? y : height - 1 - y);
        std::uint32_t* out = &read.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)];
        for (int x = 0; x < width; ++x) {
            if (bits == 24) {
                out[x] = colour_at(bytes, row + static_cast<std::size_t>(x) * 3);
                continue;
            }
            const std::size_t bit = static_cast<std::size_t>(x) * bits;
            const auto byte = static_cast<unsigned char>(bytes[row + bit / 8]);
            // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1
            // by 0.
            const std::size_t index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
            // A palette may be shorter than the bits allow, so an index past its end rejects the
            // file.
            if (index >= colours) return false;
            out[x] = colour_at(bytes, palette_at + 4 * index);
        }
    }
    picture = std::move(read);
    return true;
}
