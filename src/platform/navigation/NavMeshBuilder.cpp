#include "platform/navigation/NavMeshBuilder.hpp"

#include "platform/log/Log.hpp"
#include "platform/navigation/NavMeshSurface.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/scene/Scene.hpp"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

namespace platform::navmesh
{
namespace
{
// ---------------------------------------------------------------------------------------------
// Colliders to Recast input
// ---------------------------------------------------------------------------------------------

Vec3 Column(const Mat4& m, int i)
{
    return {m.m[i][0], m.m[i][1], m.m[i][2]};
}

void AddTriangle(BuildInput& in, Vec3 a, Vec3 b, Vec3 c, Vec3 outward)
{
    // Recast takes a triangle's normal as (b - a) × (c - a) and calls it walkable when that
    // points up; mirrored transforms would turn faces inside out, so orient each by its side.
    if (Dot(Cross(b - a, c - a), outward) < 0)
        std::swap(b, c);
    int first = int(in.vertices.size() / 3);
    for (Vec3 v : {a, b, c})
        in.vertices.insert(in.vertices.end(), {v.x, v.y, v.z});
    in.triangles.insert(in.triangles.end(), {first, first + 1, first + 2});
}

// The 8 corners of a box in world space; bit 0, 1, 2 of the index pick +x, +y, +z.
void BoxCorners(const Mat4& m, Vec3 center, Vec3 size, Vec3 (&out)[8])
{
    Vec3 h{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f};
    for (int i = 0; i < 8; ++i)
        out[i] = m.MultiplyPoint(center + Vec3{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
}

void AddBox(BuildInput& in, const Mat4& m, Vec3 center, Vec3 size)
{
    Vec3 c[8];
    BoxCorners(m, center, size, c);
    // Each face: the axis it faces along, the side, and its corners in order around it.
    struct Face
    {
        int axis;
        float side;
        int v[4];
    };
    static constexpr Face faces[6] = {
        {0, -1, {0, 2, 6, 4}}, {0, 1, {1, 5, 7, 3}},  {1, -1, {0, 4, 5, 1}},
        {1, 1, {2, 3, 7, 6}},  {2, -1, {0, 1, 3, 2}}, {2, 1, {4, 6, 7, 5}},
    };
    for (const Face& f : faces)
    {
        Vec3 outward = Column(m, f.axis) * f.side;
        AddTriangle(in, c[f.v[0]], c[f.v[1]], c[f.v[2]], outward);
        AddTriangle(in, c[f.v[0]], c[f.v[2]], c[f.v[3]], outward);
    }
}

// The corners of an octagon around a circle of radius `r` at (x, z), drawn outside the circle
// so that it covers it. Few corners keep the cut's border, and so the mesh, simple.
void AddCircle(std::vector<float>& points, float x, float z, float r)
{
    constexpr int Sides = 8;
    float out = r / std::cos(Pi / Sides);
    for (int i = 0; i < Sides; ++i)
    {
        float a = 2 * Pi * (float(i) + 0.5f) / Sides;
        points.push_back(x + out * std::cos(a));
        points.push_back(z + out * std::sin(a));
    }
}

// A convex polygon (counter-clockwise x, z pairs) pushed out by `d`: each edge moves out along
// its normal; corners are mitred, or squared off where the miter would run far.
std::vector<float> Grow(const std::vector<float>& hull, float d)
{
    const size_t n = hull.size() / 2;
    std::vector<float> out;
    out.reserve(n * 4);
    auto at = [&](size_t i) { return Vec2{hull[2 * (i % n)], hull[2 * (i % n) + 1]}; };
    for (size_t i = 0; i < n; ++i)
    {
        Vec2 prev = at(i + n - 1), v = at(i), next = at(i + 1);
        Vec2 e1 = (v - prev).Normalized(), e2 = (next - v).Normalized();
        Vec2 n1{e1.y, -e1.x}, n2{e2.y, -e2.x};
        float c = 1 + Dot(n1, n2);
        if (c >= 0.5f)
        {
            Vec2 p = v + (n1 + n2) * (d / c);
            out.insert(out.end(), {p.x, p.y});
        }
        else
        {
            Vec2 p = v + (n1 + e1) * d, q = v + (n2 - e2) * d;
            out.insert(out.end(), {p.x, p.y, q.x, q.y});
        }
    }
    return out;
}

// A footprint: the hull of the points' circles of radius `round` (zero for a box), grown by
// `grow`, cut between `bottom` less an agent's height and `top`.
void AddFootprint(BuildInput& in, const std::vector<Vec3>& core, float round, float grow, float bottom,
                  float top, const NavMeshSettings& s)
{
    std::vector<float> points;
    points.reserve(core.size() * 16);
    for (Vec3 p : core)
    {
        if (round > 0)
            AddCircle(points, p.x, p.z, round + grow);
        else
            points.insert(points.end(), {p.x, p.z});
    }
    Footprint f;
    f.xz = ConvexHull(points);
    if (round <= 0 && f.xz.size() >= 6)
        f.xz = Grow(f.xz, grow);
    else if (round <= 0)
    {
        // A box seen edge-on from above: a line, or a point.
        points.clear();
        for (Vec3 p : core)
            AddCircle(points, p.x, p.z, grow);
        f.xz = ConvexHull(points);
    }
    f.minY = bottom - s.agentHeight;
    f.maxY = top;
    if (f.xz.size() >= 6)
        in.obstacles.push_back(std::move(f));
}

void AddObstacle(BuildInput& in, const Collider& collider, const NavMeshSettings& s)
{
    // Cells are cut when their centres fall inside the footprint, so the cut edge can fall
    // half a cell short: grow by that much more.
    const float grow = s.agentRadius + 0.5f * s.cellSize;
    const Mat4& m = collider.transform().LocalToWorld();
    float len[3] = {Column(m, 0).Length(), Column(m, 1).Length(), Column(m, 2).Length()};
    if (auto* box = dynamic_cast<const BoxCollider*>(&collider))
    {
        Vec3 c[8];
        BoxCorners(m, box->Center(), box->Size(), c);
        std::vector<Vec3> core(c, c + 8);
        float bottom = c[0].y, top = c[0].y;
        for (Vec3 v : c)
            bottom = std::min(bottom, v.y), top = std::max(top, v.y);
        AddFootprint(in, core, 0, grow, bottom, top, s);
    }
    else if (auto* sphere = dynamic_cast<const SphereCollider*>(&collider))
    {
        Vec3 p = m.MultiplyPoint(sphere->Center());
        float r = std::fabs(sphere->Radius()) * std::max({len[0], len[1], len[2]});
        AddFootprint(in, {p}, r, grow, p.y - r, p.y + r, s);
    }
    else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider))
    {
        // The same reading of scale as the physics world: the radius follows the widest of the
        // two cross axes, the length the capsule's own axis.
        int k = capsule->Direction() >= 0 && capsule->Direction() <= 2 ? capsule->Direction() : 1;
        float side = 0;
        for (int i = 0; i < 3; ++i)
            if (i != k)
                side = std::max(side, len[i]);
        float r = std::fabs(capsule->Radius()) * side;
        Vec3 along = len[k] > 1e-12f ? Column(m, k) * (1.0f / len[k]) : Vec3::Up();
        float halfCore = std::max(0.0f, std::fabs(capsule->Height()) * len[k] * 0.5f - r);
        Vec3 mid = m.MultiplyPoint(capsule->Center());
        Vec3 a = mid - along * halfCore, b = mid + along * halfCore;
        AddFootprint(in, {a, b}, r, grow, std::min(a.y, b.y) - r, std::max(a.y, b.y) + r, s);
    }
}

void AddFloor(BuildInput& in, const Collider& collider)
{
    if (auto* box = dynamic_cast<const BoxCollider*>(&collider))
    {
        AddBox(in, collider.transform().LocalToWorld(), box->Center(), box->Size());
        return;
    }
    // Round floors are rare enough to stand on their bounding boxes.
    platform::Bounds b = collider.Bounds();
    AddBox(in, Mat4::Identity(), b.Center(), b.Size());
}

// ---------------------------------------------------------------------------------------------
// Recast
// ---------------------------------------------------------------------------------------------

// Keeps the first error Recast reports, for the log line that says why there is no mesh.
class BuildContext final : public rcContext
{
public:
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string error;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override
    {
        if (category == RC_LOG_ERROR && error.empty())
            error.assign(msg, size_t(std::max(len, 0)));
    }
};

struct RecastFree
{
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastFree>;

constexpr unsigned short WalkableFlag = 1;
// Past this many cells the voxel grid alone would take gigabytes: the cell size is wrong.
constexpr long long MaxCells = 4096LL * 4096LL;
// A polygon reference is 32 bits: tile, polygon within the tile, and a salt of at least 10 bits
// that Detour uses to tell a stale reference. 12 bits of tiles leave 1,024 polygons per tile.
constexpr int MaxTileBits = 12;
constexpr int RefBits = 22; // tile and polygon bits together

struct DetourFree
{
    void operator()(unsigned char* p) const { dtFree(p); }
};

// One tile's mesh, in Detour's format.
struct TileOutput
{
    std::unique_ptr<unsigned char, DetourFree> data;
    int dataSize = 0;
    int polygons = 0;
    int vertices = 0;
    std::string error;
};

TileOutput Fail(TileOutput out, const std::string& step, const BuildContext& ctx)
{
    out.error = step + (ctx.error.empty() ? "" : ": " + ctx.error);
    return out;
}

// What every tile shares: the whole floor's grid, the triangles' areas, Recast's settings.
struct Plan
{
    rcConfig cfg{};    // the whole floor; a tile's own copy moves the bounds and adds a border
    int tileCells = 0; // cells along a tile's side, 0 when the floor builds as one piece
    int tilesX = 1, tilesZ = 1;
    int tileBits = 0;
    // The triangles worth rasterising (three vertex indices each) and whether each is walkable.
    std::vector<int> triangles;
    std::vector<unsigned char> areas;
    // Every walkable triangle at one height: the polygons' corners give every height exactly,
    // and the detail mesh would only cost.
    bool flat = false;
};

bool Overlaps(const float* amin, const float* amax, const float* bmin, const float* bmax)
{
    return amin[0] <= bmax[0] && amax[0] >= bmin[0] && amin[2] <= bmax[2] && amax[2] >= bmin[2];
}

// The Recast pipeline over the part of the floor inside `cfg`'s bounds. With a border, the
// bounds reach that many cells past the tile on every side, so that erosion and regions see the
// neighbours' floor, and the polygons are clipped back to the tile.
TileOutput BuildTile(const BuildInput& in, const Plan& plan, rcConfig cfg, int tx, int tz,
                     const NavMeshSettings& s)
{
    TileOutput out;
    BuildContext ctx;
    const int nverts = int(in.vertices.size() / 3);

    // 1. Voxels: the floor's triangles, walkable where they face up within the slope.
    const bool whole = plan.tileCells == 0;
    std::vector<int> tileTris;
    std::vector<unsigned char> tileAreas;
    if (!whole)
    {
        for (size_t t = 0; t < plan.areas.size(); ++t)
        {
            const int* v = &plan.triangles[t * 3];
            float tmin[3], tmax[3];
            rcVcopy(tmin, &in.vertices[size_t(v[0]) * 3]);
            rcVcopy(tmax, tmin);
            for (int k = 1; k < 3; ++k)
            {
                rcVmin(tmin, &in.vertices[size_t(v[k]) * 3]);
                rcVmax(tmax, &in.vertices[size_t(v[k]) * 3]);
            }
            if (!Overlaps(tmin, tmax, cfg.bmin, cfg.bmax))
                continue;
            tileTris.insert(tileTris.end(), {v[0], v[1], v[2]});
            tileAreas.push_back(plan.areas[t]);
        }
    }
    const std::vector<int>& tris = whole ? plan.triangles : tileTris;
    const std::vector<unsigned char>& areas = whole ? plan.areas : tileAreas;
    if (tris.empty())
        return out;
    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return Fail(std::move(out), "heightfield", ctx);
    if (!rcRasterizeTriangles(&ctx, in.vertices.data(), nverts, tris.data(), areas.data(), int(areas.size()),
                              *solid, cfg.walkableClimb))
        return Fail(std::move(out), "rasterising the floor", ctx);

    // 2. Where an agent fits: steps it can climb, no ledges, headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    // 3. Erosion by the agent radius, then the obstacles cut out, grown by that same radius.
    RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return Fail(std::move(out), "compact heightfield", ctx);
    solid.reset();
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return Fail(std::move(out), "erosion", ctx);
    std::vector<float> poly;
    for (const Footprint& f : in.obstacles)
    {
        poly.clear();
        float fmin[3] = {f.xz[0], f.minY, f.xz[1]}, fmax[3] = {f.xz[0], f.maxY, f.xz[1]};
        for (size_t i = 0; i + 1 < f.xz.size(); i += 2)
        {
            poly.insert(poly.end(), {f.xz[i], 0.0f, f.xz[i + 1]});
            fmin[0] = std::min(fmin[0], f.xz[i]), fmax[0] = std::max(fmax[0], f.xz[i]);
            fmin[2] = std::min(fmin[2], f.xz[i + 1]), fmax[2] = std::max(fmax[2], f.xz[i + 1]);
        }
        if (whole || Overlaps(fmin, fmax, cfg.bmin, cfg.bmax))
            rcMarkConvexPolyArea(&ctx, poly.data(), int(poly.size() / 3), f.minY, f.maxY, RC_NULL_AREA, *chf);
    }

    // 4. Regions, contours, polygons, detail.
    if (s.partition == NavMeshPartition::Monotone)
    {
        if (!rcBuildRegionsMonotone(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
            return Fail(std::move(out), "regions", ctx);
    }
    else
    {
        if (!rcBuildDistanceField(&ctx, *chf))
            return Fail(std::move(out), "distance field", ctx);
        if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
            return Fail(std::move(out), "regions", ctx);
    }
    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
        return Fail(std::move(out), "contours", ctx);
    RecastPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh))
        return Fail(std::move(out), "polygons", ctx);
    contours.reset();
    RecastPtr<rcPolyMeshDetail> dmesh;
    if (s.detailMesh && !plan.flat)
    {
        dmesh.reset(rcAllocPolyMeshDetail());
        if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                             cfg.detailSampleMaxError, *dmesh))
            return Fail(std::move(out), "detail mesh", ctx);
        // The detail mesh comes out one cell above the voxel surface it samples; agents stand on
        // the detail mesh, so put it back on the floor.
        for (int i = 0; i < dmesh->nverts; ++i)
            dmesh->verts[i * 3 + 1] -= cfg.ch;
    }
    chf.reset();
    if (pmesh->npolys == 0)
        return out; // every bit of floor here was cut away or too small: no mesh, and no error
    const std::string where = whole ? "" : " in tile " + std::to_string(tx) + ", " + std::to_string(tz);
    if (pmesh->nverts >= 0xffff)
    {
        out.error = std::to_string(pmesh->nverts) + " vertices" + where +
                    ", more than one Detour tile holds" +
                    (whole ? "; set a tile size" : "; lower the tile size");
        return out;
    }
    if (!whole && pmesh->npolys > 1 << (RefBits - plan.tileBits))
    {
        out.error = std::to_string(pmesh->npolys) + " polygons" + where + ", more than " +
                    std::to_string(1 << (RefBits - plan.tileBits)) + "; lower the tile size";
        return out;
    }

