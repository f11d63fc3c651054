// A static mesh: a name, its own material and a visibility switch (see Renderer).
#pragma once

#include "platform/render/Renderer.hpp"

namespace platform
{
class MeshRenderer final : public Renderer
{
};
} // namespace platform
