/*
 * Moves pictures between disk and memory through stb_image, and turns each failure into false with
 * a message in the caller's error string.
 */
#include "platform/render/ImageFile.hpp"

#include <stb_image.h>
#include <stb_image_write.h>

namespace platform
{
bool WritePng(const std::string& path, const ImageRgba& image, std::string& error)
{
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != size_t(image.width) * size_t(image.height) * 4)
    {
        error = "no picture to write to " + path;
        return false;
    }
    // Alpha is overwritten in a copy, so the caller's image stays as it was.
    std::vector<uint8_t> opaque = image.pixels;
    for (size_t i = 3; i < opaque.size(); i += 4)
        opaque[i] = 255;
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, opaque.data(), image.width * 4))
    {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool ReadImage(const std::string& path, ImageRgba& out, std::string& error)
{
    int w = 0, h = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds; channels receives the
    // file's own count and goes unused. On failure out is left untouched.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data)
    {
        error =
            "cannot read the picture " + path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "?");
        return false;
    }
    out.width = w;
    out.height = h;
    out.pixels.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return true;
}
} // namespace platform