    // 5. Detour's data for the tile.
    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = pmesh->areas[i] == RC_NULL_AREA ? 0 : WalkableFlag;
    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    if (dmesh) // without one, Detour triangulates each polygon between its corners
    {
        params.detailMeshes = dmesh->meshes;
        params.detailVerts = dmesh->verts;
        params.detailVertsCount = dmesh->nverts;
        params.detailTris = dmesh->tris;
        params.detailTriCount = dmesh->ntris;
    }
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    params.tileX = tx;
    params.tileY = tz;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    if (!dtCreateNavMeshData(&params, &data, &out.dataSize))
    {
        out.error = "Detour refused the mesh data" + where;
        return out;
    }
    out.data.reset(data);
    out.polygons = pmesh->npolys;
    out.vertices = pmesh->nverts;
    return out;
}

// The triangles to rasterise, and whether the floor is flat. Those lying wholly below every
// walkable one, such as the undersides of the ground, are dropped: they cost a span in every
// cell of the floor, yet never make the ceiling of a walkable span nor a neighbour an agent
// could step down to. The margin keeps their spans, once rounded to cells, clear of the lowest
// floor's by more than a climb, where Recast's filters read any lower neighbour alike as a
// ledge; so the mesh is the same as with them.
void PlanTriangles(const BuildInput& in, const std::vector<unsigned char>& areas, const NavMeshSettings& s,
                   Plan& plan)
{
    auto y = [&](int vertex) { return in.vertices[size_t(vertex) * 3 + 1]; };
    float lowestFloor = INFINITY, highestFloor = -INFINITY;
    for (size_t t = 0; t < areas.size(); ++t)
        if (areas[t] != RC_NULL_AREA)
            for (int k = 0; k < 3; ++k)
            {
                lowestFloor = std::min(lowestFloor, y(in.triangles[t * 3 + size_t(k)]));
                highestFloor = std::max(highestFloor, y(in.triangles[t * 3 + size_t(k)]));
            }
    plan.flat = highestFloor - lowestFloor < 1e-3f;
    const float below = lowestFloor - s.maxClimb - 2 * s.cellHeight;
    plan.triangles.reserve(in.triangles.size());
    plan.areas.reserve(areas.size());
    for (size_t t = 0; t < areas.size(); ++t)
    {
        const int* v = &in.triangles[t * 3];
        if (std::max({y(v[0]), y(v[1]), y(v[2])}) < below)
            continue;
        plan.triangles.insert(plan.triangles.end(), {v[0], v[1], v[2]});
        plan.areas.push_back(areas[t]);
    }
}

// The grid of one tile: its own bounds, grown by the border.
rcConfig TileConfig(const Plan& plan, int tx, int tz)
{
    rcConfig cfg = plan.cfg;
    const float side = float(plan.tileCells) * cfg.cs;
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.height = plan.tileCells + 2 * cfg.borderSize;
    const float border = float(cfg.borderSize) * cfg.cs;
    cfg.bmin[0] = plan.cfg.bmin[0] + float(tx) * side - border;
    cfg.bmin[2] = plan.cfg.bmin[2] + float(tz) * side - border;
    cfg.bmax[0] = plan.cfg.bmin[0] + float(tx + 1) * side + border;
    cfg.bmax[2] = plan.cfg.bmin[2] + float(tz + 1) * side + border;
    return cfg;
}

// Builds every tile, on up to `threads` threads (the caller's among them), each taking the next
// tile not yet taken. Tiles share only read-only input, so the output is the same whatever the
// count and order.
std::vector<TileOutput> BuildTiles(const BuildInput& in, const Plan& plan, const NavMeshSettings& s)
{
    const int count = plan.tilesX * plan.tilesZ;
    std::vector<TileOutput> tiles(static_cast<size_t>(count));
    std::atomic<int> next{0};
    auto work = [&]
    {
        for (int i = next++; i < count; i = next++)
        {
            const int tx = i % plan.tilesX, tz = i / plan.tilesX;
            // An exception must not leave a worker (std::terminate) or skip the joins below.
            try
            {
                tiles[size_t(i)] = BuildTile(in, plan, TileConfig(plan, tx, tz), tx, tz, s);
            }
            catch (const std::exception& e)
            {
                tiles[size_t(i)].error =
                    "tile " + std::to_string(tx) + ", " + std::to_string(tz) + ": " + e.what();
            }
        }
    };
    int threads = std::min(s.buildThreads, count);
    if (unsigned hw = std::thread::hardware_concurrency(); hw > 0)
        threads = std::min(threads, int(hw));
    std::vector<std::thread> pool;
    pool.reserve(size_t(std::max(threads, 1))); // no allocation to fail once threads run
    for (int i = 1; i < threads; ++i)
    {
        try
        {
            pool.emplace_back(work);
        }
        catch (const std::system_error&)
        {
            break; // no more threads to be had: the ones running, and this one, do the rest
        }
    }
    work();
    for (std::thread& t : pool)
        t.join();
    return tiles;
}
} // namespace

