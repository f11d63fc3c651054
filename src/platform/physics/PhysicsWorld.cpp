// The physics world's step, in sections:
//   [Records]      proxies (one per collider in the world), bodies, pairs, events
//   [Membership]   colliders and bodies joining and leaving; a leaving collider's exits
//   [Step]         integration, shapes, broadphase, contacts, trigger overlaps
//   [Events]       matching overlaps with the pairs of the last step, then delivery
//   [Queries]      ray casts
//
// Performance rules. A park is mostly still: props, zones and floors that nothing moves. A step
// reads only the colliders it was told about (a transform that moved, a field set, a body that
// joined, left or switched to kinematic) or that might still be moving (moved in the last step,
// ride a dynamic body, or stand on a transform another system watches), and rebuilds a shape only
// when its placement or fields changed. Still colliders sit in a grid that is rebuilt only once enough
// of them have moved or settled; the others are binned again each step. Only colliders that
// moved (or ride a dynamic body) search the grids, and an overlap between two still colliders
// is carried from the step before without a test. Tables are kept between steps, so a steady
// step allocates nothing.
#include "platform/physics/PhysicsWorld.hpp"

#include "common/SlotPool.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Geometry.hpp"
#include "platform/physics/PairMap.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/physics/SpatialHash.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/ObjectPool.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform
{
using namespace collision;

// [Records] ---------------------------------------------------------------------------------
namespace
{
enum class PairState : uint8_t
{
    New,     // found this step, enter not yet delivered
    Active,  // enter delivered
    Exiting, // no longer overlapping; exit queued
    Leaving, // a collider left the world; exit being delivered at once
    Ended,
};

enum class EventKind : uint8_t
{
    Enter,
    Stay,
    Exit,
};

struct Proxy
{
    Collider* collider = nullptr;
    // A component never changes object: kept here, each step does not go through the collider
    // and its object to a transform scattered in memory.
    const GameObject* object = nullptr;
    const Transform* transform = nullptr;
    ObjectId id;
    uint64_t serial = 0; // join order; the earlier collider is a pair's first side
    uint32_t pairCount = 0;
    // Refreshed each step the collider is read:
    int32_t body = -1;
    uint64_t bodySerial = 0; // which body, since slots are reused
    // The colliders of one body, chained from it, for moving them with its pushes and telling
    // them when it turns kinematic or leaves.
    int32_t prevInBody = -1, nextInBody = -1;
    bool trigger = false;
    bool dynamic = false; // a solid collider of a dynamic body
    // Its shape, body or role changed since the last step, or a dynamic body carries it: only
    // these look for neighbours, and a pair of two unmoved colliders keeps last step's answer.
    bool moved = false;
    bool fresh = true; // joined since the last step
    // The transform tells the world when its matrix may have moved (Transform::Watch); the
    // colliders of one transform are chained from the one it names. Unwatched ones (another
    // system watches the transform) are read every step.
    bool watched = false;
    int32_t nextOnTransform = -1;
};

struct Body
{
    Rigidbody* rb = nullptr; // null in a free slot
    uint64_t serial = 0;
    Vec3 delta;             // contact pushes of this step
    int pushes[2] = {0, 0}; // in the pass before and in this one
    int32_t firstProxy = -1;
    bool dynamic = false;
};

struct Pair
{
    // What every step reads of a pair it finds again first, in 32 bytes: the stress park's
    // steps find thousands of overlaps they carried, scattered over the table.
    uint32_t slotA = 0, slotB = 0;
    uint32_t seen = 0; // the last step that found the overlap
    PairState state = PairState::New;
    bool enteredA = false, enteredB = false;
    // A side would hear a stay, as of the last time the bodies or the objects' hooks changed.
    bool listens = false;
    uint64_t bodySerialA = 0, bodySerialB = 0; // the bodies these were taken from
    Collider* a = nullptr;
    Collider* b = nullptr;
    ObjectId ida, idb;
    // Where the pair stands in each side's list of pairs, while it is New or Active.
    uint32_t placeA = 0, placeB = 0;
    uint64_t key = 0;
    // The objects of the attached bodies when they are other objects, as of the last step.
    GameObject* bodyObjectA = nullptr;
    GameObject* bodyObjectB = nullptr;
    ObjectId bodyIdA, bodyIdB;
};

struct Event
{
    uint32_t pair;
    EventKind kind;
};

struct Candidate
{
    uint32_t q, c;
    int pushedInPass = -1; // contacts only
};

struct Overlap
{
    uint32_t a, b;
    uint64_t serialA, serialB;
};

constexpr uint32_t NoPair = 0xffffffffu;

uint64_t PairKey(uint32_t s, uint32_t t)
{
    if (s > t)
        std::swap(s, t);
    return (uint64_t(s + 1) << 32) | uint64_t(t + 1);
}

uint32_t HookBit(EventKind k)
{
    return k == EventKind::Enter ? HookVolumeEnter : (k == EventKind::Stay ? HookVolumeStay : HookVolumeExit);
}
} // namespace

struct PhysicsWorld::State
{
    SlotPool<Proxy, ColliderTag> proxies; // the arrays below run beside it, slot for slot
    std::vector<WorldShape> shapes;
    // What each shape was last taken from. Every step reads what a still collider is checked
    // by, so that part is kept apart from the matrix, read only once the transform moved.
    struct Placement
    {
        Collider::ShapeParams params;
        uint32_t version = 0; // the transform's WorldVersion() when last read
    };
    std::vector<Placement> placements;
    std::vector<Mat4> placedMatrices;
    std::vector<uint8_t> worldMoved; // told so since the transform was last read

    struct TransformWatch final : Transform::Watcher
    {
        explicit TransformWatch(State& state) : s(&state) {}
        void WorldMayChange(uint32_t head) override
        {
            for (int32_t i = int32_t(head); i >= 0; i = s->proxies[uint32_t(i)].nextOnTransform)
            {
                s->worldMoved[uint32_t(i)] = 1;
                s->Check(uint32_t(i));
            }
        }
        State* s;
    } watch{*this};

    void WatchTransform(uint32_t slot)
    {
        Proxy& p = proxies[slot];
        const Transform& t = *p.transform;
        const bool chained = t.WatchedBy() == &watch;
        p.nextOnTransform = chained ? int32_t(t.WatchCookie()) : -1;
        p.watched = t.Watch(watch, slot);
        worldMoved[slot] = 1;
        SetBit(unwatched, slot, !p.watched);
    }

    void UnwatchTransform(uint32_t slot)
    {
        Proxy& p = proxies[slot];
        if (!p.watched)
            return;
        const Transform& t = *p.transform;
        const int32_t head = int32_t(t.WatchCookie());
        if (head == int32_t(slot))
        {
            if (p.nextOnTransform >= 0)
                t.Watch(watch, uint32_t(p.nextOnTransform));
            else
                t.Unwatch(watch);
        }
        else
            for (int32_t i = head; i >= 0; i = proxies[uint32_t(i)].nextOnTransform)
                if (proxies[uint32_t(i)].nextOnTransform == int32_t(slot))
                {
                    proxies[uint32_t(i)].nextOnTransform = p.nextOnTransform;
                    break;
                }
        p.watched = false;
        p.nextOnTransform = -1;
    }

    // The proxy counts in `waiting` (call before and after changing `moved` or `inStill`).
    bool Waiting(uint32_t slot) const { return !proxies[slot].moved && !inStill[slot]; }
    std::vector<Bounds> boxes; // shape bounds grown by half the touch slop
    std::vector<uint32_t> stamps;

    SlotPool<Body, RigidbodyTag> bodies;
    PairMap bodyOwners;                    // object address → body slot, for the nearest-body walk
    PairMap ownerBodies;                   // object address → how many bodies of it are in the world
    uint64_t hierarchySeen = ~uint64_t(0); // Transform::HierarchyChanges() as of the last step
    std::vector<uint32_t> dynamicBodies;   // in slot order
    std::vector<uint32_t> bodyFlips;       // bodies whose kinematic switch changed since the step

    // Slots the next step reads; the others stand as they were read. `unwatched` ones are read
    // every step, `rebody` ones look for their body again.
    std::vector<uint64_t> check, unwatched;
    std::vector<uint8_t> rebody;
    size_t waiting = 0; // in the world, unmoved and not yet in `still`

    void Check(uint32_t slot) { SetBit(check, slot, true); }

    void LinkToBody(uint32_t slot)
    {
        Proxy& p = proxies[slot];
        Body& b = bodies[uint32_t(p.body)];
        p.prevInBody = -1;
        p.nextInBody = b.firstProxy;
        if (b.firstProxy >= 0)
            proxies[uint32_t(b.firstProxy)].prevInBody = int32_t(slot);
        b.firstProxy = int32_t(slot);
    }

    void UnlinkFromBody(uint32_t slot)
    {
        Proxy& p = proxies[slot];
        if (p.body < 0)
            return;
        if (p.prevInBody >= 0)
            proxies[uint32_t(p.prevInBody)].nextInBody = p.nextInBody;
        else
            bodies[uint32_t(p.body)].firstProxy = p.nextInBody;
        if (p.nextInBody >= 0)
            proxies[uint32_t(p.nextInBody)].prevInBody = p.prevInBody;
        p.prevInBody = p.nextInBody = -1;
        p.body = -1;
    }

    void SetDynamic(uint32_t body, bool dynamic)
    {
        bodies[body].dynamic = dynamic;
        auto at = std::lower_bound(dynamicBodies.begin(), dynamicBodies.end(), body);
        if (dynamic && (at == dynamicBodies.end() || *at != body))
            dynamicBodies.insert(at, body);
        else if (!dynamic && at != dynamicBodies.end() && *at == body)
            dynamicBodies.erase(at);
    }

    // A body that joins may become the nearest of any collider on its object or below it.
    void RebodyBelow(const Transform& t)
    {
        if (t.WatchedBy() == &watch)
            for (int32_t i = int32_t(t.WatchCookie()); i >= 0; i = proxies[uint32_t(i)].nextOnTransform)
            {
                rebody[uint32_t(i)] = 1;
                Check(uint32_t(i));
            }
        for (const Transform* c : t.Children())
            RebodyBelow(*c);
    }

    static uint64_t OwnerKey(const GameObject* o)
    {
        return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(o));
    }

    // The slot of the nearest body in the world on the collider's object or above it, or -1.
    int32_t BodyOf(const Collider& c)
    {
        if (bodyOwners.Size() == 0)
            return -1;
        for (const Transform* t = &c.transform(); t; t = t->Parent())
            if (uint32_t* slot = bodyOwners.Find(OwnerKey(&t->gameObject())))
                return int32_t(*slot);
        return -1;
    }

    GameObject* BodyObject(int32_t body, const Collider& c) const
    {
        if (body < 0)
            return nullptr;
        GameObject* o = &bodies[body].rb->gameObject();
        return o == &c.gameObject() ? nullptr : o;
    }

    std::vector<Pair> pairs; // in the order the overlaps began
    PairMap pairMap;         // key → index into pairs, for New and Active pairs
    // Per proxy slot, the indexes of its New and Active pairs, in no order: a collider that
    // leaves ends its own pairs without walking everyone's. Pooled, as each step reads the lists
    // of the colliders that moved.
    std::vector<PoolVector<uint32_t>> pairsOf;
    // Pairs ended by colliders leaving, whose exits are being delivered (Leave may nest).
    std::vector<uint32_t> leaving;
    bool delivering = false; // exits of the step may be queued
    std::vector<Event> events;
    // Bits over `pairs`. A pair of two colliders that stood still produces nothing but a stay;
    // when no side listens for stays it is left out of the step entirely, so ten thousand coins
    // lying on a floor cost a few words of these each step rather than ten thousand events.
    std::vector<uint64_t> listening;  // New and Active pairs that listen
    std::vector<uint64_t> awake;      // the pairs with an event this step
    std::vector<uint32_t> movedSlots; // the proxies that moved this step
    uint64_t stayHookGains = 0;       // GameObject::StayHookGains() when `listens` was last right

    std::vector<Candidate> triggerCandidates, contacts;
    std::vector<Overlap> overlaps;
    SpatialHash still;                 // colliders that had not moved when it was built
    SpatialHash moving;                // the rest, binned each step
    std::vector<uint8_t> inStill;      // in `still` and not moved since
    std::vector<uint8_t> movingMember; // binned into `moving` this step
    uint32_t stepsSinceStill = 0;

    uint64_t serial = 0;
    uint64_t hookCalls = 0; // a hook may have changed anything since this last moved
    uint32_t step = 0;
    uint32_t queryStamp = 0;

    // Each pair knows its place in both sides' lists, so that linking, unlinking and moving one
    // costs the same however many pairs a side has: the floor under ten thousand coins is one
    // side of ten thousand pairs, and a search of its list on every pair that ended made a big
    // park's steps grow with the square of its crowd.
    void Link(uint32_t i)
    {
        Pair& p = pairs[i];
        p.placeA = static_cast<uint32_t>(pairsOf[p.slotA].size());
        pairsOf[p.slotA].push_back(i);
        p.placeB = static_cast<uint32_t>(pairsOf[p.slotB].size());
        pairsOf[p.slotB].push_back(i);
    }

    void Unlink(uint32_t slot, uint32_t place)
    {
        PoolVector<uint32_t>& list = pairsOf[slot];
        const uint32_t last = list.back();
        list[place] = last;
        list.pop_back();
        Pair& moved = pairs[last];
        (moved.slotA == slot ? moved.placeA : moved.placeB) = place;
    }

    // The pair now at `to` was moved there by the compaction.
    void Relink(uint32_t to)
    {
        const Pair& p = pairs[to];
        pairsOf[p.slotA][p.placeA] = to;
        pairsOf[p.slotB][p.placeB] = to;
    }

    void EndPair(uint32_t i, PairState to)
    {
        Pair& p = pairs[i];
        SetBit(listening, i, false);
        pairMap.Erase(p.key);
        --proxies[p.slotA].pairCount;
        --proxies[p.slotB].pairCount;
        Unlink(p.slotA, p.placeA);
        Unlink(p.slotB, p.placeB);
        p.state = to;
    }

    void FreeProxy(ColliderHandle h)
    {
        const uint32_t slot = h.index;
        if (Waiting(slot))
            --waiting;
        UnwatchTransform(slot);
        UnlinkFromBody(slot);
        SetBit(unwatched, slot, false);
        SetBit(check, slot, false);
        rebody[slot] = 0;
        proxies[slot] = Proxy{};
        pairsOf[slot].clear();
        inStill[slot] = 0;
        proxies.Release(h);
    }

    void MoveBody(int32_t b, Vec3 d)
    {
        bodies[b].delta += d;
        ++bodies[b].pushes[1];
        for (int32_t p = bodies[b].firstProxy; p >= 0; p = proxies[p].nextInBody)
        {
            shapes[p].Translate(d);
            boxes[p].min += d;
            boxes[p].max += d;
        }
    }

    // Delivers one hook to the components of `o`; stops early when `pair` leaves `expect`.
    // Hooks may change anything, so after each one what it could have destroyed is checked.
    void DeliverObject(GameObject* o, ObjectId oid, Collider* other, ObjectId otherId, EventKind kind,
                       bool leaving, uint32_t pair, PairState expect)
    {
        const uint32_t bit = HookBit(kind);
        if (!(o->ComponentHooks() & bit))
            return;
        auto closed = [&] { return !o->ActiveInHierarchy() || (leaving && o->IsDestroyPending()); };
        if (closed())
            return;
        for (size_t i = 0; i < o->Components().size(); ++i)
        {
            Component* c = o->Components()[i].get();
            if (!(c->HookMask() & bit) || !c->IsActiveAndEnabled())
                continue;
            ++hookCalls;
            if (kind == EventKind::Enter)
                c->onVolumeEnter(*other);
            else if (kind == EventKind::Stay)
                c->onVolumeStay(*other);
            else
                c->onVolumeExit(*other);
            if (!liveness::IsAlive(oid) || !liveness::IsAlive(otherId) || closed() ||
                (pair != NoPair && pairs[pair].state != expect))
                return;
        }
    }

    // Whether a side has a component that would hear the event: most sides of a stay have none,
    // and asking costs less than the delivery's call.
    static bool Hears(const Collider* self, const GameObject* bodyObject, ObjectId bodyId, EventKind kind)
    {
        const uint32_t bit = HookBit(kind);
        return (self->gameObject().ComponentHooks() & bit) ||
               (bodyObject && liveness::IsAlive(bodyId) && (bodyObject->ComponentHooks() & bit));
    }

    // One side of a pair: the collider's own object, then its rigid body's object. The caller
    // has checked that both colliders are alive.
    void DeliverSide(Collider* self, GameObject* bodyObject, ObjectId bodyId, Collider* other,
                     ObjectId otherId, EventKind kind, bool leaving, uint32_t pair, PairState expect)
    {
        GameObject* own = &self->gameObject();
        uint64_t before = hookCalls;
        if (own->ComponentHooks() & HookBit(kind))
            DeliverObject(own, own->TrackId(), other, otherId, kind, leaving, pair, expect);
        if (!bodyObject || (pair != NoPair && pairs[pair].state != expect))
            return;
        if (hookCalls != before && !liveness::IsAlive(otherId))
            return;
        if (liveness::IsAlive(bodyId) && (bodyObject->ComponentHooks() & HookBit(kind)))
            DeliverObject(bodyObject, bodyId, other, otherId, kind, leaving, pair, expect);
    }

    // Both sides of a pair in order, while the pair stays in `expect` (for enters and stays).
    void DeliverBoth(Pair& p, uint32_t index, EventKind kind, PairState expect, bool toA, bool toB)
    {
        if (!liveness::IsAlive(p.ida) || !liveness::IsAlive(p.idb))
            return;
        uint32_t guard = kind == EventKind::Exit ? NoPair : index;
        uint64_t before = hookCalls;
        if (toA)
        {
            if (kind == EventKind::Enter)
                p.enteredA = true;
            if (Hears(p.a, p.bodyObjectA, p.bodyIdA, kind))
                DeliverSide(p.a, p.bodyObjectA, p.bodyIdA, p.b, p.idb, kind, false, guard, expect);
        }
        if (!toB || (guard != NoPair && pairs[index].state != expect))
            return;
        if (hookCalls != before && (!liveness::IsAlive(p.ida) || !liveness::IsAlive(p.idb)))
            return;
        if (kind == EventKind::Enter)
            p.enteredB = true;
        if (Hears(p.b, p.bodyObjectB, p.bodyIdB, kind))
            DeliverSide(p.b, p.bodyObjectB, p.bodyIdB, p.a, p.ida, kind, false, guard, expect);
    }

    // Outside the step, the body is looked up where the hierarchy stands now.
    void DeliverSideNow(Collider* self, ObjectId selfId, Collider* other, ObjectId otherId, EventKind kind)
    {
        if (!liveness::IsAlive(selfId) || !liveness::IsAlive(otherId))
            return;
        GameObject* bodyObject = BodyObject(BodyOf(*self), *self);
        ObjectId bodyId = bodyObject ? bodyObject->TrackId() : ObjectId{};
        DeliverSide(self, bodyObject, bodyId, other, otherId, kind, true, NoPair, PairState::Ended);
    }

    static void SetBit(std::vector<uint64_t>& bits, uint32_t i, bool on)
    {
        const uint64_t m = uint64_t(1) << (i & 63);
        bits[i >> 6] = on ? bits[i >> 6] | m : bits[i >> 6] & ~m;
    }
    static bool Bit(const std::vector<uint64_t>& bits, uint32_t i) { return (bits[i >> 6] >> (i & 63)) & 1u; }

    void SetListens(uint32_t i)
    {
        Pair& p = pairs[i];
        p.listens = Hears(p.a, p.bodyObjectA, p.bodyIdA, EventKind::Stay) ||
                    Hears(p.b, p.bodyObjectB, p.bodyIdB, EventKind::Stay);
        SetBit(listening, i, p.listens);
    }

    // Whom each side's body belongs to only changes with the body, which moves the collider.
    void RefreshBodies(uint32_t i)
    {
        Pair& p = pairs[i];
        p.bodyObjectA = BodyObject(proxies[p.slotA].body, *p.a);
        p.bodyObjectB = BodyObject(proxies[p.slotB].body, *p.b);
        p.bodyIdA = p.bodyObjectA ? p.bodyObjectA->TrackId() : ObjectId{};
        p.bodyIdB = p.bodyObjectB ? p.bodyObjectB->TrackId() : ObjectId{};
        p.bodySerialA = proxies[p.slotA].bodySerial;
        p.bodySerialB = proxies[p.slotB].bodySerial;
        SetListens(i);
    }

    void RefreshListening()
    {
        listening.assign((pairs.size() + 63) / 64, 0);
        for (uint32_t i = 0; i < pairs.size(); ++i)
            if (pairs[i].state == PairState::New || pairs[i].state == PairState::Active)
                SetListens(i);
        stayHookGains = GameObject::StayHookGains();
    }

    bool Still(const Pair& p) const { return !proxies[p.slotA].moved && !proxies[p.slotB].moved; }

    // The stays not queued in [from, to) that a hook made heard during this step's delivery.
    void LateStays(uint32_t from, uint32_t to)
    {
        for (uint32_t i = from; i < to; ++i)
        {
            const Pair& p = pairs[i];
            if (p.state != PairState::Active || Bit(awake, i) || (p.seen != step && !Still(p)))
                continue;
            if (Hears(p.a, p.bodyObjectA, p.bodyIdA, EventKind::Stay) ||
                Hears(p.b, p.bodyObjectB, p.bodyIdB, EventKind::Stay))
                Deliver({i, EventKind::Stay});
        }
    }

    void Deliver(const Event& e)
    {
        Pair& p = pairs[e.pair]; // no pair is added while events are delivered
        switch (e.kind)
        {
        case EventKind::Enter:
            if (p.state != PairState::New)
                return;
            p.state = PairState::Active;
            DeliverBoth(p, e.pair, e.kind, PairState::Active, true, true);
            return;
        case EventKind::Stay:
            if (p.state == PairState::Active)
                DeliverBoth(p, e.pair, e.kind, PairState::Active, true, true);
            return;
        case EventKind::Exit:
            if (p.state != PairState::Exiting)
                return;
            p.state = PairState::Ended;
            DeliverBoth(p, e.pair, e.kind, PairState::Ended, p.enteredA, p.enteredB);
            return;
        }
    }

    // Drops ended pairs, keeping the others in the order they began; only once they are a fair
    // share, so a step where a few overlaps end does not shift all the others.
    void Compact()
    {
        // Between steps every pair that is not in the map has ended.
        const size_t ended = pairs.size() - pairMap.Size();
        if (ended < 64 || ended * 4 < pairs.size())
            return;
        size_t w = 0;
        for (size_t r = 0; r < pairs.size(); ++r)
        {
            if (pairs[r].state == PairState::Ended)
                continue;
            if (w != r)
            {
                pairs[w] = pairs[r];
                if (uint32_t* v = pairMap.Find(pairs[w].key))
                    *v = static_cast<uint32_t>(w);
                if (pairs[w].state == PairState::New || pairs[w].state == PairState::Active)
                    Relink(uint32_t(w));
            }
            ++w;
        }
        pairs.resize(w);
        RefreshListening();
    }
};

