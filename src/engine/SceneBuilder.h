#pragma once
// Builds scene objects from the JSON scene and template files, and clones live objects.
//
// An object:  {"name": "Porta", "tag": "Quebraveis", "layer": 0, "active": true,
//              "position": [0,0,0], "rotation": [0,90,0] (Euler degrees), "scale": [1,1,1],
//              "components": [{"type": "Quebraveis", "enabled": true, "vida": 2, ...}],
//              "children": [...]}
// or a placed template: {"instance": "villager", "name": "Aldrok 1", "position": [...],
//              "components": [{"type": "Aldroks", "_persegui": true}]}  (field overrides)
// A link:     {"ref": "Root/Child"} (a scene path), {"local": "Child"} (inside the template or
//              instance, "" for its root), either with "component": "Type"; or null.
// A template: {"template": "file name"} or a link to an (inactive) scene object.
// An event:   [{"target": <link>, "component": "Type", "method": "Op", "arg": 1}]
//
// Limits (a file past one is refused with a message naming file, object and field):
// - objects nest at most kMaxObjectDepth (128) levels, counting the objects of the templates
//   placed inside; lists and objects of the JSON text nest at most kMaxJsonDepth (320) levels;
// - a template may not include itself, directly or through others, by "instance" or by a
//   template field (the message gives the chain);
// - integer fields take whole numbers from -2147483648 to 2147483647 (3.0 is 3; 3.5, 3e9 are
//   refused); number fields take values a float holds;
// - every number of "position", "rotation" and "scale" (and of rotation fields) lies within
//   ±kMaxTransformNumber (1e6: a thousand kilometres, far past any scene of the game).
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/World.h"

struct TemplateData {
    std::string name;
    std::string file;
    nlohmann::json object;
};

class SceneBuilder final {
public:
    static constexpr int kMaxObjectDepth = 128;
    static constexpr int kMaxJsonDepth = 320;
    static constexpr float kMaxTransformNumber = 1e6f;

    // The build list (content/build.json); missing file: an empty list.
    static std::vector<World::BuildEntry> ReadBuildList(const std::filesystem::path& contentDir);
    // Creates the objects of a scene's text, unwoken; throws SceneDataError and leaves nothing
    // behind when the text is bad.
    static std::vector<SceneObject*> BuildScene(World& w, const std::string& text, const std::string& fileLabel);
    // Reads and checks a template file by name.
    static std::shared_ptr<TemplateData> LoadTemplateFile(World& w, const std::string& name);
    // Drops the world's parsed templates, so the next use of each reads its file again (for
    // tools that rewrite template files while a world runs; clones made keep theirs).
    static void ForgetTemplates(World& w);
    // Creates a template's objects, unwoken; scene links resolve in the current scene.
    static SceneObject& InstantiateTemplate(World& w, const TemplateData& t, Transform* parent);
    // Copies a live subtree, unwoken; links inside it point at the copy's own parts.
    static SceneObject& Clone(World& w, SceneObject& original, Transform* parent);
    // Checks that a template or scene name can only name a file of the content folder.
    static bool IsSafeName(const std::string& name);

    // Building blocks (the world and its objects trust the builder with these).
    static void SetActiveRaw(SceneObject& o, bool active);
    static void SetEnabledRaw(Component& c, bool enabled);
    static Component& Attach(World& w, SceneObject& o, std::unique_ptr<Component> c, const TypeInfo& type);
    static void DestroyUnwoken(World& w, SceneObject& o);
};
