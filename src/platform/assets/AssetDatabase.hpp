// (placeholder, replaced by the data-file facility)
#pragma once
#include <string>
namespace platform
{
class Scene;
class AssetDatabase
{
public:
    explicit AssetDatabase(std::string root) : root_(std::move(root)) {}
    int SceneCount() const { return 0; }
    int SceneIndexOf(const std::string&) const { return -1; }
    std::string SceneName(int) const { return {}; }
    // Builds the scene into the batch the engine opened on `scene`; the engine commits or abandons it.
    bool BuildScene(int, Scene&, std::string& error)
    {
        error = "no scenes";
        return false;
    }

private:
    std::string root_;
};
} // namespace platform
