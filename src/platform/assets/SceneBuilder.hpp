// Builds objects from parsed scene and template files, in two passes: first every object and
// component of the file (dormant, inside the scene's open batch), then every field, once all the
// objects a reference may name exist. Used by AssetDatabase; not part of the facility's face.
#pragma once

#include "platform/assets/AssetDatabase.hpp"

#include <memory>
#include <string>
#include <vector>

namespace platform
{
class SceneBuilder
{
public:
    SceneBuilder(AssetDatabase& db, Scene& scene);
    ~SceneBuilder();
    SceneBuilder(const SceneBuilder&) = delete;
    SceneBuilder& operator=(const SceneBuilder&) = delete;

    // Pass 1 for a scene file's {"objects": [...]}.
    bool AddSceneFile(const std::string& file, const DataValue& data);
    // Pass 1 for a template's root, under `parent`.
    GameObject* AddTemplate(const TemplateAsset& tpl, Transform* parent);
    // Pass 2: binds every component's fields and checks every rule.
    bool Bind();

    const std::string& Error() const { return error_; }

private:
    struct Scope;
    struct Pending;
    class Named;
    class Level;

    // Names an entry ("children[2]", "root") when its data is too broken to give a name: put
    // together only for such a message, not for every object built.
    struct Slot
    {
        const char* list;
        size_t index = size_t(-1); // none: the entry is the list's only one
        std::string Name() const;
    };
    GameObject* BuildObject(const DataValue& data, Transform* parent, Scope& scope, Slot slot);
    GameObject* BuildInstance(const DataValue& data, Transform* parent, Scope& scope, Slot slot);
    bool ApplyObjectKeys(const DataValue& data, GameObject& o, Scope& scope);
    bool AddComponents(const DataValue& list, GameObject& o, Scope& scope);
    bool AddChildren(const DataValue& list, GameObject& o, Scope& scope);
    // Names the object being built (path_) in the message.
    bool Fail(const Scope& scope, const std::string& message);

    AssetDatabase& db_;
    Scene& scene_;
    std::vector<std::unique_ptr<Scope>> scopes_;
    std::vector<Pending> pending_;
    std::vector<const TemplateAsset*> instancing_;
    // Pending sources point into these templates' data.
    std::vector<std::shared_ptr<const TemplateAsset>> held_;
    // The path of the object being built ("Park/Trampoline"), a name appended per level, so that
    // no object walks up its parents to be named.
    std::string path_;
    std::string error_;
};
} // namespace platform