PhysicsWorld::PhysicsWorld() : s_(std::make_unique<State>()) {}

PhysicsWorld::~PhysicsWorld()
{
    // Whatever is still registered outlives the world only on a torn-down engine; cut the links.
    for (uint32_t i = 0; i < s_->proxies.Size(); ++i)
        if (Proxy& p = s_->proxies[i]; p.collider && liveness::IsAlive(p.id))
        {
            s_->UnwatchTransform(i);
            p.collider->slot_ = {};
        }
    for (uint32_t i = 0; i < s_->bodies.Size(); ++i)
        if (Body& b = s_->bodies[i]; b.rb)
            b.rb->slot_ = {};
}

float PhysicsWorld::CellSize() const
{
    return s_->still.CellSize();
}

void PhysicsWorld::SetCellSize(float metres)
{
    s_->still.SetCellSize(metres);
    s_->moving.SetCellSize(metres);
    State& s = *s_;
    std::fill(s.inStill.begin(), s.inStill.end(), 0); // rebinned with the new size
    s.waiting = 0;
    for (uint32_t i = 0; i < s.proxies.Size(); ++i)
        s.waiting += s.proxies.InUse(i) && s.Waiting(i);
}

size_t PhysicsWorld::ColliderCount() const
{
    return s_->proxies.LiveCount();
}

