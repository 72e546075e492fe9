#pragma once
// A linked GL program from sources written for both desktop GL 3.3 core and OpenGL ES 3.0:
// the version line is chosen for the running context.
#include <epoxy/gl.h>

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/GpuResources.h"

class ShaderProgram final : public GpuHolder {
public:
    ShaderProgram() = default;
    ~ShaderProgram() override;

    // The context is gone: the program is unbuilt (its owner builds it again).
    void ForgetGpuNames() override {
        id_ = 0;
        uniforms_.clear();
    }

    // Compiles and links; throws std::runtime_error with the driver's log on failure.
    void Build(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody);
    void Use() const { glUseProgram(id_); }
    [[nodiscard]] GLuint id() const { return id_; }
    // A uniform's location (-1 when the driver dropped it), looked up once.
    [[nodiscard]] GLint Uniform(const char* name);

    // "#version 300 es" on an ES context, "#version 330 core" on the desktop.
    [[nodiscard]] static const char* VersionLine();

private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
};
