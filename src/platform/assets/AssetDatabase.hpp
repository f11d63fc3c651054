// The data-file facility: the build's scene list, scenes, templates and settings assets under the
// assets root, bound to registered types (Registry.hpp).
//
// Files (paths are relative to the assets root and '/'-separated):
//   build.json            {"scenes": ["scenes/Boot.json", "scenes/Level1.json"]}, in build-index
//                         order; a scene's name is its file stem ("Level1").
//   scenes/*.json         {"objects": [OBJECT, ...]}
//   templates/*.json      one OBJECT, the template's root
//   settings/*.json       {"type": "GameSettings", "countLevels": 3, ...}
//
//   OBJECT = {"id": "player", "name": "Player", "active": true, "persistent": false,
//             "position": [x, y, z], "rotation": [ex, ey, ez], "scale": [x, y, z],
//             "components": [{"type": "PlayerController", "enabled": true, "speed": 3,
//                             "joystick": "#joystick"}, ...],
//             "children": [OBJECT, ...]}
//          | {"template": "templates/Coin.json", "id", "name", "active", "persistent", "position",
//             "rotation", "scale" (these replace the template root's),
//             "overrides": {"Coin": {"value": 5}}   (fields of the root's first component of a type),
//             "components": [...], "children": [...]   (added to the root)}
//
// Every key is optional; unknown keys are errors. An object's name defaults to its id, else
// "GameObject"; an instance keeps the template root's name unless it gives a name or an id. "position",
// "rotation" (Euler degrees) and "scale" are local. "persistent" (root objects only) keeps the hierarchy
// across scene loads.
//
// References: "#id" names an object of the same file by its "id", or else by its name when that
// is unique in the file; "#id/Child/Grandchild" walks children by name. References inside a
// template resolve within the template instance; overrides and added components resolve in the
// file that places the instance. An asset reference is a path ("settings/Game.json").
//
// Settings assets and templates are loaded once and shared for the whole run. A bad file stops
// the load with one message naming the file, the object, the component, the field and what was
// expected; nothing of a failed load stays in the scene.
#pragma once

