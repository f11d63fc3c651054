// What the renderer draws, without GL: the procedural meshes and the text layout.
#include "platform/render/FontAtlas.hpp"
#include "platform/render/ProceduralMesh.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using namespace platform;

namespace
{
// The checks run over the names that ProceduralMeshNames() returns, so a newly listed mesh is
// covered without an edit here. The size check applies just to names found in the table; a name
// missing from it still gets the index, winding, normal and shape-count checks.
TEST(RenderMesh, EveryNamedMeshHasValidIndicesOutwardWindingAndTheDocumentedSize)
{
    struct Size
    {
        Vec3 min, max;
    };
    const std::map<std::string_view, Size> sizes{
        {"box", {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}},
        {"sphere", {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}},
        {"cylinder", {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}},
        {"capsule", {{-0.25f, -0.5f, -0.25f}, {0.25f, 0.5f, 0.25f}}},
        {"cone", {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}},
        {"torus", {{-0.5f, -0.1f, -0.5f}, {0.5f, 0.1f, 0.5f}}},
        {"plane", {{-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}}},
        {"disc", {{-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}}},
        {"coin", {{-0.5f, -0.5f, -0.06f}, {0.5f, 0.5f, 0.06f}}},
        {"arrow", {{-5, 0, -0.5f}, {5, 0, 0.5f}}},
    };
    for (std::string_view name : ProceduralMeshNames())
    {
        SCOPED_TRACE(std::string(name));
        MeshData m;
        ASSERT_TRUE(BuildProceduralMesh(name, m));
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        int inward = 0;
        for (size_t t = 0; t < m.indices.size(); t += 3)
        {
            // ASSERT rather than EXPECT: the three indices are used to read the vertices right
            // below, so a bad one has to end the test first.
            for (size_t k = 0; k < 3; ++k)
                ASSERT_LT(m.indices[t + k], m.vertices.size());
            const MeshVertex &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]],
                             &c = m.vertices[m.indices[t + 2]];
            // The cross product points to the side from which the corners run anticlockwise. With
            // corners (0,0,0), (1,0,0), (0,1,0) it is (0,0,1), and three +z normals give a dot
            // product of 3, so the triangle faces out. The sum of normals needs no scaling, as
            // just the sign counts. A triangle of no area gives 0 and is counted as inward.
            const Vec3 face = Cross(b.position - a.position, c.position - a.position);
            inward += Dot(face, a.normal + b.normal + c.normal) <= 0;
        }
        EXPECT_EQ(inward, 0);
        for (const MeshVertex& v : m.vertices)
            EXPECT_NEAR(v.normal.Length(), 1.0f, 1e-4f);
        if (auto it = sizes.find(name); it != sizes.end())
        {
            EXPECT_TRUE(NearlyEqual(m.boundsMin, it->second.min, 1e-3f));
            EXPECT_TRUE(NearlyEqual(m.boundsMax, it->second.max, 1e-3f));
        }
        // A negative count is clamped to 0, so it is taken to mean a mesh without blend shapes.
        EXPECT_EQ(int(m.shapes.size()), std::max(0, KnownBlendShapeCount(name)));
    }
    MeshData none;
    // An unknown name must be refused and also leave the output mesh without vertices.
    EXPECT_FALSE(BuildProceduralMesh("teapot", none));
    EXPECT_TRUE(none.vertices.empty());
}

TEST(RenderMesh, TheFarVersionIsLighterWithTheSameSizeAndShapes)
{
    for (std::string_view name : ProceduralMeshNames())
    {
        SCOPED_TRACE(std::string(name));
        MeshData nearMesh, farMesh;
        ASSERT_TRUE(BuildProceduralMesh(name, nearMesh, 0));
        ASSERT_TRUE(BuildProceduralMesh(name, farMesh, 1));
        // Equal index counts are allowed here, since a mesh may have nothing to drop. The
        // character is held to a stricter rule below.
        EXPECT_LE(farMesh.indices.size(), nearMesh.indices.size());
        EXPECT_EQ(farMesh.shapes.size(), nearMesh.shapes.size());
        // The extents are compared, not the corners, and with a wider tolerance than the
        // documented sizes get. The shadow radius below must match exactly.
        EXPECT_TRUE(NearlyEqual(farMesh.boundsMax - farMesh.boundsMin,
                                nearMesh.boundsMax - nearMesh.boundsMin, 0.05f));
        EXPECT_EQ(farMesh.blobShadowRadius, nearMesh.blobShadowRadius);
    }
    MeshData nearChar, farChar;
    BuildProceduralMesh("character", nearChar, 0);
    BuildProceduralMesh("character", farChar, 1);
    // Less than half the indices: a near mesh of 3000 would need a far one below 1500.
    EXPECT_LT(farChar.indices.size() * 2, nearChar.indices.size());
}

