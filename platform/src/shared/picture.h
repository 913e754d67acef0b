// Pictures, as every backend shows them. Private to the layer.
#pragma once

#include "bitmap_file.h"
#include "platform/controls.h"

struct TBitmap::Image : BitmapPixels {};
