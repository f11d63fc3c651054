/*
 * Builds world-space shapes from a matrix and local sizes, then answers contact, overlap and ray
 * questions about them. The Make functions fill a WorldShape and finish with UpdateBounds.
 * ComputeContact picks a pair routine by kind, treating a sphere as a capsule whose core segment
 * has no length. A contact normal points the way the first shape is pushed out of the second, and
 * depth is how far. The pair routines write both even when they return false, so the return value
 * alone tells a hit. Ray directions must be unit length, because the sphere and capsule formulas
 * leave that length out.
 */
#include "platform/physics/Geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::collision
{
namespace
{
constexpr float Tiny = 1e-12f;

Vec3 Column(const Mat4& m, int i)
{
    return {m.m[i][0], m.m[i][1], m.m[i][2]};
}

float Comp(Vec3 v, int i)
{
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

Vec3 Abs(Vec3 v)
{
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

Vec3 ToBoxLocal(const WorldShape& box, Vec3 p)
{
    Vec3 d = p - box.center;
    return {Dot(d, box.axis[0]), Dot(d, box.axis[1]), Dot(d, box.axis[2])};
}

Vec3 FromBoxLocal(const WorldShape& box, Vec3 v)
{
    return box.axis[0] * v.x + box.axis[1] * v.y + box.axis[2] * v.z;
}

// Closest points of two segments, as parameters (s on [p1, q1], t on [p2, q2]).
void ClosestSegmentSegment(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2, float& s, float& t)
{
    Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
    if (a <= Tiny && e <= Tiny)
    {
        s = t = 0;
        return;
    }
    if (a <= Tiny)
    {
        s = 0;
        t = Clamp01(f / e);
        return;
    }
    float c = Dot(d1, r);
    if (e <= Tiny)
    {
        t = 0;
        s = Clamp01(-c / a);
        return;
    }
    float b = Dot(d1, d2);
    float denom = a * e - b * b;
    // The nearest s on the infinite lines, clamped to the first segment. For parallel lines denom
    // is near zero and s = 0 is as good a start as another, because t is derived from it next.
    s = denom > Tiny ? Clamp01((b * f - c * e) / denom) : 0.0f;
    t = (b * s + f) / e;
    // t left the second segment, so it is pinned to that end and s is solved again for the pinned
    // point. With segments (0,0,0)-(2,0,0) and (3,1,0)-(3,3,0), s clamps from 1.5 to 1, t comes
    // out as -0.5 and becomes 0, and s is again 1.
    if (t < 0)
    {
        t = 0;
        s = Clamp01(-c / a);
    }
    else if (t > 1)
    {
        t = 1;
        s = Clamp01((b - c) / a);
    }
}

// Sphere or capsule against sphere or capsule: the distance of their segments.
bool RoundRound(const WorldShape& s, const WorldShape& t, Contact& out)
{
    float ps, pt;
    ClosestSegmentSegment(s.a, s.b, t.a, t.b, ps, pt);
    Vec3 cs = Lerp(s.a, s.b, ps), ct = Lerp(t.a, t.b, pt);
    Vec3 d = cs - ct;
    float dist = d.Length();
    if (dist > 1e-6f)
        out.normal = d / dist;
    else
    {
        // Coincident cores: any direction separates them; prefer the one between the centres.
        Vec3 c = s.center - t.center;
        out.normal = c.SqrLength() > Tiny ? c.Normalized() : Vec3::Up();
    }
    // Two spheres of radius 0.5 with centres 0.8 apart give 0.2; a gap gives a negative depth and
    // a false result.
    out.depth = s.radius + t.radius - dist;
    return out.depth > 0;
}

// The parameter on local segment [pa, pb] nearest to the box [-h, h]. The squared distance is
// a convex sum of per-axis quadratics that switch at the slab planes, so the exact minimum lies
// in one of at most seven intervals between those switch points.
float NearestToBox(Vec3 pa, Vec3 pb, Vec3 h)
{
    Vec3 d = pb - pa;
    // Room for 0, 1 and two slab crossings on each of three axes, which is exactly eight.
    float cuts[8];
    int n = 0;
    cuts[n++] = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        float di = Comp(d, i);
        if (std::fabs(di) <= Tiny)
            continue;
        float p = Comp(pa, i), hi = Comp(h, i);
        for (float plane : {-hi, hi})
        {
            float c = (plane - p) / di;
            if (c > 0.0f && c < 1.0f)
                cuts[n++] = c;
        }
    }
    cuts[n++] = 1.0f;
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j)
            std::swap(cuts[j], cuts[j - 1]);

    float bestT = 0.0f, bestF = std::numeric_limits<float>::max();
    for (int k = 0; k + 1 < n; ++k)
    {
        float t0 = cuts[k], t1 = cuts[k + 1];
        // No switch point lies inside the interval, so the midpoint shows for the whole of it
        // which side of each slab the segment is on.
        float mid = 0.5f * (t0 + t1);
        // f(t) = A t^2 + B t + C on this interval, from the axes that lie outside their slab.
        float A = 0, B = 0;
        for (int i = 0; i < 3; ++i)
        {
            float p = Comp(pa, i), di = Comp(d, i), hi = Comp(h, i);
            float x = p + di * mid;
            float plane = x > hi ? hi : (x < -hi ? -hi : x);
            if (plane == x)
                continue;
            A += di * di;
            B += 2.0f * di * (p - plane);
        }
        // With A near zero the distance hardly changes over the interval, so its start serves. For
        // pa = (-3,0,0), pb = (3,0,0) and h = (1,1,1) the cuts are 0, 1/3, 2/3 and 1; the first
        // interval gives A = 36, B = -24 and t = 1/3, where the segment enters the box.
        float t = A > Tiny ? Clamp(-B / (2.0f * A), t0, t1) : t0;
        Vec3 p = pa + d * t;
        Vec3 q{Clamp(p.x, -h.x, h.x), Clamp(p.y, -h.y, h.y), Clamp(p.z, -h.z, h.z)};
        float f = (p - q).SqrLength();
        if (f < bestF)
        {
            bestF = f;
            bestT = t;
        }
    }
    return bestT;
}

// Sphere or capsule `s` against box `t`.
bool RoundBox(const WorldShape& s, const WorldShape& t, Contact& out)
{
    Vec3 pa = ToBoxLocal(t, s.a), pb = ToBoxLocal(t, s.b);
    Vec3 h = t.half;
    float u = (s.kind == ShapeKind::Capsule) ? NearestToBox(pa, pb, h) : 0.0f;
    Vec3 p = Lerp(pa, pb, u);
    Vec3 q{Clamp(p.x, -h.x, h.x), Clamp(p.y, -h.y, h.y), Clamp(p.z, -h.z, h.z)};
    Vec3 d = p - q;
    float dist2 = d.SqrLength();
    if (dist2 > 1e-12f)
    {
        float dist = std::sqrt(dist2);
        out.normal = FromBoxLocal(t, d / dist);
        out.depth = s.radius - dist;
        return out.depth > 0;
    }
    // The core touches the box: push out along the box axis that needs the least travel.
    out.depth = std::numeric_limits<float>::max();
    for (int i = 0; i < 3; ++i)
    {
        // Both ends of the core count, so the push clears the entire capsule. With half 1 and a
        // sphere of radius 0.5 at 0.8, lo is 0.3 and hi 1.3: up is 0.7, down is 2.3, and +axis
        // wins.
        float lo = std::min(Comp(pa, i), Comp(pb, i)) - s.radius;
        float hi = std::max(Comp(pa, i), Comp(pb, i)) + s.radius;
        float up = Comp(h, i) - lo;   // travel along +axis
        float down = hi + Comp(h, i); // travel along -axis
        if (up < out.depth)
        {
            out.depth = up;
            out.normal = t.axis[i];
        }
        if (down < out.depth)
        {
            out.depth = down;
            out.normal = -t.axis[i];
        }
    }
    return out.depth > 0;
}

// True for the unrotated frame alone: a box turned by 90 degrees, or mirrored by a negative scale,
// has other axes and goes through the general test.
bool IsAxisAligned(const WorldShape& b)
{
    return b.axis[0] == Vec3::Right() && b.axis[1] == Vec3::Up() && b.axis[2] == Vec3::Forward();
}

// Separating axes of two oriented boxes: three face normals each, nine edge crossings, all
// taken in the frame of `s` so an edge axis costs a few products. The least overlap gives the
// push; face axes win near-ties so resting boxes get clean normals. A separation of more than
// a centimetre on any axis ends the search, so a depth below that is not the largest gap.
bool BoxBox(const WorldShape& s, const WorldShape& t, Contact& out)
{
    constexpr float Decisive = -0.01f;
    const Vec3 d = s.center - t.center;
    const float hs[3] = {s.half.x, s.half.y, s.half.z};
    const float ht[3] = {t.half.x, t.half.y, t.half.z};

    if (IsAxisAligned(s) && IsAxisAligned(t))
    {
        // For unrotated boxes the three shared axes decide. With half sizes of 1 and d = (1.5,
        // 0.2, 0) the overlaps are 0.5, 1.8 and 2, so the push is 0.5 along +X.
        out.depth = std::numeric_limits<float>::max();
        for (int i = 0; i < 3; ++i)
        {
            float di = Comp(d, i);
            float overlap = hs[i] + ht[i] - std::fabs(di);
            if (overlap < out.depth)
            {
                out.depth = overlap;
                out.normal = di >= 0 ? s.axis[i] : -s.axis[i];
            }
        }
        return out.depth > 0;
    }

    float R[3][3], AbsR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            R[i][j] = Dot(s.axis[i], t.axis[j]);
            // The small addition widens the projected radii, so rounding on nearly parallel axes
            // does not pass for a separation.
            AbsR[i][j] = std::fabs(R[i][j]) + 1e-6f;
        }
    const float T[3] = {Dot(d, s.axis[0]), Dot(d, s.axis[1]), Dot(d, s.axis[2])};

    float best = std::numeric_limits<float>::max();
    Vec3 bestAxis = Vec3::Up();
    for (int i = 0; i < 3; ++i)
    {
        float rt = ht[0] * AbsR[i][0] + ht[1] * AbsR[i][1] + ht[2] * AbsR[i][2];
        float overlap = hs[i] + rt - std::fabs(T[i]);
        if (overlap < best)
        {
            best = overlap;
            bestAxis = T[i] >= 0 ? s.axis[i] : -s.axis[i];
        }
    }
    for (int j = 0; j < 3; ++j)
    {
        float rs = hs[0] * AbsR[0][j] + hs[1] * AbsR[1][j] + hs[2] * AbsR[2][j];
        float dist = T[0] * R[0][j] + T[1] * R[1][j] + T[2] * R[2][j];
        float overlap = rs + ht[j] - std::fabs(dist);
        if (overlap < best)
        {
            best = overlap;
            bestAxis = dist >= 0 ? t.axis[j] : -t.axis[j];
        }
    }
    if (best < Decisive)
    {
        out.normal = bestAxis;
        out.depth = best;
        return false;
    }
    // Kept apart from best, which edges may lower, so the handicap is measured against the faces.
    // With a face overlap of 0.2, an edge overlap has to be under 0.189.
    const float faceBest = best;
    for (int i = 0; i < 3; ++i)
    {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j)
        {
            // Squared length of the cross product of two unit axes. The radii and distance below
            // are measured along that unscaled product, so inv brings the overlap to real
            // distance: a cosine of 0.6 gives 0.64 and a factor of 1.25.
            float len2 = 1.0f - R[i][j] * R[i][j];
            if (len2 < 1e-6f)
                continue; // parallel edges: the face axes already cover this direction
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float rs = hs[i1] * AbsR[i2][j] + hs[i2] * AbsR[i1][j];
            float rt = ht[j1] * AbsR[i][j2] + ht[j2] * AbsR[i][j1];
            float dist = T[i2] * R[i1][j] - T[i1] * R[i2][j];
            float inv = 1.0f / std::sqrt(len2);
            float overlap = (rs + rt - std::fabs(dist)) * inv;
            // Separation on any axis is decisive; an edge push must clearly beat the faces.
            bool take = overlap < 0 ? overlap < best : (overlap < faceBest * 0.95f - 1e-3f && overlap < best);
            if (!take)
                continue;
            best = overlap;
            Vec3 axis = Cross(s.axis[i], t.axis[j]) * inv;
            bestAxis = dist >= 0 ? axis : -axis;
            if (best < Decisive)
                break;
        }
    }
    out.normal = bestAxis;
    out.depth = best;
    return best > 0;
}

