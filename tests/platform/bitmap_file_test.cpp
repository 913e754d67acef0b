// The reader of the program's bitmap files: the pixels of every depth it takes,
// either way up, and every other file refused.
#include "bitmap_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A bitmap file, written here field by field. values are palette indices, or
// 0xRRGGBB colours at 24 bits, top row first.
struct Bmp {
    // The defaults make a readable 2 by 2 picture, so a test changes only what it is about. The
    // rows below fill the first five fields by position, so their order matters.
    std::int32_t width = 2;
    std::int32_t height = 2;
    std::uint16_t bits = 24;
    std::vector<std::uint32_t> palette;
    std::vector<std::uint32_t> values = {0x112233, 0x445566, 0x778899, 0xAABBCC};
    bool top_down = false;
    std::uint32_t compression = 0;
    std::uint32_t header_size = 40;
    std::uint16_t planes = 1;
    std::uint32_t colours_used = 0;  // the palette's size unless given

    // Writes the fields as they stand, without checking that they agree, which lets a test
    // describe a file that contradicts itself. values must hold at least width times height
    // entries.
    std::string file() const
    {
        std::string bytes = "BM";
        const auto put = [&bytes](std::uint32_t value, int size) {
            // Lowest byte first: 40 in four bytes becomes 28 00 00 00.
            for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i));
        };
        // Rows are padded to a multiple of four bytes: two pixels at 24 bits take 48 bits, so 8
        // bytes; three at 1 bit take 4.
        const std::size_t row_bytes = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
        // Counts the palette really written, not colours_used: 54 without one, 70 with four
        // colours.
        const std::size_t pixels_at = 14 + header_size + 4 * palette.size();
        put(static_cast<std::uint32_t>(pixels_at + row_bytes * static_cast<std::size_t>(height)), 4);
        put(0, 4);
        put(static_cast<std::uint32_t>(pixels_at), 4);
        put(header_size, 4);
        put(static_cast<std::uint32_t>(width), 4);
        // A negative height marks a file whose top row is stored first.
        put(static_cast<std::uint32_t>(top_down ? -height : height), 4);
        put(planes, 2);
        put(bits, 2);
        put(compression, 4);
        put(0, 4);
        put(2834, 4);
        put(2834, 4);
        put(colours_used ? colours_used : static_cast<std::uint32_t>(palette.size()), 4);
        put(0, 4);
        // The fields above always fill 54 bytes. A header of 124 is padded with zeros to 138, and
        // one of 12 is cut to 26, so the palette and pixels start where the header size says.
        bytes.resize(14 + header_size, '\0');
        for (const std::uint32_t colour : palette) put(colour, 4);  // blue, green, red, 0
        for (int stored = 0; stored < height; ++stored) {
            // Bottom-up, the first stored row is the picture's last: with height 2, stored 0 is y
            // 1.
            const int y = top_down ? stored : height - 1 - stored;
            std::string row(row_bytes, '\0');
            for (int x = 0; x < width; ++x) {
                const std::uint32_t value = values[static_cast<std::size_t>(y * width + x)];
                const std::size_t bit = static_cast<std::size_t>(x) * bits;
                if (bits >= 16) {  // whole bytes, lowest first
                    for (int i = 0; i < bits / 8; ++i)
                        row[bit / 8 + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
                    continue;
                }
                // The leftmost pixel takes the highest bits of its byte. At 4 bits, x 0 shifts by
                // 4 and x 1 by 0, so indices 3 and 2 pack to 0x32; at 1 bit, x 2 shifts by 5. The
                // bits already in the byte are kept.
                const auto packed = static_cast<unsigned char>(row[bit / 8]) | value << (8 - bits - bit % 8);
                row[bit / 8] = static_cast<char>(packed);
            }
            bytes += row;
        }
        return bytes;
    }
};

// The reader's pixels carry full alpha in the top byte, which the file's colours lack: 0x112233 is
// expected as 0xFF112233.
std::vector<std::uint32_t> opaque(std::vector<std::uint32_t> colours)
{
    for (std::uint32_t& colour : colours) colour |= 0xFF000000u;
    return colours;
}

// A bitmap and the pixels it must give, top row first, whichever way up it is stored.
struct Readable {
    const char* name;
    Bmp bmp;
    std::vector<std::uint32_t> pixels;
};

// Without this GoogleTest would describe a failing row by its raw bytes.
void PrintTo(const Readable& row, std::ostream* out)
{
    *out << row.name;
}

class ReadableBitmaps : public testing::TestWithParam<Readable> {};

TEST_P(ReadableBitmaps, GiveTheirPixelsTopRowFirst)
{
    // The expected pixels are the same both ways, as file() reorders the stored rows and not the
    // picture.
    for (const bool top_down : {false, true}) {
        Bmp bmp = GetParam().bmp;
        bmp.top_down = top_down;
        BitmapPixels picture;
        ASSERT_TRUE(read_bitmap_file(bmp.file(), picture)) << (top_down ? "top-down" : "bottom-up");
        EXPECT_EQ(picture.width, bmp.width);
        EXPECT_EQ(picture.height, bmp.height);
        EXPECT_EQ(picture.pixels, GetParam().pixels) << (top_down ? "top-down" : "bottom-up");
    }
}

// Red and green at half strength stand apart, so a wrong index or swapped channels change the
// pixels.
const std::vector<std::uint32_t> PALETTE = {0x000000, 0x800000, 0x008000, 0xFFFF00};

