// A scene object's place in the hierarchy and in the world.
//
// Local values are stored; world values are derived through the parents and cached until the
// transform or one of its ancestors changes (a dirty node's descendants are always dirty, so
// marking stops at the first node that already is).
#pragma once

#include "common/Handle.hpp"
#include "common/Math.hpp"
#include "platform/scene/ObjectPool.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform
{
class GameObject;

class Transform : public Trackable
{
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    ~Transform() override;

    GameObject& gameObject() const { return *owner_; }

    // Hierarchy.
    Transform* Parent() const { return parent_; }
    // With `worldPositionStays` the world position, rotation and (as far as it can) scale are
    // kept; otherwise the local values are kept. Parenting under a descendant is refused.
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    size_t ChildCount() const { return children_.size(); }
    Transform* GetChild(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    const PoolVector<Transform*>& Children() const { return children_; }
    // A direct child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    Transform& Root();

    // Local space.
    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p);
    Quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const Quat& q);
    Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 deg) { SetLocalRotation(Quat::Euler(deg)); }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);
    // Grows whenever the local position, rotation or scale takes a new value (or the parent
    // changes): a writer that finds the count where it left it knows its values still stand.
    uint32_t LocalChanges() const { return localChanges_; }

    // World space.
    Vec3 Position() const;
    void SetPosition(Vec3 p);
    Quat Rotation() const;
    void SetRotation(const Quat& q);
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 deg) { SetRotation(Quat::Euler(deg)); }
    // The product of the scales down the hierarchy; exact only without skewing rotations.
    Vec3 LossyScale() const;
    void SetPositionAndRotation(Vec3 p, const Quat& q);

    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }
    // Turns +Z towards the point; standing on the point itself changes nothing.
    void LookAt(Vec3 worldPoint, Vec3 worldUp = Vec3::Up());
    void LookAt(const Transform& target, Vec3 worldUp = Vec3::Up()) { LookAt(target.Position(), worldUp); }
    void Translate(Vec3 worldDelta) { SetPosition(Position() + worldDelta); }

    Vec3 TransformPoint(Vec3 local) const { return LocalToWorld().MultiplyPoint(local); }
    Vec3 InverseTransformPoint(Vec3 world) const { return WorldToLocal().MultiplyPoint(world); }
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return Rotation().Inverse() * world; }
    const Mat4& LocalToWorld() const;
    const Mat4& WorldToLocal() const;

    // For caches of world matrices: while `WorldUnchangedSince(WorldVersion())` read after
    // LocalToWorld() holds, the matrix has not been recomputed, so it is the same.
    uint32_t WorldVersion() const { return worldVersion_; }
    bool WorldUnchangedSince(uint32_t version) const { return !dirty_ && worldVersion_ == version; }
    // Moves whenever any transform's parent changes, for caches of what lies above a transform.
    static uint64_t HierarchyChanges() { return hierarchyChanges_; }

    // One system may be told the moment this transform's world matrix falls behind (its own
    // values or a parent's changed), so that it need not read the transforms that stood still.
    // The cookie is the watcher's own; a second watcher is refused.
    class Watcher
    {
    public:
        virtual void WorldMayChange(uint32_t cookie) = 0;

    protected:
        ~Watcher() = default;
    };
    bool Watch(Watcher& watcher, uint32_t cookie) const;
    void Unwatch(const Watcher& watcher) const;
    const Watcher* WatchedBy() const { return watcher_; }
    uint32_t WatchCookie() const { return watchCookie_; }

    // One object may be told each time the local values, the parent or the object's own active
    // flag are set and when the transform is destroyed, so that it need not read the transforms
    // nobody touched. It learns of its own writes too unless it makes them inside a
    // HeldLocalWatch. A second is refused.
    class LocalWatcher
    {
    public:
        // `gone`: the transform is being destroyed; it tells nothing more.
        virtual void LocalChanged(uint32_t cookie, bool gone) = 0;

    protected:
        ~LocalWatcher() = default;
    };
    bool WatchLocal(LocalWatcher& watcher, uint32_t cookie);
    void UnwatchLocal(const LocalWatcher& watcher);
    // While one lives, `by`, if it watches the transform, is not told of changes.
    class HeldLocalWatch
    {
    public:
        HeldLocalWatch(Transform& t, const LocalWatcher& by)
            : t_(t), watcher_(t.localWatcher_ == &by ? t.localWatcher_ : nullptr)
        {
            if (watcher_)
                t.localWatcher_ = nullptr;
        }
        ~HeldLocalWatch()
        {
            if (watcher_)
                t_.localWatcher_ = watcher_;
        }
        HeldLocalWatch(const HeldLocalWatch&) = delete;
        HeldLocalWatch& operator=(const HeldLocalWatch&) = delete;

    private:
        Transform& t_;
        LocalWatcher* watcher_;
    };

private:
    friend class GameObject;
    friend class Scene;
    void MarkDirty();
    void TellLocalWatcher()
    {
        if (localWatcher_)
            localWatcher_->LocalChanged(localCookie_, false);
    }
    void LocalSet()
    {
        ++localChanges_;
        TellLocalWatcher();
    }
    void Refresh() const;
    void RefreshDerived() const;
    void DetachFromParent();

    // Laid out in 64-byte lines (the class is aligned to them): marking a subtree dirty reads
    // the first of each node, a setter the second, and each matrix is one line.
    // Line 0, after the tracking: the hierarchy, the flags of what is derived and the watcher
    // told when they fall behind. What is derived is cached, each part refreshed only when asked
    // for: a child carried by a moving parent keeps its local matrix, a collider's world
    // rotation is seldom read, and moving several children of one parent inverts the parent's
    // matrix once.
    mutable Watcher* watcher_ = nullptr;
    Transform* parent_ = nullptr;
    PoolVector<Transform*> children_;
    mutable bool dirty_ = true;        // world_ is behind the local values or a parent's
    mutable bool localDirty_ = true;   // local_ is behind the local values
    mutable bool derivedDirty_ = true; // worldRotation_ and lossyScale_ are behind world_
    mutable bool inverseDirty_ = true; // inverse_ is behind world_
    // Beside `dirty_`: a cache that only asks whether the matrix moved reads one line.
    mutable uint32_t worldVersion_ = 0; // world_ recomputed

    // Line 1: the local values, who is told when they change, and the object.
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_{1, 1, 1};
    uint32_t localChanges_ = 0;
    uint32_t localCookie_ = 0;
    LocalWatcher* localWatcher_ = nullptr;
    GameObject* owner_;

    // Line 2, then a line a matrix.
    mutable uint32_t watchCookie_ = 0;
    mutable Quat worldRotation_;
    mutable Vec3 lossyScale_{1, 1, 1};
    alignas(64) mutable Mat4 local_;
    mutable Mat4 world_;
    mutable Mat4 inverse_;
    static inline uint64_t hierarchyChanges_ = 0;
};
} // namespace platform
