// (placeholder, replaced by the preferences facility)
#pragma once
#include <map>
#include <string>
namespace platform
{
class PreferencesStore
{
public:
    explicit PreferencesStore(std::string dataDir) : dir_(std::move(dataDir)) {}
    int GetInt(const std::string& key, int def) const
    {
        auto it = values_.find(key);
        return it == values_.end() ? def : it->second;
    }
    void SetInt(const std::string& key, int v) { values_[key] = v; }
    bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
    void Save() {}
    static std::string DefaultDataDir() { return {}; }

private:
    std::string dir_;
    std::map<std::string, int> values_;
};
} // namespace platform