// At 1 and 4 bits the picture is three wide, so a row ends inside a byte and padding follows: the
// first row of one_bit, 1 0 1, is stored as 0xA0 and three zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Depths, ReadableBitmaps,
    testing::Values(
        Readable{"one_bit",
                 {3, 2, 1, {0x000000, 0xFFFFFF}, {1, 0, 1, 0, 0, 1}},
                 opaque({0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0xFFFFFF})},
        Readable{"four_bits",
                 {3, 2, 4, PALETTE, {3, 2, 1, 0, 1, 3}},
                 opaque({0xFFFF00, 0x008000, 0x800000, 0x000000, 0x800000, 0xFFFF00})},
        Readable{"eight_bits", {2, 2, 8, PALETTE, {2, 3, 0, 1}}, opaque({0x008000, 0xFFFF00, 0, 0x800000})},
        Readable{"twenty_four_bits", Bmp{}, opaque({0x112233, 0x445566, 0x778899, 0xAABBCC})},
        Readable{"a_larger_header",
                 [] {
                     Bmp bmp;
                     // The pixels move from byte 54 to 138, so a reader that assumed a 40-byte
                     // header would take them from the wrong place.
                     bmp.header_size = 124;
                     return bmp;
                 }(),
                 opaque({0x112233, 0x445566, 0x778899, 0xAABBCC})}),
    [](const testing::TestParamInfo<Readable>& row) { return std::string(row.param.name); });

struct Unreadable {
    const char* name;
    std::string file;
};

void PrintTo(const Unreadable& row, std::ostream* out)
{
    *out << row.name;
}

class UnreadableBitmaps : public testing::TestWithParam<Unreadable> {};

TEST_P(UnreadableBitmaps, AreRefused)
{
    BitmapPixels picture;
    EXPECT_FALSE(read_bitmap_file(GetParam().file, picture));
    EXPECT_TRUE(picture.pixels.empty()) << "nothing is read of a file that is refused";
}

// Applies the change before the file is written, so sizes and offsets follow it. A header value
// that must disagree with the rest is patched into the finished bytes instead.
template <class Change>
std::string file_with(Change change)
{
    Bmp bmp;
    change(bmp);
    return bmp.file();
}

// Each row departs from a readable file in one respect where it can, so that a refusal points to
// the rule it is named for.
INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableBitmaps,
    testing::Values(Unreadable{"empty", ""}, Unreadable{"not_a_bitmap", "GIF89a" + std::string(60, '\0')},
                    Unreadable{"shorter_than_its_headers", Bmp{}.file().substr(0, 50)},
                    Unreadable{"pixels_cut_short", Bmp{}.file().substr(0, Bmp{}.file().size() - 1)},
                    Unreadable{"sixteen_bits", file_with([](Bmp& b) { b.bits = 16; })},
                    Unreadable{"thirty_two_bits", file_with([](Bmp& b) { b.bits = 32; })},
                    Unreadable{"run_length_compressed", file_with([](Bmp& b) {
                                   // The depth, palette and indices all agree, leaving the
                                   // compression field as the reason to refuse.
                                   b.bits = 8;
                                   b.palette = PALETTE;
                                   b.values = {0, 1, 2, 3};
                                   b.compression = 1;
                               })},
                    Unreadable{"core_header", file_with([](Bmp& b) { b.header_size = 12; })},
                    Unreadable{"header_past_the_end",
                               Bmp{}.file().replace(14, 4, std::string("\xF0\xFF\xFF\xFF", 4))},
                    Unreadable{"two_planes", file_with([](Bmp& b) { b.planes = 2; })},
                    Unreadable{"no_width", file_with([](Bmp& b) {
                                   // No pixels are written, so the file ends with its headers at
                                   // 54 bytes.
                                   b.width = 0;
                                   b.values.clear();
                               })},
                    Unreadable{"the_lowest_height", file_with([](Bmp& b) {
                                                        // The file is written with one row, then bytes 22 to
                                                        // 25, the height, become 0x80000000. That is
                                                        // -2147483648, whose positive counterpart does not
                                                        // fit in 32 bits, so a reader cannot simply negate
                                                        // it.
                                                        b.height = 1;
                                                        b.values.resize(2);
                                                    }).replace(22, 4, std::string("\0\0\0\x80", 4))},
                    Unreadable{"too_wide", file_with([](Bmp& b) {
                                   // One past the greatest side, with a single row to keep the
                                   // file small and all its pixels present, so only the width is
                                   // at fault.
                                   b.width = MAX_BITMAP_SIDE + 1;
                                   b.height = 1;
                                   b.values.assign(static_cast<std::size_t>(b.width), 0);
                               })},
                    Unreadable{"palette_cut_short", file_with([](Bmp& b) {
                                   b.bits = 8;
                                   b.palette = PALETTE;
                                   b.values = {0, 1, 2, 3};
                                   // The header claims 200 colours, 800 bytes, but only four are
                                   // written and the whole file is 78 bytes long.
                                   b.colours_used = 200;
                               })},
                    Unreadable{"more_colours_than_bits", file_with([](Bmp& b) {
                                   b.bits = 1;
                                   b.palette = PALETTE;
                                   b.values = {0, 1, 1, 0};
                                   // One bit can choose between two colours only, so four are too
                                   // many even though all are present and the indices are 0 and 1.
                                   b.colours_used = 4;
                               })},
                    Unreadable{"index_past_the_palette", file_with([](Bmp& b) {
                                   b.bits = 4;
                                   b.palette = PALETTE;
                                   // Four bits can hold 5, but the palette's four colours end at
                                   // index 3. The bad index is the picture's last pixel, so
                                   // checking only the first ones would miss it.
                                   b.values = {0, 1, 2, 5};
                                   b.colours_used = 4;
                               })}),
    [](const testing::TestParamInfo<Unreadable>& row) { return std::string(row.param.name); });

}  // namespace
