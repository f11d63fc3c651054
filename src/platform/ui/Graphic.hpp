// What UI elements draw: images and text labels. Both need a RectTransform on their object: it
// gives them their rectangle, and without one they neither draw nor take pointer input.
//
// A graphic with raycastTarget set catches pointer presses on its rectangle (unless a canvas
// group above it lets them through) and so hides whatever lies under it from the pointer. Images
// catch them by default, text labels do not: a label over a button or over the joystick's area
// is rarely meant to swallow the tap.
#pragma once

#include "common/Math.hpp"
#include "platform/scene/Component.hpp"

#include <cstdint>
#include <string>

namespace platform
{
class Graphic : public Component
{
public:
    Color color = Color::White();
    bool raycastTarget = true;
};

class Image final : public Graphic
{
public:
    // The texture's path under the assets root; empty draws a plain rectangle of `color`.
    std::string sprite;
};

enum class TextAnchor
{
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text final : public Graphic
{
public:
    Text() { raycastTarget = false; }

    std::string text;
    // In canvas units.
    float fontSize = 36;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    // A font file under the assets root; empty for the renderer's default font.
    std::string font;

    const std::string& GetText() const { return text; }
    // Counts the changes, so a renderer lays the glyphs out again only when the string changed.
    void SetText(std::string value)
    {
        if (value != text)
        {
            text = std::move(value);
            ++version_;
        }
    }
    uint32_t Version() const { return version_; }

private:
    uint32_t version_ = 0;
};
} // namespace platform