TEST(RenderMesh, CharacterStandsOnTheOriginAndEachShapeSwellsItsOwnPart)
{
    MeshData m;
    ASSERT_TRUE(BuildProceduralMesh("character", m));
    // The lowest vertex should be at y = 0. A mesh without vertices yields 1, which fails the
    // check instead of dereferencing end().
    EXPECT_NEAR(m.vertices.empty() ? 1
                                   : std::min_element(m.vertices.begin(), m.vertices.end(),
                                                      [](const MeshVertex& a, const MeshVertex& b)
                                                      { return a.position.y < b.position.y; })
                                         ->position.y,
                0.0f, 0.01f);
    // The loop below indexes four shapes, so a different count stops the test here. The order
    // matters too: cases[s] is matched to shapes[s] by position.
    ASSERT_EQ(m.shapes.size(), 4u);
    // Where each shape pushes hardest: belly low on the body, chest high, arms out to the sides,
    // legs near the ground.
    struct Case
    {
        const char* name;
        float minY, maxY;
    };
    const Case cases[] = {
        {"belly", 0.2f, 0.55f}, {"chest", 0.4f, 0.75f}, {"arms", 0.25f, 0.6f}, {"legs", 0.0f, 0.3f}};
    for (size_t s = 0; s < 4; ++s)
    {
        const MeshBlendShape& shape = m.shapes[s];
        SCOPED_TRACE(cases[s].name);
        EXPECT_EQ(shape.name, cases[s].name);
        // Finds the vertex with the longest delta; on a tie the first one stays. The same index is
        // then used in m.vertices, because deltas run parallel to the vertices.
        size_t most = 0;
        for (size_t i = 0; i < shape.positionDeltas.size(); ++i)
            if (shape.positionDeltas[i].SqrLength() > shape.positionDeltas[most].SqrLength())
                most = i;
        EXPECT_GT(shape.positionDeltas[most].Length(), 0.05f);
        EXPECT_GE(m.vertices[most].position.y, cases[s].minY);
        EXPECT_LE(m.vertices[most].position.y, cases[s].maxY);
        // Swelling: the surface moves out along its normal, not in.
        EXPECT_GT(Dot(shape.positionDeltas[most], m.vertices[most].normal), 0);
    }
}

TEST(RenderMesh, TrampolineBedFlattensToAThinCushionAndSagsBelowItsWall)
{
    MeshData m;
    ASSERT_TRUE(BuildProceduralMesh("trampolineBed", m));
    ASSERT_EQ(m.shapes.size(), 2u);
    EXPECT_NEAR(m.boundsMax.y, 0.2f, 1e-3f);
    // The start values lie on the failing side of the checks. If no vertex were near the axis,
    // slackMiddle would stay at 1 and fail the test for being under 0.02.
    float flatTop = 0, slackMiddle = 1, slackEdge = 0;
    for (size_t i = 0; i < m.vertices.size(); ++i)
    {
        const Vec3 p = m.vertices[i].position;
        const float flat = p.y + m.shapes[0].positionDeltas[i].y;
        // The second shape is stacked on the first: its delta is added to the flattened height,
        // not to the puffed one, as when both weights are full.
        const float slack = flat + m.shapes[1].positionDeltas[i].y;
        flatTop = std::max(flatTop, flat);
        // Distance from the vertical axis splits the vertices: within 0.05 they are the middle and
        // the lowest is kept, beyond it the highest is kept, which is the rim.
        if (std::sqrt(p.x * p.x + p.z * p.z) < 0.05f)
            slackMiddle = std::min(slackMiddle, slack);
        else
            slackEdge = std::max(slackEdge, slack);
    }
    EXPECT_LT(flatTop, 0.06f);
    EXPECT_GT(flatTop, 0.03f);
    // Empty and slack: the middle lies under the wall's top (0.04), the rim still holds it.
    EXPECT_LT(slackMiddle, 0.02f);
    EXPECT_GT(slackMiddle, 0.0f);
    EXPECT_NEAR(slackEdge, 0.04f, 1e-3f);
}

// The font is loaded once for the suite and shared by its tests. If loading fails the pointer is
// null and SetUp skips the test, so a machine without the font reports skips, not failures.
class RenderText : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        font = new FontAtlas;
        std::string error;
        if (!font->Load(FontAtlas::DefaultFontPath(), error))
        {
            delete font;
            font = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete font;
        font = nullptr;
    }
    void SetUp() override
    {
        if (!font)
            GTEST_SKIP() << "no DejaVu Sans Bold at " << FontAtlas::DefaultFontPath();
    }
    struct Box
    {
        // The box starts inside out, so the first quad sets all four sides. Text that yields no
        // quads leaves it that way, with no rows.
        Vec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
        std::set<float> rows; // glyph bottoms rounded: one per line for capitals
    };
    // Dereferences font without a check; the skip in SetUp keeps test bodies from running when it
    // is null.
    static Box Lay(std::string_view text, TextAnchor anchor, Vec2 size, float fontSize = 40)
    {
        std::vector<TextQuad> quads;
        font->Layout(text, fontSize, anchor, size, quads);
        Box b;
        for (const TextQuad& q : quads)
        {
            b.min = Vec2(std::min(b.min.x, q.min.x), std::min(b.min.y, q.min.y));
            b.max = Vec2(std::max(b.max.x, q.max.x), std::max(b.max.y, q.max.y));
            // Rounding to tens merges small differences between glyphs of a line: bottoms at 98.7
            // and 103.2 both become 100, while the next line falls on another multiple.
            b.rows.insert(std::round(q.min.y / 10) * 10);
        }
        return b;
    }
    static FontAtlas* font;
};
FontAtlas* RenderText::font = nullptr;

