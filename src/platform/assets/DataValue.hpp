// The parsed form of a data file: null, bool, number, string, array or object, with object keys
// kept in file order. Registration code and the loader see only this tree; the JSON library stays
// inside DataValue.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform
{
class DataValue
{
public:
    enum class Kind
    {
        Null,
        Bool,
        Number,
        String,
        Array,
        Object,
    };
    using Member = std::pair<std::string, DataValue>;
    using Array = std::vector<DataValue>;
    using Object = std::vector<Member>;

    DataValue() = default;
    DataValue(std::nullptr_t) {}
    DataValue(bool b) : v_(b) {}
    DataValue(double n) : v_(n) {}
    DataValue(int n) : v_(double(n)) {}
    DataValue(std::string s) : v_(std::move(s)) {}
    DataValue(const char* s) : v_(std::string(s)) {}
    DataValue(Array a) : v_(std::move(a)) {}
    DataValue(Object o) : v_(std::move(o)) {}

    Kind GetKind() const { return Kind(v_.index()); }
    bool IsNull() const { return GetKind() == Kind::Null; }
    bool IsBool() const { return GetKind() == Kind::Bool; }
    bool IsNumber() const { return GetKind() == Kind::Number; }
    bool IsString() const { return GetKind() == Kind::String; }
    bool IsArray() const { return GetKind() == Kind::Array; }
    bool IsObject() const { return GetKind() == Kind::Object; }

    // Callers check the kind first; the wrong kind gives false, 0, "" or an empty list.
    bool AsBool() const;
    double AsNumber() const;
    const std::string& AsString() const;
    const Array& Items() const;
    const Object& Members() const;
    // For building a tree in code: turns the value into an empty array or object first when it is
    // not one.
    Array& Items();
    Object& Members();

    // The member named `key` of an object, or null for a missing key or a non-object.
    const DataValue* Find(std::string_view key) const;

    // What the value is, for "expected ..., got ..." messages: `"fast"`, `2.5`, `true`, `null`,
    // `an array`, `an object`.
    std::string Describe() const;

private:
    std::variant<std::monostate, bool, double, std::string, Array, Object> v_;
};

// How deeply arrays and objects may nest in a parsed text. The game's deepest file nests 12
// levels; the limit keeps every recursive walk of a tree (its destructor first) far from the
// end of the stack, also in a sanitizer build.
constexpr size_t MaxJsonDepth = 256;

// Parses JSON text. On failure returns false and sets `error` to the parser's message with the
// line and column it stopped at. Duplicate keys in one object are refused: the second one would
// silently win otherwise. Nesting deeper than MaxJsonDepth is refused before the tree grows
// past it.
bool ParseJson(std::string_view text, DataValue& out, std::string& error);

// True when `n` is a number a float holds: finite and within the float range, where a larger
// double would turn into infinity.
bool FitsFloat(double n);

// Formats a number as it would appear in a data file (no trailing zeros).
std::string FormatNumber(double n);
} // namespace platform