// Solves t^2 + 2bt + cc = 0 and takes the nearer root. From 5 away, straight at a radius of 1, b =
// -5, cc = 24 and h = 1, so t = 4. A negative t means the sphere is behind the origin.
bool RaySphere(Vec3 o, Vec3 dir, Vec3 c, float r, float& t)
{
    Vec3 oc = o - c;
    float b = Dot(oc, dir);
    float cc = oc.SqrLength() - r * r;
    if (cc <= 0)
        return false; // starts inside
    float h = b * b - cc;
    if (h < 0)
        return false;
    t = -b - std::sqrt(h);
    return t >= 0;
}
} // namespace

// Shifts the bounds along with the points, so UpdateBounds need not run; axes, half sizes and
// radius do not depend on position.
void WorldShape::Translate(Vec3 d)
{
    center += d;
    a += d;
    b += d;
    bounds.min += d;
    bounds.max += d;
}

void WorldShape::UpdateBounds()
{
    if (kind == ShapeKind::Box)
    {
        // Each rotated half axis adds its absolute reach: a cube of half size 1 turned 45 degrees
        // about Y reaches about 1.414 in X and Z.
        Vec3 e = Abs(axis[0]) * half.x + Abs(axis[1]) * half.y + Abs(axis[2]) * half.z;
        bounds = {center - e, center + e};
    }
    else
    {
        Vec3 r{radius, radius, radius};
        bounds = {Vec3{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)} - r,
                  Vec3{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)} + r};
    }
}