TEST_F(RenderText, AnchorsPlaceTheTextInsideItsRectangle)
{
    const Vec2 size(600, 300);
    // The nine anchors are numbered row by row from the top left, y pointing up. Anchor 5 has 5 %
    // 3 = 2, the right column, and 5 / 3 = 1, the middle row. Reordering the enum would break this
    // arithmetic.
    for (int a = 0; a < 9; ++a)
    {
        const auto anchor = TextAnchor(a);
        SCOPED_TRACE(a);
        const Box b = Lay("LEVEL", anchor, size);
        const float cx = (b.min.x + b.max.x) / 2, cy = (b.min.y + b.max.y) / 2;
        // Quads carry the distance field's margin: a few units past the ink.
        EXPECT_GE(b.min.x, -6);
        EXPECT_LE(b.max.x, size.x + 6);
        switch (a % 3)
        {
        case 0:
            EXPECT_LT(b.min.x, 12);
            break;
        case 1:
            EXPECT_NEAR(cx, size.x / 2, 4);
            break;
        default:
            EXPECT_GT(b.max.x, size.x - 12);
        }
        switch (a / 3)
        {
        case 0:
            EXPECT_GT(b.max.y, size.y - 20);
            break;
        case 1:
            EXPECT_NEAR(cy, size.y / 2, 8);
            break;
        default:
            EXPECT_LT(b.min.y, 20);
        }
    }
}

TEST_F(RenderText, LinesBreakAtNewlinesAndBeforeWordsThatWouldCrossTheEdge)
{
    const Box wide = Lay("TAP TO START", TextAnchor::MiddleCenter, {2000, 400});
    EXPECT_EQ(wide.rows.size(), 1u);
    const float oneLine = wide.max.x - wide.min.x;
    // The width is taken from the measured line, so the test does not depend on the font's
    // metrics. At 0.6 of it the whole text cannot fit and has to break once.
    const Box narrow = Lay("TAP TO START", TextAnchor::MiddleCenter, {oneLine * 0.6f, 400});
    EXPECT_EQ(narrow.rows.size(), 2u);
    EXPECT_LE(narrow.max.x - narrow.min.x, oneLine * 0.6f + 1);
    EXPECT_EQ(Lay("LEVEL 3\nCOMPLETE", TextAnchor::MiddleCenter, {2000, 400}).rows.size(), 2u);
    // A word wider than the rectangle keeps a line to itself rather than vanishing.
    EXPECT_EQ(Lay("CONGRATULATIONS", TextAnchor::MiddleCenter, {50, 400}).rows.size(), 1u);
    // The size scales the layout.
    const Box big = Lay("TAP TO START", TextAnchor::MiddleCenter, {4000, 400}, 80);
    // Font size 80 against the default 40 doubles the width. The rectangle is wide enough that no
    // line break interferes.
    EXPECT_NEAR(big.max.x - big.min.x, oneLine * 2, 4);
}

TEST(RenderTextDecode, Utf8CharactersAndMalformedBytes)
{
    struct Case
    {
        std::string bytes;
        std::vector<uint32_t> codepoints;
    };
    // The payload bits are joined six at a time: C3 A9 is 3 << 6 | 0x29 = 0xE9, and E2 98 85 is
    // 0x2000 | 0x600 | 5 = 0x2605. After a bad sequence decoding resumes at the byte that broke
    // it, so 0x28 survives as itself. In these literals a hex escape swallows any hex digits that
    // follow; the '!' ends it.
    const Case cases[] = {
        {"Ab", {'A', 'b'}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x98\x85!", {0x2605, '!'}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC3", {0xFFFD}},                       // cut short
        {"\xE2\x28\xA1", {0xFFFD, 0x28, 0xFFFD}}, // a bad continuation
        {"\xFF", {0xFFFD}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint32_t> got;
        // The loop has no step of its own: NextCodepoint moves i forward, and must do so on
        // malformed bytes too or the loop would not end.
        for (size_t i = 0; i < c.bytes.size();)
            got.push_back(NextCodepoint(c.bytes, i));
        EXPECT_EQ(got, c.codepoints) << c.bytes;
    }
}
} // namespace