#include "platform/assets/Asset.hpp"
#include "platform/assets/CallbackList.hpp"
#include "platform/assets/DataValue.hpp"
#include "platform/assets/Registry.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform
{
class Engine;
class GameObject;
class Scene;
class SceneBuilder;
class Transform;

// Reads the file at `path` (under the assets root): true with its text, or false with why not.
using FileReader = std::function<bool(const std::string& path, std::string& text, std::string& error)>;

// Makes `path` a clean path under the assets root ("a/./b/../c" gives "a/c"). Refuses an empty or
// absolute path, backslashes, and any ".." that would climb out of the root.
bool NormalizeAssetPath(std::string_view path, std::string& out, std::string& error);

class AssetDatabase
{
public:
    // Limits that no real file comes near, so that a hostile one ends in a message instead of at
    // the end of the stack. Objects nest in each other through children and template instances
    // (the game's deepest nest 5 levels); files name files that name files through their fields
    // (settings and templates: the game's longest chain below a scene is 3).
    static constexpr int MaxObjectDepth = 256;
    static constexpr size_t MaxFileChain = 32;
    // The largest file the disk reader reads: the game's largest is 17 KB and the 2,000-object
    // benchmark scene 480 KB, so only a file that is not a data file comes near it.
    static constexpr size_t MaxFileBytes = size_t(64) << 20;

    explicit AssetDatabase(std::string root);
    ~AssetDatabase();
    AssetDatabase(const AssetDatabase&) = delete;
    AssetDatabase& operator=(const AssetDatabase&) = delete;

    // Game code registers its types here once, before the first scene loads.
    Registry& Types() { return types_; }
    const Registry& Types() const { return types_; }
    const std::string& Root() const { return root_; }

    // Replaces how files are read (tests hand in files from memory) and drops every cache.
    void SetFileReader(FileReader reader);
    // Reads regular files under `root` of at most MaxFileBytes.
    static FileReader DiskReader(std::string root);
    // Reads from a map of path to text that the caller keeps alive and may fill in later (tests,
    // tools that build files in memory); a path the map lacks goes to `fallback` when given
    // (files in memory laid over the real assets).
    static FileReader MemoryReader(const std::map<std::string, std::string>& files, FileReader fallback = {});

    // The build. build.json is read on first use; when it is missing or bad the build has no
    // scenes and the reason is logged once and kept in BuildError.
    int SceneCount() const;
    int SceneIndexOf(const std::string& name) const;
    std::string SceneName(int buildIndex) const;
    std::string ScenePath(int buildIndex) const;
    const std::string& BuildError() const;

    // Builds the scene's objects into the batch the engine opened on `scene`, dormant, with every
    // field bound and every rule checked. On false `error` holds the one message, and the engine
    // abandons the batch.
    bool BuildScene(int buildIndex, Scene& scene, std::string& error);

    // A settings asset or template by path, loaded once per run.
    std::shared_ptr<Asset> LoadAsset(const std::string& path, std::string& error);
    template <class T>
    std::shared_ptr<T> LoadAsset(const std::string& path, std::string& error);
    TemplateRef LoadTemplate(const std::string& path, std::string& error);
    // A settings asset made at run time, not backed by a file and not cached.
    template <class T>
    std::shared_ptr<T> CreateAsset(std::string name = {}) const
    {
        return types_.CreateAsset<T>(std::move(name));
    }
    size_t CachedAssetCount() const { return cache_.size(); }

    // Builds a copy of `tpl` in `scene` under `parent` and commits it at once: onCreated for all
    // its components, then onEnabled; onStarted follows at the next frame's start pass. A given
    // position and rotation are world values; otherwise the template's own local values stay.
    // Returns null with `error` set when the template does not build.
    GameObject* Instantiate(Scene& scene, const TemplateRef& tpl, Transform* parent, const Vec3* position,
                            const Quat* rotation, std::string& error);

private:
    friend class SceneBuilder;

    void LoadBuild() const;
    bool ReadData(const std::string& path, DataValue& out, std::string& error) const;
    // A cached asset or template.
    std::shared_ptr<Asset> Load(const std::string& path, std::string& error);
    // A parsed template, not yet proven to build.
    std::shared_ptr<const TemplateAsset> TemplateFile(const std::string& path, std::string& error);
    // A template proven to build (once, in a scratch scene) and to pass `rootCheck`.
    TemplateRef ProvenTemplate(const std::string& path, bool (*rootCheck)(GameObject&),
                               std::string_view rootLabel, std::string& error);
    // False with a message when one more file in the chain of loads and proofs under way would
    // pass MaxFileChain.
    bool CanNameAnotherFile(const std::string& path, std::string& error) const;

    Registry types_;
    std::string root_;
    FileReader reader_;

    mutable bool buildLoaded_ = false;
    mutable std::vector<std::string> scenePaths_;
    mutable std::vector<std::string> sceneNames_;
    mutable std::string buildError_;

    std::unordered_map<std::string, std::shared_ptr<Asset>> cache_;
    std::vector<std::string> loading_;          // asset loads in progress, for cycles
    std::vector<const TemplateAsset*> proving_; // templates being proven, for cycles
    int buildDepth_ = 0;                        // levels of objects being built, across builders
    // The engine that owns this database, learnt from the first scene it builds for; callback
    // lists in settings files need it for target-less operations such as Scene.Load.
    Engine* engine_ = nullptr;
};

template <class T>
std::shared_ptr<T> AssetDatabase::LoadAsset(const std::string& path, std::string& error)
{
    std::shared_ptr<Asset> a = LoadAsset(path, error);
    if (!a)
        return nullptr;
    auto typed = std::dynamic_pointer_cast<T>(a);
    if (!typed)
        error = path + " is of type " + a->TypeName() + ", not " + types_.LabelOf(typeid(T));
    return typed;
}

// Builds a copy of a template (see AssetDatabase::Instantiate). A bad template logs its error and
// gives null.
GameObject* Instantiate(Scene& scene, const TemplateRef& tpl, Transform* parent = nullptr);
GameObject* Instantiate(Scene& scene, const TemplateRef& tpl, Vec3 position, Quat rotation,
                        Transform* parent = nullptr);

// The same, handing back the root's T.
template <class T>
T* Instantiate(Scene& scene, const TemplateOf<T>& tpl, Transform* parent = nullptr)
{
    GameObject* root = Instantiate(scene, tpl.Get(), parent);
    return root ? root->GetComponent<T>() : nullptr;
}
template <class T>
T* Instantiate(Scene& scene, const TemplateOf<T>& tpl, Vec3 position, Quat rotation,
               Transform* parent = nullptr)
{
    GameObject* root = Instantiate(scene, tpl.Get(), position, rotation, parent);
    return root ? root->GetComponent<T>() : nullptr;
}
} // namespace platform
