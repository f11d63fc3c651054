/*
 * Registers the names by which data files refer to UI enums, components, fields and operations,
 * and ties each to its C++ counterpart. The enums come first, then the components whose fields use
 * them, and Graphic comes before Image and Text, which build on it. The strings are the contract
 * with the data: a C++ member can be renamed freely, but changing its string breaks files that use
 * it.
 */
#include "platform/assets/Registry.hpp"
#include "platform/ui/UISystem.hpp"

namespace platform
{
void RegisterUITypes(Registry& registry)
{
    registry.AddEnum<CanvasRenderMode>("CanvasRenderMode", {{"ScreenSpace", CanvasRenderMode::ScreenSpace},
                                                            {"WorldSpace", CanvasRenderMode::WorldSpace}});
    registry.AddEnum<CanvasScreenMatch>("CanvasScreenMatch",
                                        {{"MatchWidthOrHeight", CanvasScreenMatch::MatchWidthOrHeight},
                                         {"Expand", CanvasScreenMatch::Expand},
                                         {"Shrink", CanvasScreenMatch::Shrink}});
    // Names put the row before the column, three rows by three columns.
    registry.AddEnum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                                {"UpperCenter", TextAnchor::UpperCenter},
                                                {"UpperRight", TextAnchor::UpperRight},
                                                {"MiddleLeft", TextAnchor::MiddleLeft},
                                                {"MiddleCenter", TextAnchor::MiddleCenter},
                                                {"MiddleRight", TextAnchor::MiddleRight},
                                                {"LowerLeft", TextAnchor::LowerLeft},
                                                {"LowerCenter", TextAnchor::LowerCenter},
                                                {"LowerRight", TextAnchor::LowerRight}});

    // Min and Range each follow the field they bound, so a field inserted between the two would
    // take over the limit.
    registry.AddComponent<Canvas>("Canvas")
        .Field("renderMode", &Canvas::renderMode)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Min(1)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Range(0, 1)
        .Field("screenMatch", &Canvas::screenMatch);

    // Bound to the stored members themselves rather than to setters.
    registry.AddComponent<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin_)
        .Field("anchorMax", &RectTransform::anchorMax_)
        .Field("pivot", &RectTransform::pivot_)
        .Field("sizeDelta", &RectTransform::sizeDelta_)
        .Field("anchoredPosition", &RectTransform::anchoredPosition_);

    // With each alpha in 0 to 1, the product DrawIn forms over nested groups stays in that range
    // too.
    registry.AddComponent<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Range(0, 1)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Operation("SetAlpha", &CanvasGroup::SetAlpha)
        .Operation("SetInteractable", &CanvasGroup::SetInteractable)
        .Operation("SetBlocksRaycasts", &CanvasGroup::SetBlocksRaycasts);

    // Registered as a base: Image and Text pick up these fields through Base<Graphic>, so a field
    // added here reaches both.
    registry.AddBase<Graphic>("Graphic")
        .Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget);
    registry.AddComponent<Image>("Image").Base<Graphic>().Field("sprite", &Image::sprite);
    registry.AddComponent<Text>("Text")
        .Base<Graphic>()
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Min(0)
        .Field("alignment", &Text::alignment)
        .Field("font", &Text::font)
        .Operation("SetText", &Text::SetText);

    // UISystem::Click plays clickCue and then invokes onClick; an empty cue plays nothing.
    registry.AddComponent<Button>("Button")
        .Field("interactable", &Button::interactable)
        .Field("onClick", &Button::onClick)
        .Field("clickCue", &Button::clickCue)
        .Operation("SetInteractable", &Button::SetInteractable);

    // The handle range is kept above zero, while the dead zone may be exactly 0 or 1. An unset
    // background is allowed for in raycasts, where it matches no object.
    registry.AddComponent<Joystick>("Joystick")
        .Field("handleRange", &Joystick::handleRange)
        .Min(1e-3)
        .Field("deadZone", &Joystick::deadZone)
        .Range(0, 1)
        .Field("keyboardInput", &Joystick::keyboardInput)
        .Field("gamepadInput", &Joystick::gamepadInput)
        .Field("background", &Joystick::background)
        .Field("handle", &Joystick::handle);
}
} // namespace platform