void PhysicsWorld::GetColliders(std::vector<const Collider*>& out) const
{
    out.clear();
    for (uint32_t i = 0; i < s_->proxies.Size(); ++i)
        if (const Proxy& p = s_->proxies[i]; s_->proxies.InUse(i) && p.collider)
            out.push_back(p.collider);
}

size_t PhysicsWorld::BodyCount() const
{
    return s_->bodies.LiveCount();
}

size_t PhysicsWorld::OverlapCount() const
{
    return s_->pairMap.Size();
}

// [Membership] ------------------------------------------------------------------------------
void PhysicsWorld::Join(Collider& c)
{
    if (c.slot_)
        return;
    State& s = *s_;
    ColliderHandle h = s.proxies.Acquire();
    const uint32_t slot = h.index;
    if (slot == s.shapes.size())
    {
        s.shapes.emplace_back();
        s.placements.emplace_back();
        s.placedMatrices.emplace_back();
        s.worldMoved.push_back(1);
        s.boxes.emplace_back();
        s.stamps.push_back(0);
        s.inStill.push_back(0);
        s.movingMember.push_back(0);
        s.rebody.push_back(0);
        if (slot / 64 >= s.check.size())
        {
            s.check.push_back(0);
            s.unwatched.push_back(0);
        }
        // Room for the few overlaps most colliders ever have at once, taken as the collider
        // joins: otherwise a still collider's first overlap, whenever something first walks
        // into it, allocates in the middle of a frame.
        s.pairsOf.emplace_back().reserve(8);
    }
    Proxy& p = s.proxies[slot];
    p = Proxy{};
    p.collider = &c;
    p.object = &c.gameObject();
    p.transform = &c.transform();
    p.id = c.TrackId();
    p.serial = ++s.serial;
    p.fresh = true;
    s.WatchTransform(slot);
    s.stamps[slot] = 0;
    s.inStill[slot] = 0;
    ++s.waiting; // until its first step moves it
    s.Check(slot);
    c.slot_ = h;
}

