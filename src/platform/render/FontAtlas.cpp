/*
 * Bakes a fixed set of a TrueType font's characters into one distance-field texture and lays out
 * text as quads that sample it. `Load` rasterises the glyphs, packs them into the texture and
 * sorts their records by codepoint; `Find` relies on that order. Measures are stored in pixels at
 * `BakeSize`, and `Layout` and `LineWidth` scale them by `fontSize / BakeSize`. Layout decodes
 * UTF-8, breaks lines by measured width, then places each glyph from a pen position with y up.
 */
#include "platform/render/FontAtlas.hpp"

#include "platform/files/ReadFile.hpp"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>

namespace platform
{
namespace
{
constexpr int Padding = 6; // texels of distance kept around each glyph
constexpr unsigned char OnEdge = 128;
// The value falls from 128 on the outline to 0 at 6 texels outside, exactly where the padding
// ends: 128 - 6 × 21.33 = 0.
constexpr float DistanceScale = float(OnEdge) / float(Padding);
constexpr int AtlasWidth = 1024;

std::vector<uint32_t> Charset()
{
    std::vector<uint32_t> cps;
    for (uint32_t c = 32; c < 127; ++c)
        cps.push_back(c);
    // 127 to 159 are control characters with nothing to draw.
    for (uint32_t c = 160; c < 256; ++c)
        cps.push_back(c);
    // Punctuation and symbols a casual game's labels reach for.
    for (uint32_t c : {0x2013u, 0x2014u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x2190u, 0x2191u,
                       0x2192u, 0x2193u, 0x2605u, 0x2606u, 0x2665u, 0x2713u, 0x2717u, 0xFFFDu})
        cps.push_back(c);
    return cps;
}
} // namespace

struct FontAtlas::Font
{
    stbtt_fontinfo info;
};

const char* FontAtlas::DefaultFontPath()
{
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}

FontAtlas::FontAtlas() = default;

FontAtlas::~FontAtlas()
{
    delete font_;
}

// Returns false with `error` set on failure. An unreadable file leaves the font loaded before
// untouched, because nothing is replaced until the read succeeds.
bool FontAtlas::Load(const std::string& path, std::string& error)
{
    // The largest fonts (whole CJK sets) are some 20 MB.
    constexpr size_t maxFontBytes = size_t(64) << 20;
    std::string data, problem;
    if (ReadWholeFile(path, maxFontBytes, data, problem) != ReadFileResult::Ok)
    {
        error = "cannot read the font " + path + ": " + problem;
        return false;
    }
    // `stbtt_fontinfo` points into these bytes rather than copying them, so they must stay alive
    // and unmoved as long as `font_` is used; kerning still reads them after baking.
    fontFile_.assign(data.begin(), data.end());
    delete font_;
    font_ = new Font;
    if (!stbtt_InitFont(&font_->info, fontFile_.data(), stbtt_GetFontOffsetForIndex(fontFile_.data(), 0)))
    {
        error = "not a TrueType font: " + path;
        delete font_;
        font_ = nullptr;
        return false;
    }
    scale_ = stbtt_ScaleForMappingEmToPixels(&font_->info, BakeSize);
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&font_->info, &ascent, &descent, &gap);
    ascent_ = float(ascent) * scale_;
    descent_ = float(descent) * scale_;
    lineGap_ = float(gap) * scale_;

    struct Bitmap
    {
        GlyphInfo glyph;
        unsigned char* sdf = nullptr;
        int w = 0, h = 0;
    };
    std::vector<Bitmap> bitmaps;
    for (uint32_t cp : Charset())
    {
        // Glyph 0 is the font's "missing" box, so such characters are left out and `Find` falls
        // back instead. The space is kept regardless, for its advance.
        if (stbtt_FindGlyphIndex(&font_->info, int(cp)) == 0 && cp != 32)
            continue;
        Bitmap b;
        b.glyph.codepoint = cp;
        int advance, bearing;
        stbtt_GetCodepointHMetrics(&font_->info, int(cp), &advance, &bearing);
        b.glyph.advance = float(advance) * scale_;
        int xoff = 0, yoff = 0;
        // Returns null for a glyph without an outline, such as the space, and leaves the sizes and
        // offsets at their zeros. The copy loop below then does nothing, and `Layout` emits no
        // quad because x0 equals x1.
        b.sdf = stbtt_GetCodepointSDF(&font_->info, scale_, int(cp), Padding, OnEdge, DistanceScale, &b.w,
                                      &b.h, &xoff, &yoff);
        b.glyph.x0 = float(xoff);
        b.glyph.x1 = float(xoff + b.w);
        // stb measures y downwards from the baseline; negating turns it up. With `yoff` -20 and
        // height 24 the glyph spans -4 to 20.
        b.glyph.y0 = -float(yoff + b.h);
        b.glyph.y1 = -float(yoff);
        bitmaps.push_back(b);
    }

