#include "economy/PanelUpgrade.hpp"

#include "platform/scene/GameObject.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Graphic.hpp"

#include <string>

namespace
{
// A greyed card's button and price: no colour, lighter than any designed button, so it reads as
// "not now" beside the green ones.
const Color GreyButton(0.72f, 0.74f, 0.77f, 1);
const Color GreyPrice(0.95f, 0.95f, 0.96f, 1);

platform::Image* ButtonImage(const Ref<platform::Button>& button)
{
    platform::Button* b = button.Get();
    return b ? b->GetComponent<platform::Image>() : nullptr;
}
} // namespace

void PanelUpgrade::ItemUpgrade::Init()
{
    KeepColours();
    ShowLabels();
}

void PanelUpgrade::ItemUpgrade::KeepColours()
{
    if (coloursKept_)
        return;
    coloursKept_ = true;
    if (platform::Image* image = ButtonImage(button))
        buttonColour_ = image->color;
    if (platform::Text* text = textPrice.Get())
        priceColour_ = text->color;
}

void PanelUpgrade::ItemUpgrade::ShowAffordable(bool affordable)
{
    KeepColours();
    affordable_ = affordable;
    if (platform::Image* image = ButtonImage(button))
        image->color = affordable ? buttonColour_ : GreyButton;
    if (platform::Text* text = textPrice.Get())
        text->color = affordable ? priceColour_ : GreyPrice;
}

void PanelUpgrade::ItemUpgrade::Buy()
{
    if (IsMax())
        return;
    ++index;
    ShowLabels();
}

void PanelUpgrade::ItemUpgrade::ShowLabels()
{
    textLevel->SetText("lvl " + std::to_string(index + 1));
    // A restored park may start an item at its maximum.
    textPrice->SetText(IsMax() ? std::string("MAX") : std::to_string(Price()));
}