void PhysicsWorld::Changed(Collider& c)
{
    if (c.slot_)
        s_->Check(c.slot_.index);
}

void PhysicsWorld::Changed(Rigidbody& b)
{
    if (b.slot_)
        s_->bodyFlips.push_back(b.slot_.index);
}

void PhysicsWorld::Leave(Collider& c)
{
    if (!c.slot_)
        return;
    State& s = *s_;
    const ColliderHandle h = c.slot_;
    const uint32_t slot = h.index;
    c.slot_ = {};
    bool paired = s.proxies[slot].pairCount > 0;
    const size_t leavingFrom = s.leaving.size();
    if (paired)
    {
        // Exits go out in the order the overlaps began.
        PoolVector<uint32_t> own = s.pairsOf[slot];
        std::sort(own.begin(), own.end());
        for (uint32_t i : own)
        {
            s.EndPair(i, PairState::Leaving);
            s.leaving.push_back(i);
        }
    }
    // Freed before any hook runs, so a hook that enables the collider again gets a fresh slot.
    s.FreeProxy(h);
    if (!paired)
        return;
    // Also the pairs with `c` that an outer Leave (of the other side) has not delivered yet.
    std::vector<uint32_t> mine;
    for (uint32_t i : s.leaving)
        if (s.pairs[i].a == &c || s.pairs[i].b == &c)
            mine.push_back(i);
    std::sort(mine.begin(), mine.end());
    mine.erase(std::unique(mine.begin(), mine.end()), mine.end());
    for (uint32_t i : mine)
    {
        Pair& p = s.pairs[i];
        if (p.state != PairState::Leaving || (p.a != &c && p.b != &c))
            continue;
        p.state = PairState::Ended;
        Pair copy = p;
        if (copy.enteredA)
            s.DeliverSideNow(copy.a, copy.ida, copy.b, copy.idb, EventKind::Exit);
        if (copy.enteredB)
            s.DeliverSideNow(copy.b, copy.idb, copy.a, copy.ida, EventKind::Exit);
    }
    if (leavingFrom == 0)
        s.leaving.clear(); // the outermost Leave: every exit is out
}

