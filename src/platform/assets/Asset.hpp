// Shared data objects: settings assets and templates.
//
// A settings asset is a registered type deriving from `Asset`, loaded from a file such as
// `settings/Game.json` ({"type": "GameSettings", ...}) once per run and shared by every field
// that names that path. A template is a parsed object file (`templates/Coin.json`) that the loader
// and `Instantiate` build copies of; it too is parsed once per run.
#pragma once

#include "platform/assets/DataValue.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform
{
class GameObject;

class Asset
{
public:
    Asset() = default;
    virtual ~Asset() = default;

    // The file stem ("Game" for settings/Game.json), or the name given at run-time creation.
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // The path under the assets root; empty for assets created at run time.
    const std::string& Path() const { return path_; }
    // The registered type name ("GameSettings"; "Template" for templates).
    const std::string& TypeName() const
    {
        static const std::string unregistered;
        return typeName_ ? *typeName_ : unregistered;
    }

private:
    friend class AssetDatabase;
    friend class Registry;

    std::string name_;
    std::string path_;
    const std::string* typeName_ = nullptr;
};

// A parsed template file. Building copies of it is the loader's job (`Instantiate`).
class TemplateAsset final : public Asset
{
public:
    explicit TemplateAsset(DataValue root) : root_(std::move(root)) {}

    // The template's root object, as written in its file.
    const DataValue& Data() const { return root_; }

private:
    friend class AssetDatabase;

    DataValue root_;
    // Root checks (see TemplateOf) this template has passed, by the check's identity; a template
    // is proven to build once before any field accepts it.
    mutable bool proven_ = false;
    mutable std::vector<bool (*)(GameObject&)> passedChecks_;
};

using TemplateRef = std::shared_ptr<const TemplateAsset>;

// A template whose root carries a T (a component type or an interface), checked when the field
// is loaded, so `Instantiate` can hand back the T.
template <class T>
class TemplateOf
{
public:
    TemplateOf() = default;
    explicit TemplateOf(TemplateRef t) : ref_(std::move(t)) {}

    const TemplateRef& Get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }
    bool operator==(std::nullptr_t) const { return ref_ == nullptr; }

private:
    TemplateRef ref_;
};
} // namespace platform
