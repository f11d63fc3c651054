/*
 * Checks that an argument kind leads to the right class, first through the static lookup and then
 * through the factory that makes assets from it. One table of kind, C++ type and registered name
 * drives both tests. The type names come from an engine's registry, so the framework types are
 * registered before the factory is used where names are compared.
 */
#include "framework/FrameworkTypes.hpp"
#include "framework/VisualPrototyping/VisualActionArgumentFactory.hpp"
#include "framework/VisualPrototyping/VisualActionExtensions.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/loop/Engine.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <typeindex>

using namespace platform;
using namespace Wren_Framework::VisualPrototyping;

namespace
{
// Shares the enumerator name Int with the real enumeration, to show that the factory tells
// enumerations apart by type.
enum class OtherKind
{
    Int,
};

struct Link
{
    VisualActionArgType kind;
    std::type_index type;
    const char* name;
};
// A newly linked kind needs a row here, because the number of members is compared with the number
// of rows.
const Link links[] = {
    {VisualActionArgType::Int, typeid(VisualActionIntArgument), "VisualActionIntArgument"},
    {VisualActionArgType::Float, typeid(VisualActionFloatArgument), "VisualActionFloatArgument"},
    {VisualActionArgType::Bool, typeid(VisualActionBoolArgument), "VisualActionBoolArgument"},
    {VisualActionArgType::String, typeid(VisualActionStringArgument), "VisualActionStringArgument"},
    {VisualActionArgType::Vector3, typeid(VisualActionVector3Argument), "VisualActionVector3Argument"},
    {VisualActionArgType::Vector2, typeid(VisualActionVector2Argument), "VisualActionVector2Argument"},
    {VisualActionArgType::Color, typeid(VisualActionColorArgument), "VisualActionColorArgument"},
};
} // namespace

TEST(FrameworkArguments, EachKindIsLinkedToItsArgumentClass)
{
    for (const Link& l : links)
    {
        const VisualActionArgumentClass* linked = VisualActionExtensions::GetLinkedArgumentType(l.kind);
        ASSERT_NE(linked, nullptr) << l.name;
        EXPECT_EQ(std::type_index(*linked->type), l.type) << l.name;
        EXPECT_EQ(linked->name, l.name);
    }
    EXPECT_TRUE(VisualActionExtensions::GetLinkedArgumentType(VisualActionArgType::String)
                    ->Is<VisualActionStringArgument>());
    // None of the seven rows links the value 7. The lookup throws for it and doesn't return null.
    EXPECT_THROW(VisualActionExtensions::GetLinkedArgumentType(static_cast<VisualActionArgType>(7)),
                 std::invalid_argument);
    EXPECT_EQ(VisualActionExtensions::Members().size(), std::size(links));
}

TEST(FrameworkArguments, TheFactoryMakesANewAssetOfTheLinkedClassEachTime)
{
    Engine engine;
    RegisterFrameworkTypes(engine.Assets().Types());
    VisualActionArgumentFactory factory;
    for (const Link& l : links)
    {
        auto made = factory.GetElement(l.kind);
        ASSERT_TRUE(made) << l.name;
        EXPECT_EQ(std::type_index(typeid(*made)), l.type);
        EXPECT_EQ(made->TypeName(), l.name) << "made through the registry";
        // The first asset is still held by `made`, so the second can't be given the same address
        // by reuse.
        EXPECT_NE(factory.GetElement(l.kind), made);
    }
    auto color =
        std::dynamic_pointer_cast<VisualActionColorArgument>(factory.GetElement(VisualActionArgType::Color));
    ASSERT_TRUE(color);
    color->colorValue = Color(0, 1, 0);
    // std::any_cast demands the exact type, so this also proves that the value is held as a Color.
    // The colour was set after the asset was made, so the value is read at the time of the call.
    EXPECT_EQ(std::any_cast<Color>(color->GetArgumentValue()).g, 1.0f);
}

TEST(FrameworkArguments, TheFactoryRefusesValuesOfAnotherEnumeration)
{
    VisualActionArgumentFactory factory;
    // The two refusals differ: a foreign enumeration fails the cast, while an unlinked value of
    // the right enumeration is an invalid argument.
    EXPECT_THROW(factory.GetElement(OtherKind::Int), std::bad_cast);
    EXPECT_THROW(factory.GetElement(static_cast<VisualActionArgType>(-1)), std::invalid_argument);
    // Without an engine the asset is still made, only not named by a registry.
    auto made = factory.GetElement(VisualActionArgType::Float);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->TypeName(), "");
}
