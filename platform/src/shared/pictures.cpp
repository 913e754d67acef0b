// Bitmaps and the images that show them, the same on every platform: one reader
// of the program's bitmap resources, and one rule for what a transparent image
// leaves out. The backend shows the pixels it is given.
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

void TImage::PictureChanged()
{
    BitmapPixels shown = picture_.Bitmap().Pixels();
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
