// The surface a renderer draws its mesh with: plain values the drawing side reads each frame and
// uploads as it likes. Every renderer owns its own material, so changing one (scrolling an arrow's
// texture) never touches another object.
#pragma once

#include "common/Math.hpp"

#include <string>

namespace platform
{
struct Material
{
    Color color = Color::White();
    // A texture name the drawing side resolves; empty draws the colour alone.
    std::string mainTexture;
    // Texture coordinates are uv * mainTextureScale + mainTextureOffset; the texture repeats.
    Vec2 mainTextureOffset{0, 0};
    Vec2 mainTextureScale{1, 1};

    Color GetColor() const { return color; }
    void SetColor(Color c) { color = c; }
    const std::string& MainTexture() const { return mainTexture; }
    void SetMainTexture(std::string name) { mainTexture = std::move(name); }
    Vec2 MainTextureOffset() const { return mainTextureOffset; }
    void SetMainTextureOffset(Vec2 offset) { mainTextureOffset = offset; }
    Vec2 MainTextureScale() const { return mainTextureScale; }
    void SetMainTextureScale(Vec2 scale) { mainTextureScale = scale; }
};
} // namespace platform
