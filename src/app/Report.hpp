// The one-line JSON report printed at exit with --report json.
#pragma once

#include "common/JsonText.hpp"

#include <string>
#include <utility>
#include <vector>

class JsonLine
{
public:
    JsonLine& Add(const std::string& key, const std::string& value);
    JsonLine& Add(const std::string& key, const char* value) { return Add(key, std::string(value)); }
    JsonLine& Add(const std::string& key, long long value);
    JsonLine& Add(const std::string& key, int value) { return Add(key, static_cast<long long>(value)); }
    JsonLine& Add(const std::string& key, double value);
    JsonLine& Add(const std::string& key, bool value);
    // A nested object written by another JsonLine.
    JsonLine& AddObject(const std::string& key, const JsonLine& object);
    std::string Str() const;

private:
    std::vector<std::pair<std::string, std::string>> fields_; // key, encoded value
};