void PhysicsWorld::Forget(Collider& c)
{
    if (!c.slot_)
        return;
    State& s = *s_;
    const ColliderHandle h = c.slot_;
    c.slot_ = {};
    for (const uint32_t i : PoolVector<uint32_t>(s.pairsOf[h.index]))
        s.EndPair(i, PairState::Ended);
    // Only while exits are queued or being delivered can a pair of `c` be in another live state.
    if (s.delivering || !s.leaving.empty())
        for (Pair& p : s.pairs)
            if ((p.a == &c || p.b == &c) && p.state != PairState::Ended)
                p.state = PairState::Ended;
    s.FreeProxy(h);
}

void PhysicsWorld::Join(Rigidbody& b)
{
    if (b.slot_)
        return;
    State& s = *s_;
    b.slot_ = s.bodies.Acquire();
    const uint32_t slot = b.slot_.index;
    s.bodies[slot] = Body{};
    s.bodies[slot].rb = &b;
    s.bodies[slot].serial = ++s.serial;
    uint64_t owner = State::OwnerKey(&b.gameObject());
    if (!s.bodyOwners.Find(owner))
        s.bodyOwners.Insert(owner, slot); // a second body on one object stays in reserve
    uint32_t* count = s.ownerBodies.Find(owner);
    s.ownerBodies.Insert(owner, count ? *count + 1 : 1);
    s.SetDynamic(slot, !b.IsKinematic());
    // The unwatched are not chained from their transforms; they are few and read every step.
    for (size_t w = 0; w < s.unwatched.size(); ++w)
        for (uint64_t bits = s.unwatched[w]; bits; bits &= bits - 1)
            s.rebody[w * 64 + size_t(std::countr_zero(bits))] = 1;
    s.RebodyBelow(b.transform());
}

