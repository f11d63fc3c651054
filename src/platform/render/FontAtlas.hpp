// Text for the UI: a TrueType font baked into one signed-distance atlas, and the layout of a
// string inside a rectangle. No GL here: the renderer uploads the atlas and draws the quads.
//
// The atlas keeps, per glyph, the distance to the outline rather than its coverage (0.5 on the
// edge), so one bake stays sharp from small labels to big titles and can be outlined later.
//
// Layout works in the rectangle's own units, origin at its bottom-left corner, y up; fontSize is
// the em size in those units. Lines break at '\n' and, when a word would cross the rectangle's
// right edge, before that word (a word longer than the whole width stays on its own line).
// Text that does not fit vertically overflows the rectangle evenly around its anchor.
#pragma once

#include "common/Math.hpp"
#include "platform/ui/Graphic.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
struct GlyphInfo
{
    uint32_t codepoint = 0;
    // The quad around the pen position, in bake pixels, y up.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Atlas coordinates of its top-left and bottom-right corners (v grows downwards).
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float advance = 0;
};

struct TextQuad
{
    Vec2 min, max;     // layout units
    Vec2 uvMin, uvMax; // uvMin at the top-left corner
};

class FontAtlas
{
public:
    static constexpr float BakeSize = 48; // em size in atlas pixels
    // DejaVu Sans Bold where Debian's fonts-dejavu-core puts it.
    static const char* DefaultFontPath();

    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Bakes the printable ASCII and Latin-1 characters and a few symbols.
    bool Load(const std::string& path, std::string& error);
    bool Loaded() const { return !pixels_.empty(); }

    int Width() const { return width_; }
    int Height() const { return height_; }
    // One byte per texel, rows top first.
    const std::vector<uint8_t>& Pixels() const { return pixels_; }

    // The glyph for a character, '?' for one the atlas lacks.
    const GlyphInfo* Find(uint32_t codepoint) const;
    float Ascent() const { return ascent_; }   // bake pixels above the baseline
    float Descent() const { return descent_; } // below it, negative
    float LineGap() const { return lineGap_; }
    float Kerning(uint32_t left, uint32_t right) const;

    // Appends the quads of `text` laid out in a rectangle of `size`.
    void Layout(std::string_view text, float fontSize, TextAnchor alignment, Vec2 size,
                std::vector<TextQuad>& out) const;
    // The width of one line of text at fontSize (no line breaks considered).
    float LineWidth(std::string_view text, float fontSize) const;

private:
    struct Font;
    std::vector<uint8_t> fontFile_;
    Font* font_ = nullptr;
    std::vector<GlyphInfo> glyphs_; // sorted by codepoint
    std::vector<uint8_t> pixels_;
    int width_ = 0, height_ = 0;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    float scale_ = 1; // font units to bake pixels
};

// Decodes one UTF-8 character at `i` and moves past it; malformed bytes read as U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i);
} // namespace platform
