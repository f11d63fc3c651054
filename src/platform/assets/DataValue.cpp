#include "platform/assets/DataValue.hpp"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The common case read directly: well-formed text whose strings are plain ASCII. Anything else
// (a mistake, a byte outside ASCII, a surrogate escape, a number beyond double's range, a
// duplicate key, an object of many keys, nesting near the limit) gives up, and the full parser
// reads the text again, so its verdict and its messages stay the only ones. Four fifths of
// loading a scene was the full parser's lexer.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
// GCC 12 takes the variant's move into a value it has just made for uninitialised.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
class QuickReader
{
public:
    explicit QuickReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool Read(DataValue& out)
    {
        SkipSpace();
        if (!Value(out, 0))
            return false;
        SkipSpace();
        return p_ == end_;
    }

private:
    // Past this many keys an object is left to the full parser, which indexes its keys.
    static constexpr size_t MaxKeys = 64;

    void SkipSpace()
    {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }
    bool Take(char c)
    {
        SkipSpace();
        if (p_ == end_ || *p_ != c)
            return false;
        ++p_;
        return true;
    }
    bool Word(std::string_view word)
    {
        if (size_t(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        return true;
    }

    bool Value(DataValue& out, size_t depth)
    {
        if (p_ == end_)
            return false;
        switch (*p_)
        {
        case '{':
            return depth + 1 < MaxJsonDepth && Object(out, depth + 1);
        case '[':
            return depth + 1 < MaxJsonDepth && Array(out, depth + 1);
        case '"':
        {
            std::string s;
            if (!String(s))
                return false;
            out = DataValue(std::move(s));
            return true;
        }
        case 't':
            out = DataValue(true);
            return Word("true");
        case 'f':
            out = DataValue(false);
            return Word("false");
        case 'n':
            out = DataValue();
            return Word("null");
        default:
            return Number(out);
        }
    }

    // Past an opening bracket: whether the container closes at once.
    bool ClosesAtOnce(char close)
    {
        ++p_;
        SkipSpace();
        if (p_ == end_ || *p_ != close)
            return false;
        ++p_;
        return true;
    }
    // After an element: a comma (`more`) or the closing bracket; false for anything else.
    bool Separator(char close, bool& more)
    {
        SkipSpace();
        more = p_ < end_ && *p_ == ',';
        if (!more)
            return Take(close);
        ++p_;
        return true;
    }

    bool Object(DataValue& out, size_t depth)
    {
        DataValue::Object members;
        members.reserve(4);
        for (bool more = !ClosesAtOnce('}'); more;)
        {
            SkipSpace();
            std::string key;
            if (p_ == end_ || *p_ != '"' || !String(key) || members.size() >= MaxKeys)
                return false;
            for (const auto& m : members)
                if (m.first == key)
                    return false;
            if (!Take(':'))
                return false;
            SkipSpace();
            members.emplace_back(std::move(key), DataValue());
            if (!Value(members.back().second, depth) || !Separator('}', more))
                return false;
        }
        out = DataValue(std::move(members));
        return true;
    }

    bool Array(DataValue& out, size_t depth)
    {
        DataValue::Array items;
        for (bool more = !ClosesAtOnce(']'); more;)
        {
            SkipSpace();
            items.emplace_back();
            if (!Value(items.back(), depth) || !Separator(']', more))
                return false;
        }
        out = DataValue(std::move(items));
        return true;
    }

    static int Hex(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    bool String(std::string& out)
    {
        ++p_;
        const char* run = p_;
        while (p_ < end_)
        {
            const unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"')
            {
                out.append(run, p_);
                ++p_;
                return true;
            }
            if (c < 0x20 || c >= 0x80)
                return false;
            if (c != '\\')
            {
                ++p_;
                continue;
            }
            out.append(run, p_);
            if (++p_ == end_)
                return false;
            switch (*p_++)
            {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u':
            {
                if (end_ - p_ < 4)
                    return false;
                int code = 0;
                for (int i = 0; i < 4; ++i)
                {
                    const int h = Hex(*p_++);
                    if (h < 0)
                        return false;
                    code = code * 16 + h;
                }
                if (code >= 0xD800 && code <= 0xDFFF)
                    return false; // surrogates pair up in the full parser
                if (code < 0x80)
                    out += char(code);
                else if (code < 0x800)
                {
                    out += char(0xC0 | (code >> 6));
                    out += char(0x80 | (code & 0x3F));
                }
                else
                {
                    out += char(0xE0 | (code >> 12));
                    out += char(0x80 | ((code >> 6) & 0x3F));
                    out += char(0x80 | (code & 0x3F));
                }
                break;
            }
            default:
                return false;
            }
            run = p_;
        }
        return false;
    }

    bool Digits()
    {
        const char* start = p_;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9')
            ++p_;
        return p_ != start;
    }

    // JSON's grammar, then the value as the full parser takes it: a whole number that fits 64
    // bits as that integer (so "-0" is 0), anything else as the nearest double.
    bool Number(DataValue& out)
    {
        const char* start = p_;
        const bool negative = p_ < end_ && *p_ == '-';
        if (negative)
            ++p_;
        if (p_ < end_ && *p_ == '0')
            ++p_;
        else if (p_ == end_ || *p_ < '1' || *p_ > '9' || !Digits())
            return false;
        bool whole = true;
        if (p_ < end_ && *p_ == '.')
        {
            ++p_;
            whole = false;
            if (!Digits())
                return false;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E'))
        {
            ++p_;
            whole = false;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-'))
                ++p_;
            if (!Digits())
                return false;
        }
        // The full parser's own conversions, on a terminated copy of the token: a whole number
        // that fits 64 bits through strtoull or strtoll, anything else through strtod.
        char token[64];
        const size_t length = size_t(p_ - start);
        if (length >= sizeof token)
            return false;
        std::memcpy(token, start, length);
        token[length] = '\0';
        char* stop = nullptr;
        if (whole)
        {
            errno = 0;
            const double v =
                negative ? double(std::strtoll(token, &stop, 10)) : double(std::strtoull(token, &stop, 10));
            if (errno == 0 && stop == token + length)
            {
                out = DataValue(v);
                return true;
            }
        }
        // strtod reads the locale's decimal point, which the full parser puts in the token's.
        const char* point = std::localeconv()->decimal_point;
        if (point[0] != '.' || point[1] != '\0')
            return false;
        const double v = std::strtod(token, &stop);
        if (stop != token + length || !std::isfinite(v))
            return false;
        out = DataValue(v);
        return true;
    }

    const char* p_;
    const char* end_;
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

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
    if (QuickReader(text).Read(out))
        return true;
    return detail::ParseJsonFully(text, out, error);
}

bool detail::ParseJsonFully(std::string_view text, DataValue& out, std::string& error)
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