void PhysicsWorld::Leave(Rigidbody& b)
{
    if (!b.slot_)
        return;
    State& s = *s_;
    const uint32_t slot = b.slot_.index;
    s.SetDynamic(slot, false);
    // Its colliders find their body again (another one above, or none) in the next step.
    while (s.bodies[slot].firstProxy >= 0)
    {
        const uint32_t p = uint32_t(s.bodies[slot].firstProxy);
        s.UnlinkFromBody(p);
        s.rebody[p] = 1;
        s.Check(p);
    }
    s.bodies[slot] = Body{};
    s.bodies.Release(b.slot_);
    b.slot_ = {};
    uint64_t owner = State::OwnerKey(&b.gameObject());
    uint32_t* count = s.ownerBodies.Find(owner);
    const uint32_t others = count ? *count - 1 : 0;
    if (others > 0)
        *count = others;
    else
        s.ownerBodies.Erase(owner);
    uint32_t* mapped = s.bodyOwners.Find(owner);
    if (mapped && *mapped == slot)
    {
        s.bodyOwners.Erase(owner);
        // Only a second body of the same object takes over; most objects have one.
        for (uint32_t i = 0; others > 0 && i < s.bodies.Size(); ++i)
            if (s.bodies[i].rb && &s.bodies[i].rb->gameObject() == &b.gameObject())
            {
                s.bodyOwners.Insert(owner, i);
                break;
            }
    }
}

