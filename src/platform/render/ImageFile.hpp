// Reading and writing pictures: PNG screenshots out, small textures and sprites in (stb_image).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform
{
struct ImageRgba
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // RGBA, rows top first

    // The pixel at (x, y) counted from the top-left corner.
    const uint8_t* At(int x, int y) const
    {
        return pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    }
};

// Writes the image as an opaque PNG (alpha is set to 255: a screenshot shows what the screen did).
bool WritePng(const std::string& path, const ImageRgba& image, std::string& error);
// PNG, JPEG, TGA, BMP; converted to RGBA.
bool ReadImage(const std::string& path, ImageRgba& out, std::string& error);
} // namespace platform
