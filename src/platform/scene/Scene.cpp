#include "platform/scene/Scene.hpp"

#include "platform/log/Log.hpp"

#include <algorithm>
#include <unordered_set>

namespace platform
{
Scene::Scene(Engine& engine) : engine_(&engine)
{
    frameHooks_.Reserve(256);
    physicsHooks_.Reserve(256);
    lateHooks_.Reserve(256);
}

Scene::~Scene()
{
    Clear();
}

GameObject& Scene::CreateObject(std::string name, Transform* parent)
{
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& o = *objects_.back();
    o.order_ = nextObjectOrder_++;
    if (batchDepth_ > 0)
    {
        o.dormant_ = true;
        batch_.push_back(&o);
    }
    if (parent)
        o.transform_.SetParent(parent, false);
    return o;
}

const Scene::TypeIndex& Scene::IndexOf(TypeId type, void* (*cast)(Component*)) const
{
    for (const auto& index : indexes_)
        if (index->type == type)
            return *index;
    auto index = std::make_unique<TypeIndex>();
    index->type = type;
    index->cast = cast;
    for (const auto& o : objects_)
        for (const auto& c : o->components_)
            if (!c->dying_)
                if (void* as = cast(c.get()))
                    index->items.push_back({c.get(), as});
    indexes_.push_back(std::move(index));
    return *indexes_.back();
}

void Scene::AddToIndex(TypeIndex& index, Component& c) const
{
    void* as = index.cast(&c);
    if (!as)
        return;
    auto later = [&](const TypeIndex::Item& item)
    {
        const uint64_t a = c.owner_->order_, b = item.component->owner_->order_;
        return a != b ? a < b : c.order_ < item.component->order_;
    };
    // Components mostly arrive on the newest object; only one added to an older object sorts in.
    auto& items = index.items;
    auto at = items.end();
    while (at != items.begin() && later(*(at - 1)))
        --at;
    items.insert(at, {&c, as});
}

void Scene::Register(Component& c)
{
    c.order_ = nextComponentOrder_++;
    for (const auto& index : indexes_)
        AddToIndex(*index, c);
    if (c.hooks_ & HookFrame)
        frameHooks_.Add(c);
    if (c.hooks_ & HookPhysicsStep)
        physicsHooks_.Add(c);
    if (c.hooks_ & HookLateFrame)
        lateHooks_.Add(c);
}

void Scene::UpdateLive(Component& c)
{
    GameObject& o = *c.owner_;
    if (o.dormant_)
        return;
    if (!c.created_ && o.activeInHierarchy_)
    {
        c.created_ = true;
        c.onCreated();
    }
    bool want = c.created_ && c.enabled_ && o.activeInHierarchy_;
    if (want && !c.live_)
    {
        c.live_ = true;
        c.onEnabled();
        if (!c.started_ && !c.startQueued_)
        {
            c.startQueued_ = true;
            startQueue_.emplace_back(&c);
        }
    }
    else if (!want && c.live_)
    {
        c.live_ = false;
        c.onDisabled();
    }
}

void Scene::BeginBatch()
{
    ++batchDepth_;
}

std::vector<GameObject*> Scene::EndBatch(bool commit)
{
    if (batchDepth_ == 0)
        return {};
    if (--batchDepth_ > 0)
        return {};
    std::vector<GameObject*> objects;
    objects.swap(batch_);
    if (!commit)
    {
        // Nothing of an abandoned batch ever ran a hook; delete it quietly.
        std::unordered_set<GameObject*> doomed(objects.begin(), objects.end());
        std::vector<GameObject*> roots;
        for (GameObject* o : objects)
        {
            Transform* p = o->transform_.Parent();
            if (!p || !doomed.count(&p->gameObject()))
                roots.push_back(o);
        }
        Erase(roots);
        return {};
    }
    for (GameObject* o : objects)
        o->dormant_ = false;
    // Every component of the batch is created before any is enabled.
    for (GameObject* o : objects)
    {
        if (!o->activeInHierarchy_)
            continue;
        for (size_t i = 0; i < o->components_.size(); ++i)
        {
            Component& c = *o->components_[i];
            if (!c.created_)
            {
                c.created_ = true;
                c.onCreated();
            }
        }
    }
    for (GameObject* o : objects)
        for (size_t i = 0; i < o->components_.size(); ++i)
            UpdateLive(*o->components_[i]);
    return objects;
}

void Scene::RunStarts()
{
    // Components created by an onStarted start in this same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i)
    {
        Component* c = startQueue_[i].Get();
        if (!c)
            continue;
        c->startQueued_ = false;
        if (c->live_ && !c->started_)
        {
            c->started_ = true;
            c->onStarted();
        }
    }
    startQueue_.clear();
}

namespace
{
template <class Hooks, class Fn>
void Walk(Hooks& list, Fn fn)
{
    // Components added by a hook have not started, so they would be skipped in this walk anyway.
    list.ForEach(
        [&fn](Component& c)
        {
            if (c.IsActiveAndEnabled() && c.IsStarted())
                fn(&c);
        });
}
} // namespace

void Scene::RunPhysicsStep()
{
    Walk(physicsHooks_, [](Component* c) { c->onPhysicsStep(); });
}

void Scene::RunFrame()
{
    Walk(frameHooks_, [](Component* c) { c->onFrame(); });
}

void Scene::RunLateFrame()
{
    Walk(lateHooks_, [](Component* c) { c->onLateFrame(); });
}

void Scene::Destroy(GameObject* object)
{
    if (!object || object->destroyPending_)
        return;
    // The whole subtree is pending, so lookups and callers can tell. Each object marked is queued
    // itself: one moved out of the subtree before the sweep still goes rather than staying marked
    // for good (a root under another queued one goes with it).
    std::vector<Transform*> stack{&object->transform_};
    while (!stack.empty())
    {
        Transform* t = stack.back();
        stack.pop_back();
        GameObject& o = t->gameObject();
        if (o.destroyPending_)
            continue; // queued already, with its own subtree
        o.destroyPending_ = true;
        destroyQueue_.emplace_back(&o);
        for (Transform* c : t->Children())
            stack.push_back(c);
    }
}

void Scene::Destroy(Component* component)
{
    if (!component || component->destroyPending_)
        return;
    component->destroyPending_ = true;
    componentDestroyQueue_.emplace_back(component);
}

void Scene::MarkPersistent(GameObject& object)
{
    object.transform_.Root().gameObject().persistent_ = true;
}

GameObject* Scene::Find(std::string_view name) const
{
    for (const auto& o : objects_)
        if (o->activeInHierarchy_ && !o->dormant_ && o->name_ == name)
            return o.get();
    return nullptr;
}

void Scene::Unhook()
{
    auto unhook = [](auto& hooks)
    {
        hooks.ForEach(
            [&hooks](Component& c)
            {
                if (c.dying_)
                    hooks.Remove(c);
            });
    };
    unhook(frameHooks_);
    unhook(physicsHooks_);
    unhook(lateHooks_);
    for (const auto& index : indexes_)
        std::erase_if(index->items, [](const TypeIndex::Item& item) { return item.component->dying_; });
}

void Scene::Erase(const std::vector<GameObject*>& roots)
{
    if (roots.empty())
        return;
    // Collect the subtrees, then run onDisabled on everything still live, then delete.
    std::vector<GameObject*> doomed;
    std::unordered_set<GameObject*> set;
    auto collect = [&](GameObject& top)
    {
        std::vector<Transform*> stack{&top.transform_};
        while (!stack.empty())
        {
            Transform* t = stack.back();
            stack.pop_back();
            GameObject& o = t->gameObject();
            if (!set.insert(&o).second)
                continue;
            o.destroyPending_ = true;
            doomed.push_back(&o);
            for (Transform* c : t->Children())
                stack.push_back(c);
        }
    };
    for (GameObject* r : roots)
        collect(*r);
    // Everything doomed is marked before any hook runs, so an onDisabled (or the exits it sends)
    // can tell which of its neighbours are going too. The hooks may hang objects or components on
    // doomed ones: those go too, after their own hooks, until a round finds nothing new.
    for (bool again = true; again;)
    {
        again = false;
        for (size_t k = 0; k < doomed.size(); ++k)
        {
            GameObject* o = doomed[k];
            for (size_t i = 0; i < o->components_.size(); ++i)
            {
                Component& c = *o->components_[i];
                if (c.live_)
                {
                    c.live_ = false;
                    c.onDisabled();
                    again = true;
                }
            }
        }
        for (size_t k = 0, n = doomed.size(); k < n; ++k)
            for (Transform* c : doomed[k]->transform_.Children())
                if (!set.count(&c->gameObject()))
                {
                    collect(c->gameObject());
                    again = true;
                }
    }
    // Whatever the hooks moved, nothing that stays keeps a link to what goes.
    for (GameObject* o : doomed)
    {
        Transform* p = o->transform_.Parent();
        if (p && !set.count(&p->gameObject()))
            o->transform_.DetachFromParent();
    }
    for (GameObject* o : doomed)
    {
        // Links inside the doomed set are cut so no destructor walks a freed neighbour.
        o->transform_.children_.clear();
        o->transform_.parent_ = nullptr;
        o->Untrack();
        o->transform_.Untrack();
        for (auto& c : o->components_)
        {
            c->Untrack();
            c->startQueued_ = false;
        }
    }
    // Hook lists must not hold the components past this point.
    for (GameObject* o : doomed)
        for (auto& c : o->components_)
            c->dying_ = true;
    Unhook();
    std::vector<std::unique_ptr<GameObject>> dying;
    std::erase_if(objects_,
                  [&](std::unique_ptr<GameObject>& p)
                  {
                      if (set.count(p.get()))
                      {
                          dying.push_back(std::move(p));
                          return true;
                      }
                      return false;
                  });
    dying.clear();
}

bool Scene::FlushDestroyed()
{
    bool any = false;
    // The queues hold references, not pointers: a disable hook may destroy anything, also what
    // waits behind it in the queue or what this sweep has already freed, and whatever is gone by
    // its turn reads as null. onDisabled may destroy more; keep sweeping until nothing is left.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty())
    {
        std::vector<Ref<Component>> comps;
        comps.swap(componentDestroyQueue_);
        for (const Ref<Component>& ref : comps)
        {
            Component* c = ref.Get();
            if (!c || c->owner_->destroyPending_)
                continue; // gone already, or goes with its object
            if (c->live_)
            {
                c->live_ = false;
                c->onDisabled();
                if (!ref)
                    continue;
            }
            c->Untrack();
            auto& list = c->owner_->components_;
            auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
            if (it == list.end())
                continue;
            std::unique_ptr<Component> owned = std::move(*it);
            list.erase(it);
            owned->dying_ = true;
            Unhook();
            owned.reset();
            any = true;
        }

        std::vector<Ref<GameObject>> roots;
        roots.swap(destroyQueue_);
        std::unordered_set<GameObject*> rootSet;
        for (const Ref<GameObject>& r : roots)
            if (GameObject* o = r.Get())
                rootSet.insert(o);
        // A root inside another doomed root's subtree goes with it.
        std::vector<GameObject*> top;
        for (const Ref<GameObject>& ref : roots)
        {
            GameObject* r = ref.Get();
            if (!r)
                continue;
            bool nested = false;
            for (Transform* p = r->transform_.Parent(); p; p = p->Parent())
                if (rootSet.count(&p->gameObject()))
                {
                    nested = true;
                    break;
                }
            if (!nested)
                top.push_back(r);
        }
        any = any || !top.empty();
        Erase(top);
    }
    return any;
}

void Scene::UnloadNonPersistent()
{
    std::vector<GameObject*> roots;
    for (const auto& o : objects_)
        if (!o->transform_.Parent() && !o->persistent_ && !o->dormant_)
            roots.push_back(o.get());
    // What the disable hooks asked to destroy among the survivors goes at the end of the frame.
    Erase(roots);
}

void Scene::Clear()
{
    std::vector<GameObject*> roots;
    for (const auto& o : objects_)
        if (!o->transform_.Parent())
            roots.push_back(o.get());
    Erase(roots);
    startQueue_.clear();
}
} // namespace platform
