// Small textures generated in code, named in materials (`mainTexture`) and images (`sprite`) like
// files, and found before any file of the same name:
//   arrow    white chevrons on clear, pointing along +u: a scrolling guide strip
//   dashes   a white dash on clear along u, for dashed outlines
//   checker  two greys in 2 x 2 squares
//   circle   a white disc on clear with a soft edge (joystick rings, dots, icons)
// White shapes take their colour from the material or the image.
#pragma once

#include "platform/render/ImageFile.hpp"

#include <string_view>

namespace platform
{
// False (and `out` left empty) for a name that is not one of the above.
bool BuildProceduralTexture(std::string_view name, ImageRgba& out);
} // namespace platform