    // Shelves, one texel apart so that linear filtering never bleeds a neighbour in.
    int x = 1, y = 1, shelf = 0;
    // Positions are settled for all glyphs first, because the texture's height, which the v
    // coordinates divide by, is known only after the last one is placed.
    std::vector<std::pair<int, int>> at(bitmaps.size());
    for (size_t i = 0; i < bitmaps.size(); ++i)
    {
        // A glyph that would cross the right border opens a new shelf below the tallest of the
        // current one: at x = 1000 a width of 30 needs 1031 of 1024 texels.
        if (x + bitmaps[i].w + 1 > AtlasWidth)
        {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        at[i] = {x, y};
        x += bitmaps[i].w + 1;
        shelf = std::max(shelf, bitmaps[i].h);
    }
    int height = 64;
    while (height < y + shelf + 1)
        height *= 2;
    width_ = AtlasWidth;
    height_ = height;
    pixels_.assign(size_t(width_) * size_t(height_), 0);
    glyphs_.clear();
    for (size_t i = 0; i < bitmaps.size(); ++i)
    {
        Bitmap& b = bitmaps[i];
        const auto [gx, gy] = at[i];
        for (int row = 0; row < b.h; ++row)
            std::copy_n(b.sdf + row * b.w, b.w, pixels_.begin() + long(gy + row) * width_ + gx);
        b.glyph.u0 = float(gx) / float(width_);
        b.glyph.v0 = float(gy) / float(height_);
        b.glyph.u1 = float(gx + b.w) / float(width_);
        b.glyph.v1 = float(gy + b.h) / float(height_);
        if (b.sdf)
            stbtt_FreeSDF(b.sdf, nullptr);
        glyphs_.push_back(b.glyph);
    }
    std::sort(glyphs_.begin(), glyphs_.end(),
              [](const GlyphInfo& a, const GlyphInfo& b) { return a.codepoint < b.codepoint; });
    return true;
}

// Binary search by codepoint. An absent character is shown as '?'; the result is null only when
// that is absent too, as before any font is loaded.
const GlyphInfo* FontAtlas::Find(uint32_t cp) const
{
    auto lookup = [&](uint32_t c) -> const GlyphInfo*
    {
        auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), c,
                                   [](const GlyphInfo& g, uint32_t v) { return g.codepoint < v; });
        return it != glyphs_.end() && it->codepoint == c ? &*it : nullptr;
    };
    if (const GlyphInfo* g = lookup(cp))
        return g;
    return lookup('?');
}

float FontAtlas::Kerning(uint32_t left, uint32_t right) const
{
    return font_ ? float(stbtt_GetCodepointKernAdvance(&font_->info, int(left), int(right))) * scale_ : 0.0f;
}

// Decodes one UTF-8 character and moves `i` past it. `i` must be below `s.size()`. Malformed input
// yields U+FFFD and still advances at least one byte, so loops over a string end.
uint32_t NextCodepoint(std::string_view s, size_t& i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80)
    {
        ++i;
        return c;
    }
    const int extra = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + size_t(extra) >= s.size())
    {
        ++i;
        return 0xFFFD;
    }
    // The mask strips the length bits from the lead byte. For C3 A9, C3 & 1F = 3, then 3 << 6 | 29
    // = E9, which is é.
    uint32_t cp = c & (0x3Fu >> extra);
    for (int k = 1; k <= extra; ++k)
    {
        const auto cc = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((cc & 0xC0) != 0x80)
        {
            // Stops at the offending byte rather than after it, so a valid character starting
            // there is not swallowed.
            i += size_t(k);
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3Fu);
    }
    i += size_t(extra) + 1;
    return cp;
}

