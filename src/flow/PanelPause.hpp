// The pause panel: what stands over a game stood still, with its row of buttons (resume, and what
// joins it later). The row is laid out each time the panel is shown: its active buttons side by
// side, `spacing` canvas units apart, the row centred on the panel; each keeps its own height.
#pragma once

#include "common/Handle.hpp"
#include "flow/BasePanel.hpp"

#include <vector>

namespace platform
{
class Button;
class RectTransform;
} // namespace platform

class PanelPause : public BasePanel
{
public:
    Ref<platform::Button> buttonResume;
    // Left to right; each anchored at the panel's centre line.
    std::vector<Ref<platform::RectTransform>> buttonRow;
    float spacing = 60;

    platform::Button* ButtonResume() const { return buttonResume.Get(); }

    void onStarted() override;
    void Activate(bool isActive) override;

    // Places the row's active buttons now.
    void LayoutRow();
};
