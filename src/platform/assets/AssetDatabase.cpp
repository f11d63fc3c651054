/*
 * Turns paths under the assets root into shared settings assets and templates, and builds scenes
 * and template copies from them. A path is normalised, looked up in the cache, then read through
 * the replaceable reader and parsed. A settings file is bound through the registry, and its fields
 * can call back into the same loader, so loads nest; the stacks of loads and proofs under way
 * catch cycles and limit depth. A template that a settings field names is first built in a scratch
 * scene. BuildScene and Instantiate record the engine that this proof needs, so a template reached
 * before either has run is handed out unproven.
 */
#include "platform/assets/AssetDatabase.hpp"

#include "platform/assets/SceneBuilder.hpp"
#include "platform/files/ReadFile.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/Scene.hpp"

#include <algorithm>

namespace platform
{
namespace
{
// Templates store the address of this string as their type name, so it has to outlive them.
const std::string kTemplateTypeName = "Template";

// Only the last dot is cut: "settings/Game.json" gives "Game", and "a/b.c.json" gives "b.c". A
// leading dot is part of the name, so ".json" stays whole instead of becoming empty.
std::string StemOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.rfind('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

// Settings files hold no scene objects; everything else they may name is an asset.
class AssetFileContext final : public BindContext
{
public:
    AssetFileContext(
        const Registry& types, Engine* engine,
        std::function<std::shared_ptr<Asset>(const std::string&, std::string&)> load,
        std::function<TemplateRef(const std::string&, bool (*)(GameObject&), std::string_view, std::string&)>
            loadTemplate)
        : types_(types), engine_(engine), load_(std::move(load)), loadTemplate_(std::move(loadTemplate))
    {
    }

    const Registry& Types() const override { return types_; }
    // Fails for any reference: a settings asset is shared for the whole run and belongs to no
    // scene in which "#id" could be looked up.
    GameObject* ResolveObject(const std::string& ref, std::string& error) override
    {
        error = "settings files cannot reference scene objects (\"" + ref + "\")";
        return nullptr;
    }
    std::string Describe(const GameObject& o) const override { return o.Name(); }
    std::shared_ptr<Asset> LoadAsset(const std::string& path, std::string& error) override
    {
        return load_(path, error);
    }
    TemplateRef LoadTemplate(const std::string& path, bool (*rootCheck)(GameObject&),
                             std::string_view rootLabel, std::string& error) override
    {
        return loadTemplate_(path, rootCheck, rootLabel, error);
    }
    // Null when a settings file is loaded before BuildScene or Instantiate has supplied an engine.
    Engine* GetEngine() override { return engine_; }

private:
    const Registry& types_;
    Engine* engine_;
    std::function<std::shared_ptr<Asset>(const std::string&, std::string&)> load_;
    std::function<TemplateRef(const std::string&, bool (*)(GameObject&), std::string_view, std::string&)>
        loadTemplate_;
};
} // namespace

// `out` is written only on success. It must not be the string that `path` views, because the
// collected parts still point into that text when `out` is cleared.
bool NormalizeAssetPath(std::string_view path, std::string& out, std::string& error)
{
    // Built by append: g++ 12 at -O3 warns falsely (-Wrestrict) on "\"" + std::string(...).
    std::string quoted;
    quoted.reserve(path.size() + 2);
    quoted.append(1, '"').append(path).append(1, '"');
    if (path.empty())
    {
        error = "empty asset path";
        return false;
    }
    if (path.find('\\') != std::string_view::npos)
    {
        error = "bad asset path " + quoted + ": use '/' to separate folders";
        return false;
    }
    // The second test catches drive paths such as "C:/x"; it refuses any path whose second
    // character is a colon.
    if (path[0] == '/' || (path.size() > 1 && path[1] == ':'))
    {
        error = "bad asset path " + quoted + ": paths are relative to the assets root, not absolute";
        return false;
    }
    std::vector<std::string_view> parts;
    while (!path.empty())
    {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Empty parts come from doubled or trailing slashes, so "a//b/" ends up as "a/b".
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
        {
            // Checked at each step, not on the final result: "a/../../b" fails at its second "..",
            // when no folder is left to drop, although a name follows.
            if (parts.empty())
            {
                error = "bad asset path " + quoted + ": it leaves the assets root";
                return false;
            }
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    // Reached by paths such as "." or "a/..", which stay inside the root but cancel out to
    // nothing.
    if (parts.empty())
    {
        error = "bad asset path " + quoted + ": it names no file";
        return false;
    }
    out.clear();
    for (std::string_view p : parts)
        out.append(out.empty() ? "" : "/").append(p);
    return true;
}

// The reader is built from root_, so root_ must stay declared before reader_ in the class. The
// reader keeps its own copy of the root.
AssetDatabase::AssetDatabase(std::string root) : root_(std::move(root)), reader_(DiskReader(root_)) {}

AssetDatabase::~AssetDatabase() = default;

FileReader AssetDatabase::MemoryReader(const std::map<std::string, std::string>& files, FileReader fallback)
{
    // The map is held by reference and searched on each read, while the fallback is moved into the
    // reader and lives as long as it does.
    return [&files, fallback = std::move(fallback)](const std::string& path, std::string& text,
                                                    std::string& error)
    {
        auto it = files.find(path);
        if (it == files.end())
        {
            if (fallback)
                return fallback(path, text, error);
            error = "no such file";
            return false;
        }
        text = it->second;
        return true;
    };
}

FileReader AssetDatabase::DiskReader(std::string root)
{
    return [root = std::move(root)](const std::string& path, std::string& text, std::string& error)
    {
        // With an empty root the path is used as it is, hence relative to the working directory.
        const std::string full = root.empty() ? path : root + "/" + path;
        if (ReadWholeFile(full, MaxFileBytes, text, error) == ReadFileResult::Ok)
            return true;
        error += " (" + full + ")";
        return false;
    };
}

// Assets already handed out stay alive through their shared pointers, but the next load of the
// same path makes a new object. The build list is forgotten too and is read again on the next
// query.
void AssetDatabase::SetFileReader(FileReader reader)
{
    reader_ = std::move(reader);
    cache_.clear();
    buildLoaded_ = false;
    scenePaths_.clear();
    sceneNames_.clear();
    buildError_.clear();
}

// Expects a path that is already normalised. Nothing is cached here: each call reads and parses
// the file again.
bool AssetDatabase::ReadData(const std::string& path, DataValue& out, std::string& error) const
{
    std::string text, problem;
    if (!reader_ || !reader_(path, text, problem))
    {
        error = path + ": cannot read the file: " + problem;
        return false;
    }
    if (!ParseJson(text, out, problem))
    {
        error = path + ": malformed JSON: " + problem;
        return false;
    }
    return true;
}

void AssetDatabase::LoadBuild() const
{
    if (buildLoaded_)
        return;
    // Set before the read, so a failed build.json is neither read nor logged again until
    // SetFileReader clears the flag.
    buildLoaded_ = true;
    // Drops the scenes gathered so far, so that the build is all or nothing: an error in scenes[3]
    // also removes the first three.
    auto fail = [&](const std::string& message)
    {
        scenePaths_.clear();
        sceneNames_.clear();
        buildError_ = message;
        Log::Error(message);
    };
    DataValue data;
    std::string error;
    if (!ReadData("build.json", data, error))
        return fail(error);
    const DataValue* scenes = data.Find("scenes");
    if (!data.IsObject() || !scenes || !scenes->IsArray())
        return fail("build.json: expected {\"scenes\": [\"scenes/Boot.json\", ...]}");
    for (const auto& m : data.Members())
        if (m.first != "scenes")
            return fail("build.json: unknown key \"" + m.first + "\" (build.json has \"scenes\")");
    for (size_t i = 0; i < scenes->Items().size(); ++i)
    {
        const DataValue& entry = scenes->Items()[i];
        const std::string at = "build.json: scenes[" + std::to_string(i) + "]: ";
        std::string path;
        if (!entry.IsString())
            return fail(at + "expected a scene path, got " + entry.Describe());
        if (!NormalizeAssetPath(entry.AsString(), path, error))
            return fail(at + error);
        std::string name = StemOf(path);
        // SceneIndexOf searches by stem alone, so "scenes/a/Boot.json" and "scenes/b/Boot.json"
        // would be indistinguishable even though their paths differ.
        if (std::find(sceneNames_.begin(), sceneNames_.end(), name) != sceneNames_.end())
            return fail(at + "a second scene named \"" + name +
                        "\"; scene names (file stems) must be unique");
        // The two lists run in parallel and the position in both is the build index, so they must
        // grow together.
        scenePaths_.push_back(std::move(path));
        sceneNames_.push_back(std::move(name));
    }
}

int AssetDatabase::SceneCount() const
{
    LoadBuild();
    return static_cast<int>(scenePaths_.size());
}

int AssetDatabase::SceneIndexOf(const std::string& name) const
{
    LoadBuild();
    auto it = std::find(sceneNames_.begin(), sceneNames_.end(), name);
    return it == sceneNames_.end() ? -1 : static_cast<int>(it - sceneNames_.begin());
}

std::string AssetDatabase::SceneName(int buildIndex) const
{
    LoadBuild();
    // An index out of range gives an empty string, as does any index when the build failed to
    // load.
    return buildIndex >= 0 && buildIndex < SceneCount() ? sceneNames_[size_t(buildIndex)] : std::string();
}

std::string AssetDatabase::ScenePath(int buildIndex) const
{
    LoadBuild();
    return buildIndex >= 0 && buildIndex < SceneCount() ? scenePaths_[size_t(buildIndex)] : std::string();
}

const std::string& AssetDatabase::BuildError() const
{
    LoadBuild();
    return buildError_;
}

// Scene files bypass the asset cache, so each build parses its file afresh. The caller must have
// opened the batch on `scene` and must end it, whatever the result.
bool AssetDatabase::BuildScene(int buildIndex, Scene& scene, std::string& error)
{
    // Recorded before any binding, because templates named by fields can be proven only once an
    // engine is known.
    engine_ = &scene.GetEngine();
    LoadBuild();
    if (!buildError_.empty())
    {
        error = buildError_;
        return false;
    }
    if (buildIndex < 0 || buildIndex >= SceneCount())
    {
        error = "no scene with build index " + std::to_string(buildIndex) + " (the build has " +
                std::to_string(SceneCount()) + ")";
        return false;
    }
    const std::string& path = scenePaths_[size_t(buildIndex)];
    DataValue data;
    if (!ReadData(path, data, error))
        return false;
    SceneBuilder builder(*this, scene);
    // Bind runs only after all objects of the file were added; a failure of either step leaves its
    // message in the builder.
    if (!builder.AddSceneFile(path, data) || !builder.Bind())
    {
        error = builder.Error();
        return false;
    }
    return true;
}

std::shared_ptr<Asset> AssetDatabase::LoadAsset(const std::string& path, std::string& error)
{
    return Load(path, error);
}

// Returns the cached object or creates it. The cache key is the normalised path, so
// "settings/./Game.json" and "settings/Game.json" share one asset. A failed load is not cached,
// and a later call tries again.
std::shared_ptr<Asset> AssetDatabase::Load(const std::string& rawPath, std::string& error)
{
    std::string path;
    if (!NormalizeAssetPath(rawPath, path, error))
        return nullptr;
    if (auto it = cache_.find(path); it != cache_.end())
        return it->second;
    // An asset enters the cache only when finished, so a path met again while its fields are being
    // bound gets past the cache and is caught here. If A names B and B names A, the message shows
    // "A -> B -> A".
    if (std::find(loading_.begin(), loading_.end(), path) != loading_.end())
    {
        std::string chain;
        for (const std::string& p : loading_)
            chain += p + " -> ";
        error = path + ": refers back to itself (" + chain + path + ")";
        return nullptr;
    }
    DataValue data;
    if (!ReadData(path, data, error))
        return nullptr;
    if (!data.IsObject())
    {
        error = path + ": expected an object (a settings asset or a template), got " + data.Describe();
        return nullptr;
    }

    std::shared_ptr<Asset> asset;
    const DataValue* typeName = data.Find("type");
    if (!typeName)
    {
        // Objects have no "type" key: this is a template.
        asset = std::make_shared<TemplateAsset>(std::move(data));
        // A template is only parsed at this point; whether it builds is settled in ProvenTemplate.
        asset->typeName_ = &kTemplateTypeName;
    }
    else
    {
        if (!typeName->IsString())
        {
            error = path + ": \"type\" must name a settings asset type, got " + typeName->Describe();
            return nullptr;
        }
        const TypeInfo* type = types_.Find(typeName->AsString());
        if (!type || type->kind != TypeKind::Asset)
        {
            error = path + ": unknown settings asset type \"" + typeName->AsString() + "\"" +
                    (type ? " (it is registered, but not as an asset)" : "");
            return nullptr;
        }
        // Asked before this path is pushed, so the count covers the files above it.
        if (!CanNameAnotherFile(path, error))
            return nullptr;
        asset = type->createAsset();
        // Points into the registry's entry, so that entry must stay in place while the asset
        // lives.
        asset->typeName_ = &type->name;
        // Pushed before binding, since a field that names another file re-enters Load through the
        // context below.
        loading_.push_back(path);
        AssetFileContext ctx(
            types_, engine_, [this](const std::string& p, std::string& e) { return Load(p, e); },
            [this](const std::string& p, bool (*check)(GameObject&), std::string_view label, std::string& e)
            { return ProvenTemplate(p, check, label, e); });
        DecodeError e;
        BindSource source{&data, &ctx};
        bool ok = types_.BindFields(*type, type->assetObject(asset.get()),
                                    std::span<const BindSource>(&source, 1), {"type"}, e);
        std::string problem;
        // The loaded step sees the asset only after its fields were bound. Its failure concerns
        // the asset as a whole, so the field path is cleared and the message names no field.
        if (ok && !types_.RunLoaded(*type, *asset, problem))
        {
            ok = false;
            e.path.clear();
            e.what = problem;
        }
        // Popped before the result is examined, so the failure return below cannot leave the path
        // behind and make later loads look like a cycle.
        loading_.pop_back();
        if (!ok)
        {
            // A path such as ".speed" loses its leading dot and is reported as field "speed".
            std::string field = e.path;
            if (!field.empty() && field[0] == '.')
                field.erase(0, 1);
            error = path + ": asset " + type->name +
                    (field.empty() ? std::string() : ", field \"" + field + "\"") + ": " + e.what;
            return nullptr;
        }
    }
    // Path and name are filled in after binding and the loaded step, so neither of those can rely
    // on them.
    asset->path_ = path;
    asset->name_ = StemOf(path);
    cache_.emplace(path, asset);
    return asset;
}

// Loads and proofs share one limit because they alternate: a settings file names a template whose
// components name further settings. With 31 under way one more is accepted; with 32 it is refused.
bool AssetDatabase::CanNameAnotherFile(const std::string& path, std::string& error) const
{
    if (loading_.size() + proving_.size() < MaxFileChain)
        return true;
    error = path + ": more than " + std::to_string(MaxFileChain) +
            " settings and template files name each other in a chain";
    return false;
}

// A settings asset at this path loads and stays cached, but the cast gives null and the error
// names its actual type.
std::shared_ptr<const TemplateAsset> AssetDatabase::TemplateFile(const std::string& path, std::string& error)
{
    std::shared_ptr<Asset> a = Load(path, error);
    if (!a)
        return nullptr;
    auto tpl = std::dynamic_pointer_cast<const TemplateAsset>(a);
    if (!tpl)
        error = "\"" + path + "\" is an asset of type " + a->TypeName() + ", not a template";
    return tpl;
}

TemplateRef AssetDatabase::LoadTemplate(const std::string& path, std::string& error)
{
    return TemplateFile(path, error);
}

// A proof covers building the template and, separately, each root check. A template proven for one
// check is built again the first time a field asks for a different one.
TemplateRef AssetDatabase::ProvenTemplate(const std::string& path, bool (*rootCheck)(GameObject&),
                                          std::string_view rootLabel, std::string& error)
{
    std::shared_ptr<const TemplateAsset> tpl = TemplateFile(path, error);
    if (!tpl)
        return nullptr;
    // Checks are compared by function address; a null check asks for nothing and counts as passed.
    const bool checked = !rootCheck || std::find(tpl->passedChecks_.begin(), tpl->passedChecks_.end(),
                                                 rootCheck) != tpl->passedChecks_.end();
    // A template that (through its fields) names itself is being proven further up.
    if ((tpl->proven_ && checked) || !engine_ ||
        std::find(proving_.begin(), proving_.end(), tpl.get()) != proving_.end())
        return tpl;

    if (!CanNameAnotherFile(path, error))
        return nullptr;
    // Build it once where nothing runs: a bad template is reported by the file that names it, not
    // at some later Instantiate.
    Scene scratch(*engine_);
    // The batch keeps the scratch objects dormant: it is ended with false below, so they are never
    // committed.
    scratch.BeginBatch();
    // Pushed before the build, so that a template reached again through its own fields returns
    // early above instead of recursing.
    proving_.push_back(tpl.get());
    bool ok;
    {
        // The inner scope destroys the builder before the batch it was filling is ended.
        SceneBuilder builder(*this, scratch);
        GameObject* root = builder.AddTemplate(*tpl, nullptr);
        ok = root && builder.Bind();
        if (!ok)
            error = builder.Error();
        else if (rootCheck && !rootCheck(*root))
        {
            ok = false;
            error = "expected a template with " + std::string(rootLabel) + ", the root of " + tpl->Path() +
                    " has none";
        }
    }
    proving_.pop_back();
    scratch.EndBatch(false);
    if (!ok)
        return nullptr;
    // Recorded only on success, so a template that failed is built again, and reports its error
    // again, for the next field that names it.
    tpl->proven_ = true;
    if (rootCheck)
        tpl->passedChecks_.push_back(rootCheck);
    return tpl;
}

GameObject* AssetDatabase::Instantiate(Scene& scene, const TemplateRef& tpl, Transform* parent,
                                       const Vec3* position, const Quat* rotation, std::string& error)
{
    if (!tpl)
    {
        error = "Instantiate: no template";
        return nullptr;
    }
    // Instantiate opens and ends a batch of its own, which cannot be nested in one already open on
    // this scene.
    if (scene.InBatch())
    {
        error = "Instantiate " + tpl->Path() + ": the scene is being built; instantiate from a hook instead";
        return nullptr;
    }
    engine_ = &scene.GetEngine();
    scene.BeginBatch();
    GameObject* root;
    {
        SceneBuilder builder(*this, scene);
        root = builder.AddTemplate(*tpl, parent);
        if (root && builder.Bind())
        {
            // The pose is applied before the batch is committed, so onCreated and onEnabled
            // already see the object in its final place.
            Transform& t = root->transform();
            if (position && rotation)
                t.SetPositionAndRotation(*position, *rotation);
            else if (position)
                t.SetPosition(*position);
            else if (rotation)
                t.SetRotation(*rotation);
        }
        else
        {
            error = builder.Error();
            // The objects are about to be abandoned with the batch, so the caller must not receive
            // a pointer to them. Null also makes the EndBatch call below abandon instead of
            // commit.
            root = nullptr;
        }
    }
    scene.EndBatch(root != nullptr);
    return root;
}

// No pose is passed, so the root keeps the local values from its template, relative to `parent`.
GameObject* Instantiate(Scene& scene, const TemplateRef& tpl, Transform* parent)
{
    std::string error;
    GameObject* root = scene.GetEngine().Assets().Instantiate(scene, tpl, parent, nullptr, nullptr, error);
    if (!root)
        Log::Error(error);
    return root;
}

// The position and rotation are world values even when `parent` is given. Their addresses are
// needed only during the call.
GameObject* Instantiate(Scene& scene, const TemplateRef& tpl, Vec3 position, Quat rotation, Transform* parent)
{
    std::string error;
    GameObject* root =
        scene.GetEngine().Assets().Instantiate(scene, tpl, parent, &position, &rotation, error);
    if (!root)
        Log::Error(error);
    return root;
}
} // namespace platform
