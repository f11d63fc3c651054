// The upgrade panel: one card per upgrade, each with its button, its level label and its price
// label, and the bookkeeping of how often it was bought. Shown and hidden like every panel; the
// purchases themselves belong to the upgrade zone.
#pragma once

#include "common/Handle.hpp"
#include "common/Math.hpp"
#include "flow/BasePanel.hpp"

#include <vector>

namespace platform
{
class Button;
class Image;
class Text;
} // namespace platform

class PanelUpgrade : public BasePanel
{
public:
    // One upgrade's card. Entry k of the prices is the price of purchase k + 1; once all are paid
    // the upgrade is at its maximum and its price reads "MAX".
    class ItemUpgrade
    {
    public:
        Ref<platform::Button> button;
        Ref<platform::Text> textLevel;
        Ref<platform::Text> textPrice;
        // At least one entry.
        std::vector<int> prices;
        // Purchases made in this level; never set at design time (a restored park sets it).
        int index = 0;

        int Price() const { return prices[static_cast<size_t>(index)]; }
        bool IsMax() const { return index == static_cast<int>(prices.size()); }

        // Shows the current price (or "MAX") and level.
        void Init();
        // One level up, unless at the maximum; the labels follow.
        void Buy();
        // Greys the button and its price while the balance does not cover it, so a player sees
        // what it can buy before tapping; the designed colours come back once it can.
        void ShowAffordable(bool affordable);
        bool ShownAffordable() const { return affordable_; }

        // The card's purchase pop, killed when the next one starts.
        TweenHandle pop;

    private:
        void ShowLabels();
        void KeepColours();

        bool coloursKept_ = false;
        bool affordable_ = true;
        Color buttonColour_;
        Color priceColour_;
    };

    ItemUpgrade workerSpeed;
    ItemUpgrade workers;
    ItemUpgrade trampolineCapacity;

    ItemUpgrade& WorkerSpeed() { return workerSpeed; }
    ItemUpgrade& Workers() { return workers; }
    ItemUpgrade& TrampolineCapacity() { return trampolineCapacity; }

    void onStarted() override {}
};