bool SameShape(const WorldShape& x, const WorldShape& y)
{
    return x.kind == y.kind && x.center == y.center && x.half == y.half && x.a == y.a && x.b == y.b &&
           x.radius == y.radius && x.axis[0] == y.axis[0] && x.axis[1] == y.axis[1] && x.axis[2] == y.axis[2];
}

WorldShape MakeBox(const Mat4& m, Vec3 center, Vec3 size)
{
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.center = m.MultiplyPoint(center);
    const Vec3 fallback[3] = {Vec3::Right(), Vec3::Up(), Vec3::Forward()};
    float len[3];
    for (int i = 0; i < 3; ++i)
    {
        Vec3 c = Column(m, i);
        len[i] = c.Length();
        // Scale moves from the axes into the half sizes: size 2 under scale 3 gives half 3. A
        // column scaled to zero has no direction, so a world axis stands in and the box is flat
        // there.
        s.axis[i] = len[i] > 1e-12f ? c * (1.0f / len[i]) : fallback[i];
    }
    s.half = {std::fabs(size.x) * 0.5f * len[0], std::fabs(size.y) * 0.5f * len[1],
              std::fabs(size.z) * 0.5f * len[2]};
    s.a = s.b = s.center;
    s.UpdateBounds();
    return s;
}

