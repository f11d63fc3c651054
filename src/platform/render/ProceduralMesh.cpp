/*
 * Makes the built-in meshes from formulas, chosen by name and at full or reduced detail.
 * BuildProceduralMesh empties the output, turns away names outside its list and passes the others
 * to Character, TrampolineBed or Primitive. Each of these appends geometry through a Builder and
 * then calls Finish, which settles the triangles; the character and the bed go on to add blend
 * shapes from displacement formulas. The vertices must all be in place before a shape is added,
 * since it holds one delta per vertex, and Bounds comes last because it measures the shapes too.
 */
#include "platform/render/ProceduralMesh.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

namespace platform
{
namespace
{
// A point of a profile turned round an axis: its distance from the axis, its height, and the
// normal in the (out, up) plane. Two neighbours at the same place with different normals make a
// crease (their band has no area and is dropped).
struct ProfilePoint
{
    float radius;
    float y;
    float nOut;
    float nUp;
};

// Revolve and Ellipsoid lay lengths along these axes as they are, so the axes must be
// perpendicular and of unit length.
struct Frame
{
    Vec3 origin;
    Vec3 right{1, 0, 0};
    Vec3 up{0, 1, 0};
    Vec3 forward{0, 0, 1};
};

// The frame whose up runs from a to b, centred between them.
Frame FrameAlong(Vec3 a, Vec3 b)
{
    Frame f;
    f.origin = (a + b) * 0.5f;
    f.up = (b - a).Normalized();
    // The helper must not run along up, or the cross product vanishes: y serves until up is steep,
    // then x takes over. For up = (0, 0, 1) this gives right = (1, 0, 0) and forward = (0, -1, 0).
    Vec3 side = std::fabs(f.up.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    f.right = Cross(side, f.up).Normalized();
    f.forward = Cross(f.right, f.up);
    return f;
}

// Appends to a mesh it does not own. parts_ runs parallel to the mesh's vertices, so the mesh must
// be empty at the start and grow through Vertex alone; otherwise AddShape would look up the wrong
// part.
class Builder
{
public:
    Builder(MeshData& m, int detail) : m_(m), detail_(detail) {}

    // Fewer segments for the far version of a mesh.
    int Steps(int n, int least) const { return detail_ > 0 ? std::max(least, n / 2) : n; }

    // Part and colour are stamped on each vertex as it is made, so they are set before the
    // geometry they belong to and hold until changed.
    int part = 0;
    Color color = Color::White();

    uint32_t Vertex(Vec3 p, Vec3 n, Vec2 uv)
    {
        m_.vertices.push_back({p, n.Normalized(), uv, color});
        parts_.push_back(part);
        return static_cast<uint32_t>(m_.vertices.size() - 1);
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c) { m_.indices.insert(m_.indices.end(), {a, b, c}); }
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
    {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    // Sweeps the profile round the frame's up axis: one row of vertices per profile point, with
    // neighbouring rows joined by quads. The texture's v falls from 1 at the first point to 0 at
    // the last by row number, not by distance along the profile.
    void Revolve(const std::vector<ProfilePoint>& profile, int segments, const Frame& f)
    {
        // Callers pass the full count, as it is reduced here: for a far mesh 20 segments become
        // 10, and 8 become 6, the least allowed.
        segments = Steps(segments, 6);
        const uint32_t base = static_cast<uint32_t>(m_.vertices.size());
        const int rows = static_cast<int>(profile.size());
        for (int j = 0; j < rows; ++j)
        {
            const ProfilePoint& q = profile[size_t(j)];
            // One vertex more than there are segments: the last lies on the first but has u = 1
            // instead of 0, so the texture does not run backwards across the seam.
            for (int i = 0; i <= segments; ++i)
            {
                const float u = float(i) / float(segments);
                const float phi = u * 2 * Pi;
                const Vec3 dir = f.right * std::cos(phi) + f.forward * std::sin(phi);
                Vertex(f.origin + dir * q.radius + f.up * q.y, dir * q.nOut + f.up * q.nUp,
                       Vec2(u, rows > 1 ? 1.0f - float(j) / float(rows - 1) : 0.0f));
            }
        }
        const uint32_t stride = uint32_t(segments + 1);
        for (int j = 0; j + 1 < rows; ++j)
            for (int i = 0; i < segments; ++i)
            {
                const uint32_t a = base + uint32_t(j) * stride + uint32_t(i);
                // Which way this quad faces depends on the direction of the profile; Finish turns
                // its triangles to match the normals.
                Quad(a, a + 1, a + 1 + stride, a + stride);
            }
    }

    // An ellipsoid with the given radii along the frame's right, up and forward axes.
    void Ellipsoid(const Frame& f, Vec3 radii, int rings, int segments)
    {
        rings = Steps(rings, 4);
        segments = Steps(segments, 6);
        const uint32_t base = static_cast<uint32_t>(m_.vertices.size());
        for (int j = 0; j <= rings; ++j)
        {
            const float v = float(j) / float(rings);
            const float theta = v * Pi;
            for (int i = 0; i <= segments; ++i)
            {
                const float u = float(i) / float(segments);
                const float phi = u * 2 * Pi;
                const Vec3 unit(std::sin(theta) * std::cos(phi), std::cos(theta),
                                std::sin(theta) * std::sin(phi));
                const Vec3 local(unit.x * radii.x, unit.y * radii.y, unit.z * radii.z);
                // A stretched sphere's normal is divided by the radii where the position is
                // multiplied by them, so it leans towards the shorter axes. No radius may be zero.
                // Vertex brings the result to unit length.
                const Vec3 nLocal(unit.x / radii.x, unit.y / radii.y, unit.z / radii.z);
                Vertex(f.origin + f.right * local.x + f.up * local.y + f.forward * local.z,
                       f.right * nLocal.x + f.up * nLocal.y + f.forward * nLocal.z, Vec2(u, 1 - v));
            }
        }
        const uint32_t stride = uint32_t(segments + 1);
        for (int j = 0; j < rings; ++j)
            for (int i = 0; i < segments; ++i)
            {
                const uint32_t a = base + uint32_t(j) * stride + uint32_t(i);
                Quad(a, a + 1, a + 1 + stride, a + stride);
            }
    }

    // The two caps form one profile, and the band between their equators becomes the straight
    // wall. The radius comes on top of the segment: ends 0.5 apart with radius 0.25 make a capsule
    // 1 long. The points a and b must differ, or the axis has no direction.
    void Capsule(Vec3 a, Vec3 b, float radius, int rings, int segments)
    {
        rings = Steps(rings, 2);
        const float half = (b - a).Length() * 0.5f;
        std::vector<ProfilePoint> profile;
        for (int j = 0; j <= rings; ++j) // top cap, tip first
        {
            const float t = float(j) / float(rings) * Pi * 0.5f;
            profile.push_back({radius * std::sin(t), half + radius * std::cos(t), std::sin(t), std::cos(t)});
        }
        // The equator is pushed again at the other end, at -half, and the cap then closes towards
        // its tip, where sin(t) falls to about 0.
        for (int j = 0; j <= rings; ++j)
        {
            const float t = Pi * 0.5f + float(j) / float(rings) * Pi * 0.5f;
            profile.push_back({radius * std::sin(t), -half + radius * std::cos(t), std::sin(t), std::cos(t)});
        }
        Revolve(profile, segments, FrameAlong(a, b));
    }

    // Each face gets four vertices of its own, 24 in all, so that normals and texture corners are
    // not shared across an edge. On the three negative faces u and v wind against the normal,
    // which Finish puts right.
    void Box(Vec3 center, Vec3 size)
    {
        const Vec3 h = size * 0.5f;
        const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int a = 0; a < 3; ++a)
            for (float sign : {1.0f, -1.0f})
            {
                const Vec3 n = axes[a] * sign;
                const Vec3 u = axes[(a + 1) % 3];
                const Vec3 v = axes[(a + 2) % 3];
                const Vec3 c = center + Scale(n, h);
                const Vec3 du = Scale(u, h), dv = Scale(v, h);
                const uint32_t i0 = Vertex(c - du - dv, n, {0, 0});
                const uint32_t i1 = Vertex(c + du - dv, n, {1, 0});
                const uint32_t i2 = Vertex(c + du + dv, n, {1, 1});
                const uint32_t i3 = Vertex(c - du + dv, n, {0, 1});
                Quad(i0, i1, i2, i3);
            }
    }

    // Drops triangles without area (the poles of a revolved profile) and winds every other one
    // the way its vertex normals face.
    void Finish()
    {
        std::vector<uint32_t> kept;
        kept.reserve(m_.indices.size());
        for (size_t t = 0; t + 2 < m_.indices.size(); t += 3)
        {
            uint32_t a = m_.indices[t], b = m_.indices[t + 1], c = m_.indices[t + 2];
            const MeshVertex &va = m_.vertices[a], &vb = m_.vertices[b], &vc = m_.vertices[c];
            const Vec3 face = Cross(vb.position - va.position, vc.position - va.position);
            // A small threshold rather than zero, because sin(Pi) in floats is not quite 0 and
            // leaves slivers at the poles. The value is a squared length of twice the triangle's
            // area.
            if (face.SqrLength() < 1e-14f)
                continue;
            // The summed vertex normals say which side is out, so the shape code above need not
            // care about winding, but its normals must point outwards.
            if (Dot(face, va.normal + vb.normal + vc.normal) < 0)
                std::swap(b, c);
            kept.insert(kept.end(), {a, b, c});
        }
        m_.indices.swap(kept);
    }

    int PartOf(size_t vertex) const { return parts_[vertex]; }

    // A blend shape from a displacement field (per part, at weight 100). Normals follow the
    // field's Jacobian, so a swelling bends the light the way the new surface would.
    void AddShape(std::string name, const std::function<Vec3(int part, Vec3 p)>& field)
    {
        MeshBlendShape s;
        s.name = std::move(name);
        s.positionDeltas.resize(m_.vertices.size());
        s.normalDeltas.resize(m_.vertices.size());
        constexpr float h = 1e-3f;
        for (size_t i = 0; i < m_.vertices.size(); ++i)
        {
            const int part = parts_[i];
            const Vec3 p = m_.vertices[i].position;
            const Vec3 n = m_.vertices[i].normal;
            const Vec3 d = field(part, p);
            s.positionDeltas[i] = d;
            // One column of the Jacobian of p + field(p), by central difference over 1 mm to each
            // side if units are metres. The field is therefore also asked about points just off
            // the surface, with the part held fixed.
            auto column = [&](Vec3 axis)
            { return axis + (field(part, p + axis * h) - field(part, p - axis * h)) / (2 * h); };
            const Vec3 jx = column({1, 0, 0}), jy = column({0, 1, 0}), jz = column({0, 0, 1});
            // The cofactor matrix maps normals: the inverse transpose, up to scale.
            const Vec3 moved = (Cross(jy, jz) * n.x + Cross(jz, jx) * n.y + Cross(jx, jy) * n.z).Normalized();
            // The delta is measured from the resting normal. Stretching x to double turns a normal
            // along (1, 1, 0) to (1, 2, 0), away from the stretch. Where the surface collapses and
            // no direction is left, the normal stays and the delta is zero.
            s.normalDeltas[i] = (moved.SqrLength() > 0 ? moved : n) - n;
        }
        m_.shapes.push_back(std::move(s));
    }

private:
    MeshData& m_;
    int detail_;
    std::vector<int> parts_;
};

// The box holds the resting mesh and each shape applied alone at its full deltas, so that a
// swollen figure is still covered.
void Bounds(MeshData& m)
{
    Vec3 mn(1e30f, 1e30f, 1e30f), mx(-1e30f, -1e30f, -1e30f);
    auto grow = [&](Vec3 p)
    {
        mn = Vec3(std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z));
        mx = Vec3(std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z));
    };
    for (size_t i = 0; i < m.vertices.size(); ++i)
    {
        grow(m.vertices[i].position);
        for (const MeshBlendShape& s : m.shapes)
            grow(m.vertices[i].position + s.positionDeltas[i]);
    }
    // With no vertices the box would stay inside out at 1e30, so it becomes a zero box.
    if (m.vertices.empty())
        mn = mx = Vec3();
    m.boundsMin = mn;
    m.boundsMax = mx;
}

// A smooth bump: 1 at the centre, about 0.37 one width away and about 0.02 at two widths.
float Gauss(float x, float centre, float width)
{
    const float t = (x - centre) / width;
    return std::exp(-t * t);
}

// Where a point lies along the segment a-b (0..1) and the nearest point of it.
Vec3 NearestOnSegment(Vec3 p, Vec3 a, Vec3 b, float& t)
{
    const Vec3 ab = b - a;
    // The segment must have length, as its square is the divisor. Clamping makes points beyond an
    // end measure from that end, which suits the round caps of a limb.
    t = Clamp01(Dot(p - a, ab) / ab.SqrLength());
    return a + ab * t;
}

// The figure's proportions: a big head on a round body, short limbs. Parts tell the blend
// shapes which piece a vertex belongs to.
enum CharacterPart
{
    Torso,
    Head,
    LeftArm,
    RightArm,
    LeftLeg,
    RightLeg,
    Eyes,
};
constexpr float TorsoY = 0.41f;
// Left is negative x; Mirror gives the right side. The foot's centre is 0.07 high and the leg's
// radius is 0.07, so the sole touches y = 0.
const Vec3 ShoulderL{-0.16f, 0.54f, 0}, HandL{-0.25f, 0.33f, 0.03f};
const Vec3 HipL{-0.085f, 0.25f, 0}, FootL{-0.085f, 0.07f, 0.01f};
Vec3 Mirror(Vec3 v)
{
    return {-v.x, v.y, v.z};
}

// Builds the figure from separate closed pieces that overlap instead of being joined: the torso
// reaches up to y = 0.62 while the head begins at 0.60. The shapes then move each piece by its
// part number, so pieces that must stay together need matching displacements.
void Character(MeshData& m, int detail)
{
    Builder b(m, detail);
    b.part = Torso;
    Frame torso;
    torso.origin = Vec3(0, TorsoY, 0);
    b.Ellipsoid(torso, Vec3(0.18f, 0.21f, 0.16f), 10, 16);
    b.part = Head;
    Frame head;
    head.origin = Vec3(0, 0.79f, 0);
    b.Ellipsoid(head, Vec3(0.2f, 0.19f, 0.19f), 10, 16);
    b.part = LeftArm;
    b.Capsule(ShoulderL, HandL, 0.055f, 3, 8);
    b.part = RightArm;
    b.Capsule(Mirror(ShoulderL), Mirror(HandL), 0.055f, 3, 8);
    b.part = LeftLeg;
    b.Capsule(HipL, FootL, 0.07f, 3, 8);
    b.part = RightLeg;
    b.Capsule(Mirror(HipL), Mirror(FootL), 0.07f, 3, 8);
    b.part = Eyes;
    // The colour holds for each later vertex, so the eyes are built last.
    b.color = Color(0.12f, 0.1f, 0.14f, 0);
    for (float side : {-1.0f, 1.0f})
    {
        Frame eye;
        // Each centre lies just under the head's surface, so only the front of the eye stands out
        // from the face.
        eye.origin = Vec3(side * 0.072f, 0.82f, 0.172f);
        b.Ellipsoid(eye, Vec3(0.03f, 0.042f, 0.02f), 4, 8);
    }
    b.Finish();

    // The sign that moves a limb away from the body: -1 on the left, +1 on the right.
    auto outward = [](int part) { return part == LeftArm || part == LeftLeg ? -1.0f : 1.0f; };
    b.AddShape("belly",
               [&](int part, Vec3 p)
               {
                   if (part == Torso)
                   {
                       // A ball round the navel, fullest at its height and in front, so the
                       // body rounds out below as well instead of spinning to a point.
                       const Vec3 navel(0, TorsoY - 0.05f, 0.02f);
                       const float w = 0.45f + 0.55f * Gauss(p.y, navel.y, 0.14f);
                       const Vec3 d = p - navel;
                       // At the navel's height w is 1, so a point at z = 0.15 moves by 0.13 * 1.15
                       // + 0.03, about 0.18. At 0.14 above or below, w has dropped to about 0.65.
                       return Vec3(d.x * 1.0f * w, d.y * 0.5f * w, d.z * 1.15f * w + 0.03f * w);
                   }
                   // The arms shift as a whole to make room for the belly. A constant displacement
                   // leaves their normals unchanged.
                   if (part == LeftArm || part == RightArm)
                       return Vec3(outward(part) * 0.11f, 0.01f, 0.02f);
                   if (part == LeftLeg || part == RightLeg)
                       return Vec3(outward(part) * 0.02f, 0, 0);
                   return Vec3();
               });
    b.AddShape("chest",
               [&](int part, Vec3 p)
               {
                   if (part == Torso)
                   {
                       const Vec3 chest(0, TorsoY + 0.1f, 0);
                       const float w = 0.25f + 0.75f * Gauss(p.y, chest.y, 0.1f);
                       const Vec3 d = p - chest;
                       return Vec3(d.x * 0.75f * w, d.y * 0.3f * w + 0.02f * w, d.z * 0.85f * w);
                   }
                   if (part == LeftArm || part == RightArm)
                       return Vec3(outward(part) * 0.07f, 0.02f, 0);
                   // Head and eyes rise by the same amount, or the eyes would slide over the face.
                   if (part == Head || part == Eyes)
                       return Vec3(0, 0.03f, 0);
                   return Vec3();
               });
    b.AddShape("arms",
               [&](int part, Vec3 p)
               {
                   if (part != LeftArm && part != RightArm)
                       return Vec3();
                   const Vec3 s = part == LeftArm ? ShoulderL : Mirror(ShoulderL);
                   const Vec3 h = part == LeftArm ? HandL : Mirror(HandL);
                   float t;
                   const Vec3 c = NearestOnSegment(p, s, h, t);
                   // Thickens the arm about its centre line, most at the middle: the radius of
                   // 0.055 grows by 1.25 times itself to about 0.124 there, and by 0.75 times to
                   // about 0.096 at the ends.
                   const float bulge = 0.75f + 0.5f * std::sin(Pi * t);
                   return (p - c) * bulge + Vec3(outward(part) * 0.04f, 0, 0);
               });
    b.AddShape("legs",
               [&](int part, Vec3 p)
               {
                   if (part != LeftLeg && part != RightLeg)
                       return Vec3();
                   const Vec3 hip = part == LeftLeg ? HipL : Mirror(HipL);
                   const Vec3 foot = part == LeftLeg ? FootL : Mirror(FootL);
                   float t;
                   const Vec3 c = NearestOnSegment(p, hip, foot, t);
                   // Even swelling along the whole leg, from a radius of 0.07 to 0.126, with a
                   // small shift outwards and up.
                   return (p - c) * 0.8f + Vec3(outward(part) * 0.03f, 0.02f, 0);
               });
    m.blobShadowRadius = 0.28f;
}

// The cushion's top: a dome on a short wall, radius 0.5.
constexpr float BedRadius = 0.5f;
constexpr float BedWall = 0.04f;
// How deep the slack shape dips the middle, from wherever the flattening left it.
constexpr float BedSag = 0.035f;
// Height of the resting cushion at distance r from the centre: 0.20 in the middle, falling to the
// wall's 0.04 at the rim. BedFlat ends at the same rim height, so flattening does not open a gap
// there.
float BedPuffed(float r)
{
    const float s = Clamp01(r / BedRadius);
    return BedWall + 0.16f * (1 - s * s);
}
float BedFlat(float r)
{
    const float s = Clamp01(r / BedRadius);
    return BedWall + 0.008f * (1 - s * s);
}

void TrampolineBed(MeshData& m, int detail)
{
    Builder b(m, detail);
    // Revolve reduces the segments round the axis but not the rows of a profile, so the rings are
    // reduced here: 10 become 5 for a far mesh.
    const int rings = b.Steps(10, 4);
    std::vector<ProfilePoint> top;
    for (int j = 0; j <= rings; ++j)
    {
        const float r = BedRadius * float(j) / float(rings);
        // The 0.32 is twice BedPuffed's 0.16 and must change with it, or the lighting no longer
        // fits the dome.
        const float slope = -0.32f * r / (BedRadius * BedRadius); // d(BedPuffed)/dr
        const Vec3 n = Vec3(-slope, 1, 0).Normalized();
        top.push_back({r, BedPuffed(r), n.x, n.y});
    }
    // The centre is lighter: the cushion reads as round even under a flat sun.
    const size_t firstTop = m.vertices.size();
    b.part = 0;
    b.Revolve(top, 32, Frame{});
    // Darkens from 1 at the centre to 0.88 at the rim. The loop runs to the last vertex, so it
    // must come before the wall is added, which keeps its white.
    for (size_t i = firstTop; i < m.vertices.size(); ++i)
    {
        const Vec3 p = m.vertices[i].position;
        const float s = std::sqrt(p.x * p.x + p.z * p.z) / BedRadius;
        const float k = 1.0f - 0.12f * s * s;
        m.vertices[i].color = Color(k, k, k, 1);
    }
    b.part = 1;
    // The wall repeats the rim with normals pointing straight out, giving a sharp edge. As part 1
    // it is left alone by both shapes, whose displacement is also zero at the rim, so top and wall
    // stay joined.
    b.Revolve({{BedRadius, BedWall, 1, 0}, {BedRadius, 0, 1, 0}}, 32, Frame{});
    b.Finish();
    b.AddShape("flatten",
               [](int part, Vec3 p)
               {
                   if (part != 0)
                       return Vec3();
                   const float r = std::sqrt(p.x * p.x + p.z * p.z);
                   // The difference between the two profiles, so full weight lands exactly on
                   // BedFlat: the centre drops by 0.152, from 0.20 to 0.048.
                   return Vec3(0, BedFlat(r) - BedPuffed(r), 0);
               });
    // Below the wall's top in the middle, so an empty bed reads as slack from above; the wall
    // and the outer edge stay where the frame holds them.
    b.AddShape("sag",
               [](int part, Vec3 p)
               {
                   if (part != 0)
                       return Vec3();
                   const float s = Clamp01(std::sqrt(p.x * p.x + p.z * p.z) / BedRadius);
                   // Added to a full flatten, this takes the centre from 0.048 to 0.013, below the
                   // wall's 0.04 yet still above the base at 0.
                   return Vec3(0, -BedSag * (1 - s * s), 0);
               });
}

// The simple shapes, mostly profiles handed to Revolve. A profile point listed twice with
// different normals makes a hard edge, as at the cylinder's rims. A name without a branch here
// adds no geometry.
void Primitive(std::string_view name, MeshData& m, int detail)
{
    Builder b(m, detail);
    if (name == "box")
        b.Box(Vec3(), Vec3::One());
    else if (name == "sphere")
        b.Ellipsoid(Frame{}, Vec3(0.5f, 0.5f, 0.5f), 10, 16);
    else if (name == "cylinder")
        b.Revolve({{0, 0.5f, 0, 1},
                   {0.5f, 0.5f, 0, 1},
                   {0.5f, 0.5f, 1, 0},
                   {0.5f, -0.5f, 1, 0},
                   {0.5f, -0.5f, 0, -1},
                   {0, -0.5f, 0, -1}},
                  20, Frame{});
    else if (name == "capsule")
        b.Capsule(Vec3(0, -0.25f, 0), Vec3(0, 0.25f, 0), 0.25f, 6, 16);
    else if (name == "cone")
    {
        const Vec3 slant = Vec3(1, 0.5f, 0).Normalized(); // sides rise 1 over a radius of 0.5
        b.Revolve({{0, 0.5f, slant.x, slant.y},
                   {0.5f, -0.5f, slant.x, slant.y},
                   {0.5f, -0.5f, 0, -1},
                   {0, -0.5f, 0, -1}},
                  20, Frame{});
    }
    else if (name == "torus")
    {
        std::vector<ProfilePoint> ring;
        const int steps = b.Steps(12, 6);
        // The last point repeats the first to close the tube, with its own v for the texture. The
        // tube's radius of 0.1 round a circle of 0.4 gives an outer radius of 0.5.
        for (int j = 0; j <= steps; ++j)
        {
            const float t = float(j) / float(steps) * 2 * Pi;
            ring.push_back({0.4f + 0.1f * std::cos(t), 0.1f * std::sin(t), std::cos(t), std::sin(t)});
        }
        b.Revolve(ring, 28, Frame{});
    }
    else if (name == "plane")
    {
        const Vec3 up(0, 1, 0);
        // C++ leaves the order of these four calls open, so the vertices may be stored in a
        // different order; the quad is still right, since each index arrives at its own corner.
        b.Quad(b.Vertex({-0.5f, 0, -0.5f}, up, {0, 0}), b.Vertex({0.5f, 0, -0.5f}, up, {1, 0}),
               b.Vertex({0.5f, 0, 0.5f}, up, {1, 1}), b.Vertex({-0.5f, 0, 0.5f}, up, {0, 1}));
    }
    else if (name == "disc")
        b.Revolve({{0, 0, 0, 1}, {0.5f, 0, 0, 1}}, 24, Frame{});
    else if (name == "coin")
    {
        // One face with its rim, from the centre out, then the edge; the other face mirrors it.
        const float d = 0.7071f;
        std::vector<ProfilePoint> face{{0, 0.035f, 0, 1},    {0.36f, 0.035f, 0, 1}, {0.36f, 0.035f, -d, d},
                                       {0.4f, 0.06f, -d, d}, {0.4f, 0.06f, 0, 1},   {0.47f, 0.06f, 0, 1},
                                       {0.47f, 0.06f, d, d}, {0.5f, 0.035f, d, d},  {0.5f, 0.035f, 1, 0}};
        std::vector<ProfilePoint> profile = face;
        // Walking back from the rim keeps the profile continuous: the two points at radius 0.5, y
        // = 0.035 and -0.035, form the outer edge between the faces. Height and upward normal
        // change sign, the outward normal does not.
        for (auto it = face.rbegin(); it != face.rend(); ++it)
            profile.push_back({it->radius, -it->y, it->nOut, -it->nUp});
        // The axis runs along z, so the coin stands upright with its faces towards +z and -z.
        b.Revolve(profile, 20, FrameAlong(Vec3(0, 0, -1), Vec3(0, 0, 1)));
        m.blobShadowRadius = 0.35f;
    }
    else if (name == "arrow")
    {
        const Vec3 up(0, 1, 0);
        // A strip 10 long and 1 wide, facing up. The texture's u grows towards -x and spans the
        // whole length once.
        b.Quad(b.Vertex({5, 0, -0.5f}, up, {0, 0}), b.Vertex({-5, 0, -0.5f}, up, {1, 0}),
               b.Vertex({-5, 0, 0.5f}, up, {1, 1}), b.Vertex({5, 0, 0.5f}, up, {0, 1}));
    }
    b.Finish();
}
} // namespace

// The views point at string literals, which live as long as the program. A new mesh needs its name
// here and a branch in the code that builds it: without the first it is refused, without the
// second it succeeds with an empty mesh.
const std::vector<std::string_view>& ProceduralMeshNames()
{
    static const std::vector<std::string_view> names{"box",       "sphere",        "cylinder", "capsule",
                                                     "cone",      "torus",         "plane",    "disc",
                                                     "character", "trampolineBed", "coin",     "arrow"};
    return names;
}

bool BuildProceduralMesh(std::string_view name, MeshData& out, int detail)
{
    // Cleared before the name is checked, so an unknown name returns false and leaves an empty
    // mesh, not the previous one. Names must match exactly, capitals included.
    out = MeshData{};
    const auto& names = ProceduralMeshNames();
    if (std::find(names.begin(), names.end(), name) == names.end())
        return false;
    if (name == "character")
        Character(out, detail);
    else if (name == "trampolineBed")
        TrampolineBed(out, detail);
    else
        Primitive(name, out, detail);
    Bounds(out);
    return true;
}
} // namespace platform
