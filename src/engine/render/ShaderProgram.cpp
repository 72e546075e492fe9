/*
 * Compiles a vertex and a fragment shader, links them and keeps uniform locations by name. Build
 * puts VersionLine in front of both bodies, so these must not bring a #version line of their own.
 * When a stage fails it throws with the driver's log, and the program and locations held from an
 * earlier Build stay as they were.
 */
#include "engine/render/ShaderProgram.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace {
GLuint Compile(GLenum kind, std::string_view name, const std::string& src) {
    GLuint s = glCreateShader(kind);
    const char* text = src.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string(name) + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                                 " shader: " + log);
    }
    return s;
}
}  // namespace

ShaderProgram::~ShaderProgram() {
    if (id_) glDeleteProgram(id_);
}

const char* ShaderProgram::VersionLine() {
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // A null version string counts as desktop GL.
    bool es = v && std::strstr(v, "OpenGL ES") != nullptr;
    return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

void ShaderProgram::Build(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody) {
    std::string head = VersionLine();
    GLuint vs = Compile(GL_VERTEX_SHADER, name, head + std::string(vertexBody));
    GLuint fs = 0;
    try {
        fs = Compile(GL_FRAGMENT_SHADER, name, head + std::string(fragmentBody));
    } catch (...) {
        // Nothing else holds the vertex shader yet, so it is deleted before the error travels on.
        glDeleteShader(vs);
        throw;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Still attached, the shaders are just marked here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        glDeleteProgram(p);
        throw std::runtime_error(std::string(name) + " program: " + log);
    }
    if (id_) glDeleteProgram(id_);
    id_ = p;
    // Locations belong to one linked program, so those of the old one must not survive it.
    uniforms_.clear();
}

GLint ShaderProgram::Uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    GLint loc = glGetUniformLocation(id_, name);
    uniforms_.emplace(name, loc);
    return loc;
}