WorldShape MakeSphere(const Mat4& m, Vec3 center, float radius)
{
    WorldShape s;
    s.kind = ShapeKind::Sphere;
    s.center = s.a = s.b = m.MultiplyPoint(center);
    // The result has to stay round, so the largest scale is used: radius 0.5 under scale (1, 2, 3)
    // becomes 1.5.
    float scale = std::max({Column(m, 0).Length(), Column(m, 1).Length(), Column(m, 2).Length()});
    s.radius = std::fabs(radius) * scale;
    s.UpdateBounds();
    return s;
}

WorldShape MakeCapsule(const Mat4& m, Vec3 center, float radius, float height, int direction)
{
    WorldShape s;
    s.kind = ShapeKind::Capsule;
    int k = (direction >= 0 && direction <= 2) ? direction : 1;
    s.center = m.MultiplyPoint(center);
    float len[3] = {Column(m, 0).Length(), Column(m, 1).Length(), Column(m, 2).Length()};
    float side = 0;
    for (int i = 0; i < 3; ++i)
        if (i != k)
            side = std::max(side, len[i]);
    s.radius = std::fabs(radius) * side;
    Vec3 along = Column(m, k);
    along = len[k] > 1e-12f ? along * (1.0f / len[k]) : Vec3::Up();
    // The caps take one radius from each end. Height 2 and radius 0.5 at scale 1 leave 0.5 on each
    // side of the centre; height 0.8 would give -0.1, is held at 0 and makes a sphere.
    float halfCore = std::max(0.0f, std::fabs(height) * len[k] * 0.5f - s.radius);
    s.a = s.center - along * halfCore;
    s.b = s.center + along * halfCore;
    s.UpdateBounds();
    return s;
}

