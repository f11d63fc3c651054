/*
 * Keeps a node's local values and works out its world matrix, rotation, scale and inverse only
 * when they are read. A setter stores the new value, flags the local matrix stale, tells the local
 * watcher, then pushes the dirty flag down to the descendants. A read goes the other way: it
 * refreshes the parents first, then combines their result with the local values. World-space
 * setters convert into the parent's space and end in the local setters, so they share that path.
 * Reparenting rewrites the links itself and then joins the same marking steps.
 */
#include "platform/scene/Transform.hpp"

#include "platform/scene/GameObject.hpp"

#include <algorithm>
#include <cstring>

namespace platform
{
Transform::~Transform()
{
    if (LocalWatcher* w = localWatcher_)
    {
        // Cleared before the call, so nothing the watcher does in response can notify it a second
        // time.
        localWatcher_ = nullptr;
        w->LocalChanged(localCookie_, true);
    }
    DetachFromParent();
    if (!children_.empty())
        ++hierarchyChanges_;
    for (Transform* c : children_)
        c->parent_ = nullptr;
}

void Transform::DetachFromParent()
{
    if (!parent_)
        return;
    auto& siblings = parent_->children_;
    // Erase-remove keeps the remaining siblings in order, which GetChild and Find depend on.
    // Marking dirty and counting the change are left to SetParent.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const
{
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor)
            return true;
    return false;
}

Transform& Transform::Root()
{
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return *t;
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    if (parent == parent_)
        return true;
    // IsChildOf starts at the node itself, so this refuses the transform as its own parent as well
    // as any descendant. A cycle would make the parent walks endless.
    if (parent && parent->IsChildOf(*this))
        return false;

    // Read before detaching, because these values come through the old parent.
    Vec3 wp = Position();
    Quat wr = Rotation();
    Vec3 ws = LossyScale();

    DetachFromParent();
    ++hierarchyChanges_;
    if (parent)
    {
        parent_ = parent;
        parent->children_.push_back(this);
    }

    if (worldPositionStays)
    {
        if (parent_)
        {
            localPosition_ = parent_->InverseTransformPoint(wp);
            localRotation_ = (parent_->Rotation().Inverse() * wr).Normalized();
            Vec3 ps = parent_->LossyScale();
            // A world scale of 6 under a parent scale of 2 gives a local 3; under a parent scale
            // of 0 it stays 6 instead of dividing by zero.
            auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
            localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
        }
        else
        {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    localDirty_ = true;
    LocalSet();
    MarkDirty();
    // A root counts as standing under an active parent.
    owner_->RefreshActiveInHierarchy(parent_ ? parent_->gameObject().ActiveInHierarchy() : true);
    return true;
}

Transform* Transform::Find(std::string_view path) const
{
    // For "arm/hand" the first pass matches "arm" and drops four characters, and the second
    // matches "hand" and stops. An empty path returns this transform. The first child with a
    // matching name is taken, with no return to a later namesake if the rest fails.
    const Transform* cur = this;
    while (!path.empty())
    {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->owner_->Name() == part)
            {
                next = c;
                break;
            }
        if (!next)
            return nullptr;
        cur = next;
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

void Transform::MarkDirty()
{
    // The watcher was told when the flag was first set, so it hears once per refresh, not once per
    // change.
    if (dirty_)
        return;
    dirty_ = true;
    if (watcher_)
        watcher_->WorldMayChange(watchCookie_);
    for (Transform* c : children_)
        c->MarkDirty();
}

// Watching again with the same watcher just replaces the cookie. If the transform is already
// dirty, the first call comes only after a refresh and a further change.
bool Transform::Watch(Watcher& watcher, uint32_t cookie) const
{
    if (watcher_ && watcher_ != &watcher)
        return false;
    watcher_ = &watcher;
    watchCookie_ = cookie;
    return true;
}

void Transform::Unwatch(const Watcher& watcher) const
{
    if (watcher_ == &watcher)
        watcher_ = nullptr;
}

bool Transform::WatchLocal(LocalWatcher& watcher, uint32_t cookie)
{
    if (localWatcher_ && localWatcher_ != &watcher)
        return false;
    localWatcher_ = &watcher;
    localCookie_ = cookie;
    return true;
}

void Transform::UnwatchLocal(const LocalWatcher& watcher)
{
    if (localWatcher_ == &watcher)
        localWatcher_ = nullptr;
}

void Transform::Refresh() const
{
    if (!dirty_)
        return;
    if (localDirty_)
    {
        local_ = Mat4::TRS(localPosition_, localRotation_, localScale_);
        localDirty_ = false;
    }
    // The parent's LocalToWorld refreshes it first, up to the root, so a clean node never sits
    // under a dirty one.
    world_ = parent_ ? parent_->LocalToWorld() * local_ : local_;
    ++worldVersion_;
    dirty_ = false;
    derivedDirty_ = true;
    inverseDirty_ = true;
}

void Transform::RefreshDerived() const
{
    Refresh();
    if (!derivedDirty_)
        return;
    if (parent_)
    {
        // Built from the parent's rotation rather than taken out of the matrix, and normalized so
        // that rounding does not build up down the chain.
        worldRotation_ = (parent_->Rotation() * localRotation_).Normalized();
        lossyScale_ = Scale(parent_->LossyScale(), localScale_);
    }
    else
    {
        worldRotation_ = localRotation_.Normalized();
        lossyScale_ = localScale_;
    }
    derivedDirty_ = false;
}

// Setting what a transform already holds leaves its world matrix, and its children's, as they
// are: billboards, agents standing still and animators holding a pose set the same values every
// frame. The comparison is of bits, so that a -0 replacing a 0 still counts as a change.
template <class T>
static bool SameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

void Transform::SetLocalPosition(Vec3 p)
{
    if (SameBits(p, localPosition_))
        return;
    localPosition_ = p;
    // Set apart from MarkDirty, which returns early when a moved parent has already dirtied this
    // node while its local matrix was still current.
    localDirty_ = true;
    LocalSet();
    MarkDirty();
}

void Transform::SetLocalRotation(const Quat& q)
{
    // Normalized before comparing, since the stored rotation is the normalized one.
    const Quat n = q.Normalized();
    if (SameBits(n, localRotation_))
        return;
    localRotation_ = n;
    localDirty_ = true;
    LocalSet();
    MarkDirty();
}

void Transform::SetLocalScale(Vec3 s)
{
    if (SameBits(s, localScale_))
        return;
    localScale_ = s;
    localDirty_ = true;
    LocalSet();
    MarkDirty();
}

const Mat4& Transform::LocalToWorld() const
{
    Refresh();
    return world_;
}

Vec3 Transform::Position() const
{
    // A dirty transform stays dirty after this read; only the parent chain is refreshed.
    if (!dirty_)
        return world_.GetTranslation();
    // Only the last column of the world matrix, computed as the refresh computes it: a carried
    // child read for its position alone (a mood face over a walking visitor, to turn it) leaves
    // the rest for whoever needs the whole matrix.
    return parent_ ? parent_->LocalToWorld().ProductTranslation(localPosition_) : localPosition_;
}

const Mat4& Transform::WorldToLocal() const
{
    Refresh();
    if (inverseDirty_)
    {
        inverse_ = world_.Inverse();
        inverseDirty_ = false;
    }
    return inverse_;
}

Quat Transform::Rotation() const
{
    RefreshDerived();
    return worldRotation_;
}

Vec3 Transform::LossyScale() const
{
    RefreshDerived();
    return lossyScale_;
}

void Transform::SetPosition(Vec3 p)
{
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quat& q)
{
    SetLocalRotation(parent_ ? parent_->Rotation().Inverse() * q : q);
}

void Transform::SetPositionAndRotation(Vec3 p, const Quat& q)
{
    // Each setter notifies separately, so the local watcher may be told twice.
    SetPosition(p);
    SetRotation(q);
}

void Transform::LookAt(Vec3 worldPoint, Vec3 worldUp)
{
    Vec3 dir = worldPoint - Position();
    // The limit is on the squared length, so points closer than about 0.000001 units are ignored:
    // they give no usable direction.
    if (dir.SqrLength() < 1e-12f)
        return;
    SetRotation(Quat::LookRotation(dir, worldUp));
}
} // namespace platform
