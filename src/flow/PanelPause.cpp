/*
 * Centres the row's active buttons in two passes, first adding up their widths, then placing them
 * from the left.
 */
#include "flow/PanelPause.hpp"

#include "platform/scene/GameObject.hpp"
#include "platform/ui/RectTransform.hpp"

void PanelPause::onStarted()
{
    LayoutRow();
}

void PanelPause::Activate(bool isActive)
{
    if (isActive)
        LayoutRow();
    BasePanel::Activate(isActive);
}

void PanelPause::LayoutRow()
{
    std::vector<platform::RectTransform*> shown;
    float width = 0;
    for (const Ref<platform::RectTransform>& r : buttonRow)
        if (platform::RectTransform* rt = r.Get(); rt && rt->gameObject().ActiveSelf())
        {
            shown.push_back(rt);
            width += rt->Size().x;
        }
    // With no button shown, size() - 1 below would wrap around.
    if (shown.empty())
        return;
    // Widths 200 and 100 with spacing 60 give 360, so the slots start at -180 and 80.
    width += spacing * float(shown.size() - 1);
    float left = -width * 0.5f;
    for (platform::RectTransform* rt : shown)
    {
        const float w = rt->Size().x;
        // From the pivot: a button pivoted off its centre still lands in its slot.
        rt->SetAnchoredPosition({left + w * rt->Pivot().x, rt->AnchoredPosition().y});
        left += w + spacing;
    }
}