float FontAtlas::LineWidth(std::string_view text, float fontSize) const
{
    const float s = fontSize / BakeSize;
    float w = 0;
    uint32_t prev = 0;
    for (size_t i = 0; i < text.size();)
    {
        const uint32_t cp = NextCodepoint(text, i);
        if (const GlyphInfo* g = Find(cp))
        {
            if (prev)
                w += Kerning(prev, cp) * s;
            w += g->advance * s;
        }
        prev = cp;
    }
    return w;
}

namespace
{
// Calls `line(begin, end)` for each line of `text` in order, as byte ranges. Walked twice by
// Layout (count, then place) so that a frame's texts allocate nothing.
template <class Width, class OnLine>
void BreakLines(std::string_view text, float maxWidth, Width width, OnLine line)
{
    // `<=` rather than `<`, so text ending in a newline yields a last empty line.
    size_t paragraph = 0;
    while (paragraph <= text.size())
    {
        size_t pEnd = text.find('\n', paragraph);
        if (pEnd == std::string_view::npos)
            pEnd = text.size();
        size_t start = paragraph, lastSpace = std::string_view::npos, i = paragraph;
        while (i < pEnd)
        {
            size_t wordEnd = text.find(' ', i);
            if (wordEnd == std::string_view::npos || wordEnd > pEnd)
                wordEnd = pEnd;
            // Breaks at the last space once the line including the next word is too wide. If "aa
            // bb" fits but "aa bb cc" does not, (0, 5) is emitted and "cc" is tried again as the
            // start of a line. With no space to break at, an overlong word is kept whole and
            // overflows. A `maxWidth` of 0 or less turns wrapping off.
            if (maxWidth > 0 && lastSpace != std::string_view::npos &&
                width(text.substr(start, wordEnd - start)) > maxWidth + 1e-3f)
            {
                line(start, lastSpace);
                start = lastSpace + 1;
                lastSpace = std::string_view::npos;
                continue;
            }
            if (wordEnd < pEnd)
                lastSpace = wordEnd;
            i = wordEnd + 1;
        }
        line(start, pEnd);
        paragraph = pEnd + 1;
    }
}

} // namespace

void FontAtlas::Layout(std::string_view text, float fontSize, TextAnchor alignment, Vec2 size,
                       std::vector<TextQuad>& out) const
{
    if (!Loaded() || text.empty() || fontSize <= 0)
        return;
    auto width = [&](std::string_view str) { return LineWidth(str, fontSize); };
    size_t lineCount = 0;
    // Counted first, since middle and lower alignment need the block's height before the first
    // line can be placed. Both walks must use the same width function to break alike.
    BreakLines(text, size.x, width, [&](size_t, size_t) { ++lineCount; });

    const float s = fontSize / BakeSize;
    const float lineHeight = (ascent_ - descent_ + lineGap_) * s;
    // stb's descent is negative, so subtracting it adds height. The gap belongs between lines, so
    // the last one's is taken off.
    const float block = float(lineCount) * lineHeight - lineGap_ * s;
    // Anchors run row by row: 5 gives column 2 and row 1, right and middle.
    const int column = int(alignment) % 3; // left, centre, right
    const int row = int(alignment) / 3;    // upper, middle, lower
    float top = size.y;
    if (row == 1)
        top = size.y * 0.5f + block * 0.5f;
    else if (row == 2)
        top = block;
    // y grows upwards from the box's bottom edge, so the first baseline lies one ascent below the
    // top and each further line is subtracted.
    float baseline = top - ascent_ * s;
    BreakLines(text, size.x, width,
               [&](size_t begin, size_t end)
               {
                   const std::string_view str = text.substr(begin, end - begin);
                   const float w = LineWidth(str, fontSize);
                   float pen = column == 0 ? 0 : column == 1 ? (size.x - w) * 0.5f : size.x - w;
                   uint32_t prev = 0;
                   for (size_t i = 0; i < str.size();)
                   {
                       const uint32_t cp = NextCodepoint(str, i);
                       const GlyphInfo* g = Find(cp);
                       if (!g)
                           continue;
                       if (prev)
                           pen += Kerning(prev, cp) * s;
                       if (g->x1 > g->x0)
                           out.push_back({{pen + g->x0 * s, baseline + g->y0 * s},
                                          {pen + g->x1 * s, baseline + g->y1 * s},
                                          {g->u0, g->v0},
                                          {g->u1, g->v1}});
                       pen += g->advance * s;
                       prev = cp;
                   }
                   baseline -= lineHeight;
               });
}
} // namespace platform
