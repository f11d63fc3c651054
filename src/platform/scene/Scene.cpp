#include "platform/scene/Scene.hpp"

#include "platform/log/Log.hpp"

#include <algorithm>
#include <unordered_set>

namespace platform
{
Scene::Scene(Engine& engine) : engine_(&engine)
{
    frameHooks_.reserve(256);
    physicsHooks_.reserve(256);
    lateHooks_.reserve(256);
}

Scene::~Scene()
{
    Clear();
}

GameObject& Scene::CreateObject(std::string name, Transform* parent)
{
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& o = *objects_.back();
    if (batchDepth_ > 0)
    {
        o.dormant_ = true;
        batch_.push_back(&o);
    }
    if (parent)
        o.transform_.SetParent(parent, false);
    return o;
}

void Scene::Register(Component& c)
{
    if (c.hooks_ & HookFrame)
        frameHooks_.push_back(&c);
    if (c.hooks_ & HookPhysicsStep)
        physicsHooks_.push_back(&c);
    if (c.hooks_ & HookLateFrame)
        lateHooks_.push_back(&c);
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
template <class Fn>
void Walk(const std::vector<Component*>& list, Fn fn)
{
    // By index: a hook may add components, which only ever append.
    for (size_t i = 0; i < list.size(); ++i)
    {
        Component* c = list[i];
        if (c->IsActiveAndEnabled() && c->IsStarted())
            fn(c);
    }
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
    // The whole subtree is pending, so lookups and callers can tell.
    std::vector<Transform*> stack{&object->transform_};
    while (!stack.empty())
    {
        Transform* t = stack.back();
        stack.pop_back();
        t->gameObject().destroyPending_ = true;
        for (Transform* c : t->Children())
            stack.push_back(c);
    }
    destroyQueue_.push_back(object);
}

void Scene::Destroy(Component* component)
{
    if (!component)
        return;
    if (std::find(componentDestroyQueue_.begin(), componentDestroyQueue_.end(), component) ==
        componentDestroyQueue_.end())
        componentDestroyQueue_.push_back(component);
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
    auto dead = [](Component* c) { return c->dying_; };
    std::erase_if(frameHooks_, dead);
    std::erase_if(physicsHooks_, dead);
    std::erase_if(lateHooks_, dead);
}

void Scene::Erase(const std::vector<GameObject*>& roots)
{
    if (roots.empty())
        return;
    // Collect the subtrees, then run onDisabled on everything still live, then delete.
    std::vector<GameObject*> doomed;
    for (GameObject* r : roots)
    {
        std::vector<Transform*> stack{&r->transform_};
        while (!stack.empty())
        {
            Transform* t = stack.back();
            stack.pop_back();
            doomed.push_back(&t->gameObject());
            for (Transform* c : t->Children())
                stack.push_back(c);
        }
    }
    // Everything doomed is marked before any hook runs, so an onDisabled (or the exits it sends)
    // can tell which of its neighbours are going too.
    for (GameObject* o : doomed)
        o->destroyPending_ = true;
    for (GameObject* o : doomed)
    {
        for (size_t i = 0; i < o->components_.size(); ++i)
        {
            Component& c = *o->components_[i];
            if (c.live_)
            {
                c.live_ = false;
                c.onDisabled();
            }
        }
    }
    for (GameObject* r : roots)
        r->transform_.DetachFromParent();
    std::unordered_set<GameObject*> set(doomed.begin(), doomed.end());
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
    // onDisabled may destroy more; keep sweeping until nothing is left.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty())
    {
        any = true;
        std::vector<Component*> comps;
        comps.swap(componentDestroyQueue_);
        for (Component* c : comps)
        {
            GameObject* o = c->owner_;
            if (!o || o->destroyPending_)
                continue; // goes with its object
            if (c->live_)
            {
                c->live_ = false;
                c->onDisabled();
            }
            c->Untrack();
            auto& list = o->components_;
            auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
            if (it == list.end())
                continue;
            std::unique_ptr<Component> owned = std::move(*it);
            list.erase(it);
            owned->dying_ = true;
            Unhook();
            owned.reset();
        }

        std::vector<GameObject*> roots;
        roots.swap(destroyQueue_);
        // A root inside another doomed root's subtree goes with it.
        std::unordered_set<GameObject*> rootSet(roots.begin(), roots.end());
        std::vector<GameObject*> top;
        for (GameObject* r : roots)
        {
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
    Erase(roots);
    destroyQueue_.clear();
    componentDestroyQueue_.clear();
}

void Scene::Clear()
{
    std::vector<GameObject*> roots;
    for (const auto& o : objects_)
        if (!o->transform_.Parent())
            roots.push_back(o.get());
    Erase(roots);
    destroyQueue_.clear();
    componentDestroyQueue_.clear();
    startQueue_.clear();
}
} // namespace platform
