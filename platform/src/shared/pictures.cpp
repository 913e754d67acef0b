// Bitmaps and the images that show them, the same on every platform: one reader
// of the program's bitmap resources, and one rule for what a transparent image
// leaves out. The backend shows the pixels it is given.
#include <algorithm>
#include <utility>

#include "backend.h"

struct TBitmap::Image : BitmapPixels {};

TBitmap::TBitmap() : image_(std::make_unique<Image>()) {}
TBitmap::~TBitmap() = default;

void TBitmap::LoadFromResourceName(const AnsiString& name)
{
    const std::string bytes = layer::ReadPictureResource(name);
    Image read;
    if (!read_bitmap_file(bytes, read))
        throw Exception("picture resource \"" + name.str() + "\" is no readable bitmap");
    *image_ = std::move(read);
}

int TBitmap::Width() const
{
    return image_->width;
}
int TBitmap::Height() const
{
    return image_->height;
}

namespace {

// A picture made at one density shown at another: each of the screen's pixels
// shows the picture's pixel under its middle, so that at a whole ratio every
// pixel becomes a block of the same colour and nothing is smoothed.
BitmapPixels rescaled(const BitmapPixels& picture, int to_density, int from_density)
{
    BitmapPixels shown;
    shown.width = Rescaled(picture.width, to_density, from_density);
    shown.height = Rescaled(picture.height, to_density, from_density);
    shown.pixels.reserve(static_cast<std::size_t>(shown.width) * static_cast<std::size_t>(shown.height));
    // The picture's pixel, along one side, under the middle of the screen's pixel at.
    const auto source = [&](int at, int limit) {
        return static_cast<std::size_t>(
            std::min(limit - 1, static_cast<int>((2LL * at + 1) * from_density / (2LL * to_density))));
    };
    for (int y = 0; y < shown.height; ++y) {
        const std::size_t row = source(y, picture.height) * static_cast<std::size_t>(picture.width);
        for (int x = 0; x < shown.width; ++x)
            shown.pixels.push_back(picture.pixels[row + source(x, picture.width)]);
    }
    return shown;
}

}  // namespace

void TImage::PictureChanged()
{
    BitmapPixels shown = picture_.Bitmap().Pixels();
    const TForm* form = layer::FormOf(*this);
    if (form && !shown.pixels.empty() && form->PixelsPerInch() != form->FormLook().designed_density)
        shown = rescaled(shown, form->PixelsPerInch(), form->FormLook().designed_density);
    if (transparent_ && !shown.pixels.empty()) {
        // The bitmap's bottom-left colour is its transparent colour.
        const std::uint32_t clear =
            shown.pixels[static_cast<std::size_t>(shown.height - 1) * static_cast<std::size_t>(shown.width)];
        for (std::uint32_t& pixel : shown.pixels)
            if (pixel == clear) pixel = 0;
    }
    backend::ShowPicture(*this, std::move(shown));
}

void TImage::SetTransparent(bool transparent)
{
    if (transparent == transparent_) return;
    transparent_ = transparent;
    PictureChanged();
}