float ClosestOnSegment(Vec3 p, Vec3 a, Vec3 b)
{
    Vec3 ab = b - a;
    float l2 = ab.SqrLength();
    return l2 > Tiny ? Clamp01(Dot(p - a, ab) / l2) : 0.0f;
}

bool ComputeContact(const WorldShape& s, const WorldShape& t, Contact& out)
{
    bool sBox = s.kind == ShapeKind::Box, tBox = t.kind == ShapeKind::Box;
    if (sBox && tBox)
        return BoxBox(s, t, out);
    if (!sBox && !tBox)
        return RoundRound(s, t, out);
    if (tBox)
        return RoundBox(s, t, out);
    // RoundBox takes the round shape first, so the arguments are swapped and the normal, which
    // then pushes t away from s, is turned round.
    bool hit = RoundBox(t, s, out);
    out.normal = -out.normal;
    return hit;
}

namespace
{
// `s`'s bounds against the axis-aligned box `t`. Points of a connected shape reach every height
// between its lowest and highest; where its bounds lie inside the box across, every such height
// inside the box is a point of both, and moving either by less than the margin keeps one.
bool HeldByBox(const WorldShape& s, const WorldShape& t)
{
    constexpr float Margin = 0.01f;
    const Vec3 lo = t.center - t.half, hi = t.center + t.half;
    int inside = 0;
    for (int i = 0; i < 3; ++i)
    {
        const float a0 = Comp(s.bounds.min, i), a1 = Comp(s.bounds.max, i);
        const float b0 = Comp(lo, i) + Margin, b1 = Comp(hi, i) - Margin;
        if (a1 < b0 || a0 > b1)
            return false;
        inside += a0 >= b0 && a1 <= b1;
    }
    // Two axes held inside are enough, as the third overlaps or the loop would have returned. Over
    // a wide floor box centred at 0 with half height 0.5, a sphere of radius 0.5 at height 0.8
    // starts at 0.3, below the 0.49 limit, so it is held.
    return inside >= 2;
}
} // namespace

// A quick yes: true means an overlap, while false leaves the question open, as it does for two
// spheres. Either shape may be the holding box, so both orders are tried.
bool SurelyOverlap(const WorldShape& s, const WorldShape& t)
{
    if (t.kind == ShapeKind::Box && IsAxisAligned(t) && HeldByBox(s, t))
        return true;
    return s.kind == ShapeKind::Box && IsAxisAligned(s) && HeldByBox(t, s);
}

