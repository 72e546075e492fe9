#pragma once
// A scene-object template: an inactive object of the scene, or a template file cloned on demand.
#include <memory>
#include <string>

#include "platform/SceneObject.h"

struct TemplateData;  // the parsed template file; served by the engine

class Template final {
public:
    Template() = default;
    explicit Template(SceneObject& sceneObject) : object(&sceneObject) {}
    Template(std::string fileName, std::shared_ptr<const TemplateData> d)
        : name(std::move(fileName)), data(std::move(d)) {}

    [[nodiscard]] explicit operator bool() const { return data != nullptr || object.get() != nullptr; }

    Ref<SceneObject> object;  // an object of the scene used as a template
    std::string name;         // template file name (without extension)
    std::shared_ptr<const TemplateData> data;
};
