/*
 * Gives the framework's C++ types the names and fields by which data files refer to them, writing
 * everything into the registry passed in and keeping no state here. The routine host comes first,
 * then actions and blocks, the argument kinds with their assets, and last the triggers and the
 * components that use them. Each field pairs a text name with a member pointer, so a member can be
 * renamed in C++ without touching data as long as its text stays the same.
 */
#include "framework/FrameworkTypes.hpp"

#include "framework/MB_Utilities.hpp"
#include "framework/VisualPrototyping/VisualPrototyping.hpp"
#include "platform/assets/Registry.hpp"

#include <string>

using namespace Wren_Framework;
using namespace Wren_Framework::VisualPrototyping;

void RegisterFrameworkTypes(platform::Registry& registry)
{
    // A scene may place the host; otherwise the first use creates it.
    registry.AddComponent<MB_Utilities>("MB_Utilities");

    // The delay gets no lower limit here, unlike tickDuration below, so a negative number in data
    // reaches the action and counts as a delay there.
    registry.AddRecord<VisualAction>("VisualAction")
        .Field("description", &VisualAction::description)
        .Field("action", &VisualAction::action)
        .Field("actionDelay", &VisualAction::actionDelay);
    registry.AddRecord<VisualActionBlock>("VisualActionBlock")
        .Field("actionBlock", &VisualActionBlock::actionBlock);

    // Each text is tied to a member, not to a position in this list: "Vector3" gives
    // VisualActionArgType::Vector3, whose value is 4. A member added to the enumeration needs a
    // pair here as well, or data has no name for it.
    registry.AddEnum<VisualActionArgType>("VisualActionArgType", {{"Int", VisualActionArgType::Int},
                                                                  {"Float", VisualActionArgType::Float},
                                                                  {"Bool", VisualActionArgType::Bool},
                                                                  {"String", VisualActionArgType::String},
                                                                  {"Vector3", VisualActionArgType::Vector3},
                                                                  {"Vector2", VisualActionArgType::Vector2},
                                                                  {"Color", VisualActionArgType::Color}});
    // Added as a base and not as an asset because GetArgumentValue is pure virtual, so no object
    // of this class itself can be made.
    registry.AddBase<VisualActionArgument>("VisualActionArgument");
    // The name comes from the class's own constant, which keeps registration and class on one
    // spelling; the explicit std::string is needed because the constant is a string_view.
    registry.AddAsset<VisualActionIntArgument>(std::string(VisualActionIntArgument::RegisteredName))
        .Field("intValue", &VisualActionIntArgument::intValue);
    registry.AddAsset<VisualActionFloatArgument>(std::string(VisualActionFloatArgument::RegisteredName))
        .Field("floatValue", &VisualActionFloatArgument::floatValue);
    registry.AddAsset<VisualActionBoolArgument>(std::string(VisualActionBoolArgument::RegisteredName))
        .Field("boolValue", &VisualActionBoolArgument::boolValue);
    registry.AddAsset<VisualActionStringArgument>(std::string(VisualActionStringArgument::RegisteredName))
        .Field("stringValue", &VisualActionStringArgument::stringValue);
    registry.AddAsset<VisualActionVector3Argument>(std::string(VisualActionVector3Argument::RegisteredName))
        .Field("vector3Value", &VisualActionVector3Argument::vector3Value);
    registry.AddAsset<VisualActionVector2Argument>(std::string(VisualActionVector2Argument::RegisteredName))
        .Field("vector2Value", &VisualActionVector2Argument::vector2Value);
    registry.AddAsset<VisualActionColorArgument>(std::string(VisualActionColorArgument::RegisteredName))
        .Field("colorValue", &VisualActionColorArgument::colorValue);
    // Arguments are read by index, so the order of this list in data carries meaning.
    registry.AddAsset<VisualActionArgs>("VisualActionArgs").Field("args", &VisualActionArgs::args);

    registry.AddBase<VisualActionAbstractTrigger>("VisualActionAbstractTrigger");
    registry.AddAsset<VisualActionButtonTrigger>("VisualActionButtonTrigger")
        .Base<VisualActionAbstractTrigger>()
        .Field("triggerButtonCode", &VisualActionButtonTrigger::triggerButtonCode);
    // Min qualifies tickDuration, the field named just before it, so a new field belongs after the
    // limit and not between the two.
    registry.AddAsset<VisualActionTimerTrigger>("VisualActionTimerTrigger")
        .Base<VisualActionAbstractTrigger>()
        .Field("tickDuration", &VisualActionTimerTrigger::tickDuration)
        .Min(0);
    // Required likewise belongs to visualActionTrigger alone; actionBlocks carries no such mark.
    registry.AddComponent<VisualPrototyper>("VisualPrototyper")
        .Field("visualActionTrigger", &VisualPrototyper::visualActionTrigger)
        .Required()
        .Field("actionBlocks", &VisualPrototyper::actionBlocks);
    registry.AddComponent<VisualPrototyperSubscriber>("VisualPrototyperSubscriber")
        .Field("visualActions", &VisualPrototyperSubscriber::visualActions);
}