// [Step] ------------------------------------------------------------------------------------
void PhysicsWorld::PhysicsStep(float dt)
{
    State& s = *s_;

    // Bodies switched to or from kinematic since the last step. Their colliders are read either
    // way: those of a dynamic body are read every step, and moved in the last one.
    for (const uint32_t i : s.bodyFlips)
        if (Body& b = s.bodies[i]; b.rb && b.dynamic == b.rb->IsKinematic())
            s.SetDynamic(i, !b.dynamic);
    s.bodyFlips.clear();

    // Integration of dynamic bodies.
    for (const uint32_t i : s.dynamicBodies)
    {
        Body& b = s.bodies[i];
        b.delta = {};
        Rigidbody& rb = *b.rb;
        if (rb.useGravity)
            rb.velocity += gravity_ * dt;
        if (rb.velocity != Vec3::Zero())
        {
            Transform& t = rb.transform();
            t.SetPosition(t.Position() + rb.velocity * dt);
        }
        for (int32_t p = b.firstProxy; p >= 0; p = s.proxies[uint32_t(p)].nextInBody)
            s.Check(uint32_t(p));
    }

    // Shapes where the transforms stand, and which body each collider belongs to, of the
    // colliders that may have changed; the last step's moved ones too, to see them settle.
    const float halfSlop = TouchSlop * 0.5f;
    for (const uint32_t i : s.movedSlots)
        s.Check(i);
    s.movedSlots.clear();
    // A new parent anywhere may have given any collider that was told of a move a new body.
    const bool hierarchyMoved = s.hierarchySeen != Transform::HierarchyChanges();
    s.hierarchySeen = Transform::HierarchyChanges();
    for (size_t w = 0; w < s.check.size(); ++w)
    {
        const uint64_t word = s.check[w] | s.unwatched[w];
        s.check[w] = 0;
        for (uint64_t bits = word; bits; bits &= bits - 1)
        {
            const uint32_t i = uint32_t(w * 64 + size_t(std::countr_zero(bits)));
            if (!s.proxies.InUse(i))
                continue;
            Proxy& p = s.proxies[i];
            const Collider& c = *p.collider;
            // Compare what the shape is made from before making it, and a world matrix not
            // recomputed since it was last read is not even read.
            const Transform& t = *p.transform;
            State::Placement& placed = s.placements[i];
            // Read last step and not told of a change since: the transform stands as it was read.
            bool placedSame =
                !p.fresh && ((p.watched && !s.worldMoved[i]) || t.WorldUnchangedSince(placed.version));
            s.worldMoved[i] = 0;
            const Mat4* m = placedSame ? nullptr : &t.LocalToWorld();
            if (m)
            {
                placed.version = t.WorldVersion();
                placedSame = !p.fresh && std::memcmp(m, &s.placedMatrices[i], sizeof(Mat4)) == 0;
            }
            Collider::ShapeParams params;
            c.GetShapeParams(params);
            bool reshaped = !placedSame || std::memcmp(params, placed.params, sizeof(params)) != 0;
            if (p.fresh || s.rebody[i] || hierarchyMoved)
            {
                const int32_t body = s.BodyOf(c);
                if (body != p.body)
                {
                    s.UnlinkFromBody(i);
                    p.body = body;
                    if (body >= 0)
                        s.LinkToBody(i);
                }
                s.rebody[i] = 0;
            }
            const int32_t body = p.body;
            uint64_t bodySerial = body >= 0 ? s.bodies[body].serial : 0;
            bool trigger = c.IsTrigger();
            bool onDynamic = body >= 0 && s.bodies[body].dynamic;
            bool dynamic = !trigger && onDynamic;
            const bool wasWaiting = s.Waiting(i);
            p.moved = reshaped || onDynamic || bodySerial != p.bodySerial || trigger != p.trigger ||
                      dynamic != p.dynamic;
            if (p.moved)
            {
                s.movedSlots.push_back(i);
                s.inStill[i] = 0;
            }
            s.waiting = s.waiting + size_t(s.Waiting(i)) - size_t(wasWaiting);
            p.fresh = false;
            p.bodySerial = bodySerial;
            p.trigger = trigger;
            p.dynamic = dynamic;
            if (reshaped || onDynamic)
            {
                if (!m)
                    m = &t.LocalToWorld();
                s.placedMatrices[i] = *m;
                std::memcpy(placed.params, params, sizeof(params));
                s.shapes[i] = c.ShapeAt(*m);
                Bounds box = s.shapes[i].bounds;
                box.Expand(halfSlop);
                s.boxes[i] = box;
            }
        }
    }
    const size_t settled = s.waiting; // still colliders not yet in the grid of still ones

    // Broadphase: each moved collider looks in its cells; two moved ones are paired by the lower
    // slot. A trigger pairs with anything; two solids only when one is on a dynamic body, which
    // then comes first.
    const size_t alive = s.proxies.LiveCount();
    // A still collider that moves leaves `still` at once (its entries are skipped); settled
    // ones join it in batches, since a rebuild costs a pass over every collider.
    ++s.stepsSinceStill;
    if (settled >= std::max<size_t>(64, alive / 16) || (settled > 0 && s.stepsSinceStill >= 50))
    {
        for (uint32_t i = 0; i < s.proxies.Size(); ++i)
            s.inStill[i] = s.proxies.InUse(i) && !s.proxies[i].moved;
        s.still.Build(s.boxes, s.inStill);
        s.stepsSinceStill = 0;
        s.waiting = 0;
    }
    for (uint32_t i = 0; i < s.proxies.Size(); ++i)
        s.movingMember[i] = s.proxies.InUse(i) && !s.inStill[i];
    s.moving.Build(s.boxes, s.movingMember);
    s.triggerCandidates.clear();
    s.contacts.clear();
    for (const uint32_t q : s.movedSlots)
    {
        if (++s.queryStamp == 0)
        {
            std::fill(s.stamps.begin(), s.stamps.end(), 0u);
            s.queryStamp = 1;
        }
        const uint32_t stamp = s.queryStamp;
        s.stamps[q] = stamp;
        const Proxy& pq = s.proxies[q];
        const GameObject* oq = pq.object;
        auto visit = [&](uint32_t c)
        {
            if (s.stamps[c] == stamp)
                return;
            s.stamps[c] = stamp;
            const Proxy& pc = s.proxies[c];
            if (pc.moved && c < q)
                return;
            if (!pq.trigger && !pc.trigger && !pq.dynamic && !pc.dynamic)
                return;
            if (!s.boxes[q].Intersects(s.boxes[c]))
                return;
            if ((pq.body >= 0 && pq.body == pc.body) || oq == pc.object)
                return;
            if (pq.trigger || pc.trigger)
                s.triggerCandidates.push_back({q, c});
            else if (pq.dynamic)
                s.contacts.push_back({q, c});
            else
                s.contacts.push_back({c, q});
        };
        if (s.moving.IsLarge(q))
        {
            for (uint32_t c = 0; c < s.proxies.Size(); ++c)
                if (s.proxies.InUse(c))
                    visit(c);
        }
        else
        {
            s.moving.Query(q, visit);
            s.still.QueryBox(s.boxes[q],
                             [&](uint32_t c)
                             {
                                 if (s.inStill[c])
                                     visit(c);
                             });
        }
    }

    // Solid contacts, a few passes so a body pressed into a floor and a wall settles on both.
    // A push leaves its own contact just touching, so a later pass retests a contact only when
    // another contact of one of its bodies pushed in the pass before.
    for (uint32_t i : s.dynamicBodies)
        s.bodies[i].pushes[0] = s.bodies[i].pushes[1] = 0;
    for (int it = 0; it < contactIterations_; ++it)
    {
        bool pushed = false;
        for (Candidate& k : s.contacts)
        {
            if (it > 0)
            {
                int own = k.pushedInPass == it - 1 ? 1 : 0;
                const Body& bq = s.bodies[s.proxies[k.q].body];
                bool stale = bq.pushes[0] > own;
                if (!stale && s.proxies[k.c].dynamic)
                    stale = s.bodies[s.proxies[k.c].body].pushes[0] > own;
                if (!stale)
                    continue;
            }
            if (!s.boxes[k.q].Intersects(s.boxes[k.c]))
                continue;
            Contact ct;
            // Rounding leaves a just-resolved contact a hair inside; pushing that out again would
            // only keep every neighbouring contact retesting.
            if (!ComputeContact(s.shapes[k.q], s.shapes[k.c], ct) || ct.depth <= 1e-5f)
                continue;
            pushed = true;
            k.pushedInPass = it;
            const Vec3 n = ct.normal;
            int32_t bq = s.proxies[k.q].body;
            Rigidbody& rq = *s.bodies[bq].rb;
            if (s.proxies[k.c].dynamic)
            {
                int32_t bc = s.proxies[k.c].body;
                Rigidbody& rc = *s.bodies[bc].rb;
                s.MoveBody(bq, n * (ct.depth * 0.5f));
                s.MoveBody(bc, n * (-ct.depth * 0.5f));
                float vq = Dot(rq.velocity, n), vc = Dot(rc.velocity, n);
                if (vq - vc < 0)
                {
                    float mean = (vq + vc) * 0.5f;
                    rq.velocity += n * (mean - vq);
                    rc.velocity += n * (mean - vc);
                }
            }
            else
            {
                s.MoveBody(bq, n * ct.depth);
                float vn = Dot(rq.velocity, n);
                if (vn < 0)
                    rq.velocity -= n * vn;
            }
        }
        if (!pushed)
            break;
        for (uint32_t i : s.dynamicBodies)
        {
            Body& b = s.bodies[i];
            b.pushes[0] = b.pushes[1];
            b.pushes[1] = 0;
        }
    }
    for (uint32_t i : s.dynamicBodies)
        if (Body& b = s.bodies[i]; b.rb && b.delta != Vec3::Zero())
        {
            Transform& t = b.rb->transform();
            t.SetPosition(t.Position() + b.delta);
        }

    // Trigger overlaps where the bodies came to rest.
    s.overlaps.clear();
    for (const Candidate& k : s.triggerCandidates)
    {
        // Most candidates are feet in the floor or coins in a zone: no need to measure those.
        const WorldShape &x = s.shapes[k.q], &y = s.shapes[k.c];
        bool overlap = SurelyOverlap(x, y);
        if (!overlap)
        {
            Contact ct;
            ComputeContact(x, y, ct);
            overlap = ct.depth > -TouchSlop;
        }
        if (overlap)
            s.overlaps.push_back({k.q, k.c, s.proxies[k.q].serial, s.proxies[k.c].serial});
    }
}

