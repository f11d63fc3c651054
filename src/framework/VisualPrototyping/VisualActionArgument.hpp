// Typed argument assets: one settings asset per value kind, read back as an untyped value.
#pragma once

#include "common/Math.hpp"
#include "platform/assets/Asset.hpp"

#include <any>
#include <string>
#include <string_view>

namespace Wren_Framework::VisualPrototyping
{
// Lets a container read an argument without knowing its kind. An override wraps a copy of its
// field, and the reader must ask for exactly that field's type, since std::any_cast converts
// nothing.
class VisualActionArgument : public platform::Asset
{
public:
    // The stored value, wrapped.
    virtual std::any GetArgumentValue() const = 0;
};

// Readable as int only: asking for float or long throws std::bad_any_cast.
class VisualActionIntArgument : public VisualActionArgument
{
public:
    // RegisterFrameworkTypes registers the class under this text, so changing it changes the name
    // data has to use.
    static constexpr std::string_view RegisteredName = "VisualActionIntArgument";
    int intValue = 0;
    std::any GetArgumentValue() const override { return intValue; }
};

// A reader asking for double fails, although C++ would normally widen a float.
class VisualActionFloatArgument : public VisualActionArgument
{
public:
    static constexpr std::string_view RegisteredName = "VisualActionFloatArgument";
    float floatValue = 0;
    std::any GetArgumentValue() const override { return floatValue; }
};

class VisualActionBoolArgument : public VisualActionArgument
{
public:
    static constexpr std::string_view RegisteredName = "VisualActionBoolArgument";
    bool boolValue = false;
    std::any GetArgumentValue() const override { return boolValue; }
};

class VisualActionStringArgument : public VisualActionArgument
{
public:
    static constexpr std::string_view RegisteredName = "VisualActionStringArgument";
    std::string stringValue;
    // The wrapped type is std::string, so neither const char* nor std::string_view can be read
    // from it; later edits to the asset do not reach a value already taken.
    std::any GetArgumentValue() const override { return stringValue; }
};

class VisualActionVector3Argument : public VisualActionArgument
{
public:
    static constexpr std::string_view RegisteredName = "VisualActionVector3Argument";
    Vec3 vector3Value;
    std::any GetArgumentValue() const override { return vector3Value; }
};

// Vec2 and Vec3 are not interchangeable here: a Vec2 cannot be read from a Vector3 argument.
class VisualActionVector2Argument : public VisualActionArgument
{
public:
    static constexpr std::string_view RegisteredName = "VisualActionVector2Argument";
    Vec2 vector2Value;
    std::any GetArgumentValue() const override { return vector2Value; }
};

class VisualActionColorArgument : public VisualActionArgument
{
public:
    static constexpr std::string_view RegisteredName = "VisualActionColorArgument";
    Color colorValue;
    std::any GetArgumentValue() const override { return colorValue; }
};
} // namespace Wren_Framework::VisualPrototyping
