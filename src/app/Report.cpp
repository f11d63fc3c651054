/*
 * Builds a one-line JSON object from pairs kept in the order they were added. Each Add encodes its
 * value at once and returns the line for chaining; Str quotes the keys and joins the pairs. A
 * repeated key is written twice.
 */
#include "app/Report.hpp"

#include <cmath>
#include <cstdio>

JsonLine& JsonLine::Add(const std::string& key, const std::string& value)
{
    fields_.emplace_back(key, JsonQuote(value));
    return *this;
}

JsonLine& JsonLine::Add(const std::string& key, long long value)
{
    fields_.emplace_back(key, std::to_string(value));
    return *this;
}

JsonLine& JsonLine::Add(const std::string& key, double value)
{
    char buf[64];
    // JSON has no form for NaN or infinity, so both become 0.
    if (!std::isfinite(value))
        value = 0;
    // Six significant digits: 1234567.0 is written as 1.23457e+06.
    std::snprintf(buf, sizeof buf, "%.6g", value);
    fields_.emplace_back(key, buf);
    return *this;
}

JsonLine& JsonLine::Add(const std::string& key, bool value)
{
    fields_.emplace_back(key, value ? "true" : "false");
    return *this;
}

JsonLine& JsonLine::AddObject(const std::string& key, const JsonLine& object)
{
    fields_.emplace_back(key, object.Str());
    return *this;
}

std::string JsonLine::Str() const
{
    std::string out = "{";
    for (size_t i = 0; i < fields_.size(); ++i)
    {
        if (i)
            out += ",";
        out += JsonQuote(fields_[i].first) + ":" + fields_[i].second;
    }
    return out + "}";
}