// [Events] ----------------------------------------------------------------------------------
void PhysicsWorld::TriggerEvents()
{
    State& s = *s_;
    ++s.step;
    s.Compact();

    if (s.stayHookGains != GameObject::StayHookGains())
        s.RefreshListening();

    const uint32_t before = static_cast<uint32_t>(s.pairs.size());
    for (const Overlap& o : s.overlaps)
    {
        if (!s.proxies.InUse(o.a) || !s.proxies.InUse(o.b) || s.proxies[o.a].serial != o.serialA ||
            s.proxies[o.b].serial != o.serialB)
            continue; // a collider left between the step and its events
        uint64_t key = PairKey(o.a, o.b);
        if (uint32_t* index = s.pairMap.Find(key))
        {
            Pair& p = s.pairs[*index];
            p.seen = s.step;
            // Whether a side listens changes only with its body, or with hooks gained (above).
            if (p.bodySerialA != s.proxies[p.slotA].bodySerial ||
                p.bodySerialB != s.proxies[p.slotB].bodySerial)
                s.RefreshBodies(*index);
            continue;
        }
        bool aFirst = s.proxies[o.a].serial < s.proxies[o.b].serial;
        uint32_t first = aFirst ? o.a : o.b, second = aFirst ? o.b : o.a;
        Pair p;
        p.a = s.proxies[first].collider;
        p.b = s.proxies[second].collider;
        p.ida = s.proxies[first].id;
        p.idb = s.proxies[second].id;
        p.slotA = first;
        p.slotB = second;
        p.key = key;
        p.seen = s.step;
        s.pairs.push_back(p);
        ++s.proxies[first].pairCount;
        ++s.proxies[second].pairCount;
    }
    // Overlaps that begin in the same step are ordered by when their colliders joined, not by
    // where they lie in the grid.
    auto joined = [&](const Pair& x, const Pair& y)
    {
        uint64_t xa = s.proxies[x.slotA].serial, ya = s.proxies[y.slotA].serial;
        return xa != ya ? xa < ya : s.proxies[x.slotB].serial < s.proxies[y.slotB].serial;
    };
    std::sort(s.pairs.begin() + before, s.pairs.end(), joined);
    const size_t words = (s.pairs.size() + 63) / 64;
    s.listening.resize(words, 0);
    for (uint32_t i = before; i < s.pairs.size(); ++i)
        if (i > before && s.pairs[i].key == s.pairs[i - 1].key)
        {
            --s.proxies[s.pairs[i].slotA].pairCount;
            --s.proxies[s.pairs[i].slotB].pairCount;
            s.pairs[i].state = PairState::Ended; // a duplicate; compacted with the ended ones
        }
    for (uint32_t i = before; i < s.pairs.size(); ++i)
        if (s.pairs[i].state == PairState::New)
        {
            s.pairMap.Insert(s.pairs[i].key, i);
            s.Link(i);
            s.RefreshBodies(i);
        }
    s.overlaps.clear();

    // This step's events come from the pairs that are new, that listen, or of which a side moved;
    // the others are still and quiet, and their stays would reach no one.
    s.awake.assign(s.listening.begin(), s.listening.end());
    for (uint32_t slot : s.movedSlots)
        if (s.proxies.InUse(slot))
            for (uint32_t i : s.pairsOf[slot])
                State::SetBit(s.awake, i, true);
    for (uint32_t i = before; i < s.pairs.size(); ++i)
        State::SetBit(s.awake, i, true);

    s.events.clear();
    for (size_t w = 0; w < words; ++w)
        for (uint64_t bits = s.awake[w]; bits; bits &= bits - 1)
        {
            const uint32_t i = uint32_t(w * 64 + size_t(std::countr_zero(bits)));
            Pair& p = s.pairs[i];
            if (p.state == PairState::New)
            {
                if (p.seen == s.step)
                    s.events.push_back({i, EventKind::Enter});
                else
                    s.EndPair(i, PairState::Ended);
            }
            else if (p.state == PairState::Active)
            {
                // Two colliders that stayed where they were still overlap. A stay no side
                // listens for is not queued (its bit cleared: no event of this step).
                if (p.seen == s.step || s.Still(p))
                {
                    if (p.listens)
                        s.events.push_back({i, EventKind::Stay});
                    else
                        State::SetBit(s.awake, i, false);
                }
                else
                {
                    s.EndPair(i, PairState::Exiting);
                    s.events.push_back({i, EventKind::Exit});
                }
            }
        }
    s.delivering = true;
    const uint64_t gains = GameObject::StayHookGains();
    uint32_t next = 0; // the quiet pairs below this one have had their turn
    for (const Event& e : s.events)
    {
        if (GameObject::StayHookGains() != gains)
            s.LateStays(next, e.pair);
        s.Deliver(e);
        next = e.pair + 1;
    }
    if (GameObject::StayHookGains() != gains)
        s.LateStays(next, static_cast<uint32_t>(s.pairs.size()));
    s.delivering = false;
}

// [Queries] ---------------------------------------------------------------------------------
namespace
{
bool Selected(const Collider& c, uint32_t layerMask, bool includeTriggers)
{
    if (c.IsTrigger() && !includeTriggers)
        return false;
    return c.layer >= 0 && c.layer < 32 && ((layerMask >> c.layer) & 1u);
}
} // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                uint32_t layerMask, bool includeTriggers) const
{
    Vec3 dir = direction.Normalized();
    if (dir == Vec3::Zero() || !(maxDistance > 0) || layerMask == 0)
        return std::nullopt;
    std::optional<RaycastHit> best;
    for (uint32_t i = 0; i < s_->proxies.Size(); ++i)
    {
        if (!s_->proxies.InUse(i))
            continue;
        Collider& c = *s_->proxies[i].collider;
        if (!Selected(c, layerMask, includeTriggers))
            continue;
        float d;
        Vec3 n;
        float limit = best ? best->distance : maxDistance;
        if (RayHit(c.ComputeWorldShape(), origin, dir, limit, d, n) && (!best || d < best->distance))
            best = RaycastHit{origin + dir * d, n, d, &c};
    }
    return best;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                 uint32_t layerMask, bool includeTriggers) const
{
    std::vector<RaycastHit> hits;
    Vec3 dir = direction.Normalized();
    if (dir == Vec3::Zero() || !(maxDistance > 0) || layerMask == 0)
        return hits;
    for (uint32_t i = 0; i < s_->proxies.Size(); ++i)
    {
        if (!s_->proxies.InUse(i))
            continue;
        Collider& c = *s_->proxies[i].collider;
        if (!Selected(c, layerMask, includeTriggers))
            continue;
        float d;
        Vec3 n;
        if (RayHit(c.ComputeWorldShape(), origin, dir, maxDistance, d, n))
            hits.push_back({origin + dir * d, n, d, &c});
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
    return hits;
}
} // namespace platform
