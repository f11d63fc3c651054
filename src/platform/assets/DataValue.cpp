#include "platform/assets/DataValue.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <unordered_map>
#include <utility>

namespace platform
{
namespace
{
const std::string kEmptyString;
const DataValue::Array kEmptyArray;
const DataValue::Object kEmptyObject;

// Objects up to this many keys find a duplicate by comparing with each key before; larger ones
// index their keys by hash, so a file of 200,000 keys is checked in linear time.
constexpr size_t kKeysWithoutIndex = 16;

// Builds the tree straight from the parser's events: no intermediate nlohmann document. The
// parser itself keeps its nesting on the heap, so stopping at MaxJsonDepth here is all it takes
// to keep a hostile file from nesting the tree any deeper.
class TreeBuilder final : public nlohmann::json_sax<nlohmann::json>
{
public:
    explicit TreeBuilder(DataValue& root) : root_(root) {}

    std::string error;
    bool tooDeep = false;

    bool null() override { return Add(DataValue()); }
    bool boolean(bool v) override { return Add(DataValue(v)); }
    bool number_integer(number_integer_t v) override { return Add(DataValue(double(v))); }
    bool number_unsigned(number_unsigned_t v) override { return Add(DataValue(double(v))); }
    bool number_float(number_float_t v, const string_t&) override { return Add(DataValue(double(v))); }
    bool string(string_t& v) override { return Add(DataValue(std::move(v))); }
    bool binary(binary_t&) override
    {
        error = "binary values are not supported";
        return false;
    }
    bool start_object(std::size_t) override
    {
        // Objects in data files mostly have a handful of keys; skip the first regrowths.
        DataValue::Object members;
        members.reserve(4);
        return Open(DataValue(std::move(members)));
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(DataValue(DataValue::Array{})); }
    bool end_array() override { return Close(); }

    bool key(string_t& k) override
    {
        Container& top = stack_.back();
        const DataValue::Object& members = std::as_const(*top.value).Members();
        if (members.size() < kKeysWithoutIndex)
        {
            for (const auto& m : members)
                if (m.first == k)
                    return Duplicate(k);
        }
        else
        {
            if (top.keys.empty())
                for (size_t i = 0; i < members.size(); ++i)
                    top.keys.emplace(Hash(members[i].first), i);
            const size_t h = Hash(k);
            for (auto [it, end] = top.keys.equal_range(h); it != end; ++it)
                if (members[it->second].first == k)
                    return Duplicate(k);
            top.keys.emplace(h, members.size());
        }
        pendingKey_ = std::move(k);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override
    {
        // "[json.exception.parse_error.101] parse error at line 2, column 5: ..." without the id.
        std::string what = ex.what();
        if (!what.empty() && what[0] == '[')
        {
            size_t close = what.find("] ");
            if (close != std::string::npos)
                what.erase(0, close + 2);
        }
        error = what;
        return false;
    }

private:
    // An open array or object; an object of many keys indexes them (hash to member index).
    struct Container
    {
        DataValue* value;
        std::unordered_multimap<size_t, size_t> keys;
    };

    static size_t Hash(std::string_view k) { return std::hash<std::string_view>()(k); }
    bool Duplicate(const std::string& k)
    {
        error = "duplicate key \"" + k + "\"";
        return false;
    }

    // Only the open containers are on the stack, and a container is never moved while open:
    // values are appended to the innermost one only.
    DataValue* Put(DataValue v)
    {
        if (stack_.empty())
        {
            root_ = std::move(v);
            return &root_;
        }
        DataValue& top = *stack_.back().value;
        if (top.IsArray())
        {
            top.Items().push_back(std::move(v));
            return &top.Items().back();
        }
        top.Members().emplace_back(std::move(pendingKey_), std::move(v));
        return &top.Members().back().second;
    }
    bool Add(DataValue v) { return Put(std::move(v)) != nullptr; }
    bool Open(DataValue v)
    {
        if (stack_.size() >= MaxJsonDepth)
        {
            tooDeep = true;
            return false;
        }
        stack_.push_back({Put(std::move(v)), {}});
        return true;
    }
    bool Close()
    {
        stack_.pop_back();
        return true;
    }

    DataValue& root_;
    std::vector<Container> stack_;
    std::string pendingKey_;
};

// Where the text first opens its (MaxJsonDepth + 1)th nested array or object, as the parser's
// messages put it. Only a failed parse pays for this second pass.
std::string DeepestOpening(std::string_view text)
{
    size_t depth = 0, line = 1, column = 0;
    bool inString = false, escaped = false;
    for (char c : text)
    {
        ++column;
        if (c == '\n')
        {
            ++line;
            column = 0;
        }
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > MaxJsonDepth)
                break;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}
} // namespace

bool DataValue::AsBool() const
{
    const bool* b = std::get_if<bool>(&v_);
    return b && *b;
}

double DataValue::AsNumber() const
{
    const double* n = std::get_if<double>(&v_);
    return n ? *n : 0.0;
}

const std::string& DataValue::AsString() const
{
    const std::string* s = std::get_if<std::string>(&v_);
    return s ? *s : kEmptyString;
}

const DataValue::Array& DataValue::Items() const
{
    const Array* a = std::get_if<Array>(&v_);
    return a ? *a : kEmptyArray;
}

const DataValue::Object& DataValue::Members() const
{
    const Object* o = std::get_if<Object>(&v_);
    return o ? *o : kEmptyObject;
}

DataValue::Array& DataValue::Items()
{
    if (!IsArray())
        v_ = Array{};
    return std::get<Array>(v_);
}

DataValue::Object& DataValue::Members()
{
    if (!IsObject())
        v_ = Object{};
    return std::get<Object>(v_);
}

const DataValue* DataValue::Find(std::string_view key) const
{
    const Object* o = std::get_if<Object>(&v_);
    if (!o)
        return nullptr;
    for (const auto& m : *o)
        if (m.first == key)
            return &m.second;
    return nullptr;
}

std::string FormatNumber(double n)
{
    if (std::isfinite(n) && n == std::floor(n) && std::fabs(n) < 1e15)
        return std::to_string(static_cast<long long>(n));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", n);
    return buf;
}

std::string DataValue::Describe() const
{
    switch (GetKind())
    {
    case Kind::Null:
        return "null";
    case Kind::Bool:
        return AsBool() ? "true" : "false";
    case Kind::Number:
        return FormatNumber(AsNumber());
    case Kind::String:
    {
        const std::string& s = AsString();
        if (s.size() > 40)
            return "\"" + s.substr(0, 37) + "...\"";
        return "\"" + s + "\"";
    }
    case Kind::Array:
        return Items().empty() ? "an empty array" : "an array";
    case Kind::Object:
        return "an object";
    }
    return "?";
}

bool ParseJson(std::string_view text, DataValue& out, std::string& error)
{
    out = DataValue();
    TreeBuilder builder(out);
    bool ok = nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true, false);
    if (!ok)
    {
        if (builder.tooDeep)
            error = "nested deeper than " + std::to_string(MaxJsonDepth) + " arrays and objects at " +
                    DeepestOpening(text);
        else
            error = builder.error.empty() ? "malformed JSON" : builder.error;
        out = DataValue();
    }
    return ok;
}

bool FitsFloat(double n)
{
    return std::isfinite(n) && std::fabs(n) <= double(std::numeric_limits<float>::max());
}
} // namespace platform