// Distance and normal are written on a hit only. A ray that starts inside the shape or on its
// surface is a miss.
bool RayHit(const WorldShape& s, Vec3 origin, Vec3 dir, float maxDistance, float& distance, Vec3& normal)
{
    float t = 0;
    if (s.kind == ShapeKind::Box)
    {
        Vec3 o = ToBoxLocal(s, origin);
        Vec3 d{Dot(dir, s.axis[0]), Dot(dir, s.axis[1]), Dot(dir, s.axis[2])};
        float enter = -std::numeric_limits<float>::infinity();
        float exit = std::numeric_limits<float>::infinity();
        int enterAxis = -1;
        bool inside = true;
        for (int i = 0; i < 3; ++i)
        {
            float oi = Comp(o, i), di = Comp(d, i), hi = Comp(s.half, i);
            if (std::fabs(oi) > hi)
                inside = false;
            if (std::fabs(di) < Tiny)
            {
                if (std::fabs(oi) > hi)
                    return false;
                continue;
            }
            float t0 = (-hi - oi) / di, t1 = (hi - oi) / di;
            if (t0 > t1)
                std::swap(t0, t1);
            // The ray is in the box after it enters the last slab and before it leaves the first.
            // From x = -4 along +X at half 1, enter is 3, exit is 5 and the normal is -X.
            if (t0 > enter)
            {
                enter = t0;
                enterAxis = i;
            }
            exit = std::min(exit, t1);
        }
        if (inside || enterAxis < 0 || enter > exit || enter < 0 || enter > maxDistance)
            return false;
        distance = enter;
        normal = Comp(d, enterAxis) > 0 ? -s.axis[enterAxis] : s.axis[enterAxis];
        return true;
    }

    Vec3 seg = s.b - s.a;
    Vec3 near = Lerp(s.a, s.b, ClosestOnSegment(origin, s.a, s.b));
    if ((origin - near).SqrLength() <= s.radius * s.radius)
        return false;
    float best = std::numeric_limits<float>::infinity();
    Vec3 bestNormal;
    float segLen2 = seg.SqrLength();
    if (segLen2 > Tiny)
    {
        // The side of the capsule: the infinite cylinder, kept between the two cap centres.
        Vec3 oa = origin - s.a;
        float bard = Dot(seg, dir), baoa = Dot(seg, oa);
        // The terms are scaled by segLen2 to avoid a division. A is near zero for a ray parallel
        // to the core, which leaves the hit to the caps.
        float A = segLen2 - bard * bard;
        float B = segLen2 * Dot(oa, dir) - baoa * bard;
        float C = segLen2 * oa.SqrLength() - baoa * baoa - s.radius * s.radius * segLen2;
        float h = B * B - A * C;
        if (A > Tiny && h >= 0)
        {
            float tc = (-B - std::sqrt(h)) / A;
            // Projection onto the unnormalised core: 0 is one cap centre, segLen2 the other, and y
            // / segLen2 the fraction between them.
            float y = baoa + tc * bard;
            if (tc >= 0 && y > 0 && y < segLen2)
            {
                best = tc;
                bestNormal = (oa + dir * tc - seg * (y / segLen2)) / s.radius;
            }
        }
    }
    // For a sphere both centres coincide and this loop does the entire job; the strict comparison
    // drops the repeat.
    for (Vec3 c : {s.a, s.b})
        if (RaySphere(origin, dir, c, s.radius, t) && t < best)
        {
            best = t;
            bestNormal = (origin + dir * t - c) / s.radius;
        }
    if (best == std::numeric_limits<float>::infinity() || !(best <= maxDistance))
        return false;
    distance = best;
    normal = bestNormal.Normalized();
    return true;
}
} // namespace platform::collision
