/*
 * Folds canvas groups into one state, starting from full alpha with both switches on, which is
 * also the answer when there are no groups. Own covers one object, and Combined applies it up the
 * parent chain: alpha 0.5 on a parent and on its child gives 0.25.
 */
#include "platform/ui/CanvasGroup.hpp"

#include "platform/scene/GameObject.hpp"

namespace platform
{
GroupState CanvasGroup::Own(const GameObject& object)
{
    GroupState s;
    // Goes through the whole component list so that several groups on one object all count.
    for (const auto& c : object.Components())
        if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->Enabled())
        {
            s.alpha *= g->alpha;
            s.interactable = s.interactable && g->interactable;
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
        }
    return s;
}

GroupState CanvasGroup::Combined(const GameObject& object)
{
    GroupState s;
    for (const Transform* t = &object.transform(); t; t = t->Parent())
    {
        GroupState own = Own(t->gameObject());
        s.alpha *= own.alpha;
        s.interactable = s.interactable && own.interactable;
        s.blocksRaycasts = s.blocksRaycasts && own.blocksRaycasts;
    }
    return s;
}
} // namespace platform