std::vector<float> ConvexHull(const std::vector<float>& points)
{
    struct P
    {
        float x, z;
    };
    std::vector<P> p;
    p.reserve(points.size() / 2);
    for (size_t i = 0; i + 1 < points.size(); i += 2)
        p.push_back({points[i], points[i + 1]});
    std::sort(p.begin(), p.end(), [](P a, P b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    if (p.size() < 3)
        return {};
    // Monotone chain: counter-clockwise in the (x, z) plane, collinear and repeated points
    // dropped.
    auto cross = [](P o, P a, P b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); };
    std::vector<P> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i)
    {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    for (size_t i = p.size() - 1, lower = k + 1; i > 0; --i)
    {
        while (k >= lower && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0)
            --k;
        h[k++] = p[i - 1];
    }
    h.resize(k - 1);
    std::vector<float> out;
    out.reserve(h.size() * 2);
    for (P q : h)
        out.insert(out.end(), {q.x, q.z});
    return out;
}

NavMeshSettings SceneSettings(const Scene& scene, const NavMeshSettings& base)
{
    NavMeshSettings s = base;
    const NavMeshSurface* first = nullptr;
    for (const auto& object : scene.Objects())
    {
        if (!object->ActiveInHierarchy() || object->IsDestroyPending())
            continue;
        for (const auto& component : object->Components())
        {
            auto* surface = dynamic_cast<const NavMeshSurface*>(component.get());
            if (!surface || !surface->Enabled())
                continue;
            if (first)
            {
                Log::Error("Navigation mesh: \"" + surface->gameObject().Name() +
                           "\" has a second NavMeshSurface in the scene; the one on \"" +
                           first->gameObject().Name() + "\" is used");
                continue;
            }
            first = surface;
            surface->ApplyTo(s);
        }
    }
    return s;
}

BuildInput Collect(const Scene& scene, const NavMeshSettings& settings)
{
    BuildInput in;
    for (const auto& object : scene.Objects())
    {
        if (!object->ActiveInHierarchy() || object->IsDestroyPending())
            continue;
        for (const auto& component : object->Components())
        {
            auto* collider = dynamic_cast<const Collider*>(component.get());
            if (!collider || !collider->Enabled())
                continue;
            if (collider->isObstacle)
                AddObstacle(in, *collider, settings);
            else if (collider->isWalkable)
                AddFloor(in, *collider);
        }
    }
    return in;
}

BuildOutput Build(const BuildInput& in, const NavMeshSettings& s)
{
    BuildOutput out;
    if (!in.HasFloor())
        return out;
    if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentHeight > 0) || s.agentRadius < 0)
    {
        out.error = "cell size, cell height and agent height must be positive";
        return out;
    }
    if (!(s.tileSize > 0))
    {
        out.error = "the tile size must be positive";
        return out;
    }
    const int nverts = int(in.vertices.size() / 3);
    const int ntris = int(in.triangles.size() / 3);

    Plan plan;
    rcConfig& cfg = plan.cfg;
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = int(std::floor(s.maxClimb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = int(s.maxEdgeLength / cfg.cs);
    // In cells: how far a simplified border may stray from the voxels. Recast's usual 1.3
    // leaves round obstacles short of their clearance; much below 1 the staircase of turned
    // edges multiplies the polygons (996 instead of 290 for the benchmark park at 0.6), and the
    // crowd's cost grows with them.
    cfg.maxSimplificationError = 1.0f;
    cfg.minRegionArea = int(s.minRegionArea / (cfg.cs * cfg.cs));
    // Regions smaller than this merge with a neighbour: fewer, larger polygons.
    cfg.mergeRegionArea = int(16.0f / (cfg.cs * cfg.cs));
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(in.vertices.data(), nverts, cfg.bmin, cfg.bmax);
    // Recast rounds a surface up to the next cell boundary. With the grid's base a hair above a
    // multiple of the cell height, floors at such heights (0, 0.3, 1.5 with 0.1 cells) land
    // exactly on a boundary instead of a whole cell higher.
    cfg.bmin[1] = (std::floor(cfg.bmin[1] / cfg.ch) - 1) * cfg.ch + cfg.ch * 1e-3f;
    cfg.bmax[1] += s.agentHeight + cfg.ch;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width <= 0 || cfg.height <= 0 || (long long)cfg.width * cfg.height > MaxCells)
    {
        out.error = "the floor spans " + std::to_string(cfg.width) + " × " + std::to_string(cfg.height) +
                    " cells; raise the cell size";
        return out;
    }
    BuildContext ctx;
    std::vector<unsigned char> areas(size_t(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, in.vertices.data(), nverts, in.triangles.data(),
                            ntris, areas.data());
    PlanTriangles(in, areas, s, plan);

    // A floor that fits in one tile builds as one piece, its grid fitted to the floor.
    const double tileCells = std::ceil(double(s.tileSize) / double(cfg.cs));
    if (tileCells < double(cfg.width) || tileCells < double(cfg.height))
    {
        plan.tileCells = int(tileCells);
        plan.tilesX = (cfg.width + plan.tileCells - 1) / plan.tileCells;
        plan.tilesZ = (cfg.height + plan.tileCells - 1) / plan.tileCells;
        while ((1 << plan.tileBits) < plan.tilesX * plan.tilesZ)
            ++plan.tileBits;
        if (plan.tileBits > MaxTileBits)
        {
            out.error = "the floor makes " + std::to_string(plan.tilesX) + " × " +
                        std::to_string(plan.tilesZ) + " tiles, more than " +
                        std::to_string(1 << MaxTileBits) + "; raise the tile size";
            return out;
        }
    }
    if (plan.tileCells == 0)
    {
        TileOutput tile = BuildTile(in, plan, cfg, 0, 0, s);
        if (!tile.error.empty())
            out.error = std::move(tile.error);
        if (!tile.data)
            return out;
        dtNavMesh* mesh = dtAllocNavMesh();
        if (!mesh || dtStatusFailed(mesh->init(tile.data.get(), tile.dataSize, DT_TILE_FREE_DATA)))
        {
            dtFreeNavMesh(mesh);
            out.error = "Detour could not load the mesh";
            return out;
        }
        tile.data.release(); // the mesh owns it now
        out.mesh = mesh;
        out.polygons = tile.polygons;
        out.vertices = tile.vertices;
        out.tiles = 1;
        return out;
    }

    std::vector<TileOutput> tiles = BuildTiles(in, plan, s);
    for (TileOutput& t : tiles)
        if (!t.error.empty())
        {
            out.error = std::move(t.error);
            return out;
        }
    dtNavMeshParams params{};
    rcVcopy(params.orig, cfg.bmin);
    params.tileWidth = params.tileHeight = float(plan.tileCells) * cfg.cs;
    params.maxTiles = plan.tilesX * plan.tilesZ;
    params.maxPolys = 1 << (RefBits - plan.tileBits);
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh || dtStatusFailed(mesh->init(&params)))
    {
        dtFreeNavMesh(mesh);
        out.error = "Detour could not make a mesh of " + std::to_string(params.maxTiles) + " tiles";
        return out;
    }
    // Added in tile order, so that every polygon's reference is the same from build to build.
    for (TileOutput& t : tiles)
    {
        if (!t.data)
            continue;
        if (dtStatusFailed(mesh->addTile(t.data.get(), t.dataSize, DT_TILE_FREE_DATA, 0, nullptr)))
        {
            dtFreeNavMesh(mesh);
            out = {};
            out.error = "Detour could not load a tile of the mesh";
            return out;
        }
        t.data.release(); // the mesh owns it now
        out.polygons += t.polygons;
        out.vertices += t.vertices;
        ++out.tiles;
    }
    if (out.tiles == 0)
    {
        dtFreeNavMesh(mesh);
        return out; // every bit of floor was cut away or too small: no mesh, and no error
    }
    out.mesh = mesh;
    return out;
}
} // namespace platform::navmesh
