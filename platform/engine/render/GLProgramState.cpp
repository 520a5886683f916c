/*
 * Keeps uniform values by name beside a program and sends them to OpenGL only when the state is
 * applied. Each setter goes through slot, which finds or makes the named entry and tags its kind;
 * applyUniforms later switches on that tag to pick the GL call. States come either from create, a
 * new one per call, or from a process-wide map with one state per program, held until
 * purgeSharedStates. Setters need no current program, but applyUniforms does, and apply is what
 * makes it current.
 */
#include "engine/render/GLProgramState.h"

#include <algorithm>
#include <unordered_map>

#include "engine/render/GLProgramCache.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {
// The map is allocated once and never deleted, so no destructor releases programs or textures
// during static destruction at exit.
std::unordered_map<GLProgram*, RefPtr<GLProgramState>>& sharedStates() {
    static auto* states = new std::unordered_map<GLProgram*, RefPtr<GLProgramState>>();
    return *states;
}
}  // namespace

GLProgramState* GLProgramState::create(GLProgram* program) {
    if (!program) {
        return nullptr;
    }
    auto* state = new GLProgramState();
    state->program_ = program;
    state->autorelease();
    return state;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* program) {
    if (!program) {
        return nullptr;
    }
    auto& states = sharedStates();
    auto it = states.find(program);
    if (it != states.end()) {
        return it->second.get();
    }
    auto* state = new GLProgramState();
    state->program_ = program;
    states.emplace(program, RefPtr<GLProgramState>(state));
    // The new object starts with one reference and the map's RefPtr adds its own. Dropping the
    // first leaves the map as owner, so callers get a borrowed pointer.
    state->release();
    return state;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& name) {
    return getOrCreateWithGLProgram(GLProgramCache::getInstance()->getGLProgram(name));
}

void GLProgramState::purgeSharedStates() { sharedStates().clear(); }

GLProgramState::~GLProgramState() = default;

// Stored uniforms survive the change, because their locations are looked up by name on each
// upload.
void GLProgramState::setGLProgram(GLProgram* program) { program_ = program; }

// A name can change kind, so whatever texture or callback the old kind held is let go here. The
// numbers stay: after a VEC4 becomes a FLOAT, v[1] to v[3] are stale, but only v[0] is uploaded.
GLProgramState::UniformValue& GLProgramState::slot(const std::string& name, UniformValue::Kind kind) {
    UniformValue& value = uniforms_[name];
    value.kind = kind;
    value.texture = nullptr;
    value.callback = nullptr;
    return value;
}

void GLProgramState::setUniformInt(const std::string& name, int value) {
    slot(name, UniformValue::Kind::INT).i = value;
}

void GLProgramState::setUniformFloat(const std::string& name, float value) {
    slot(name, UniformValue::Kind::FLOAT).v[0] = value;
}

void GLProgramState::setUniformVec2(const std::string& name, const Vec2& value) {
    auto& s = slot(name, UniformValue::Kind::VEC2);
    s.v[0] = value.x;
    s.v[1] = value.y;
}

void GLProgramState::setUniformVec3(const std::string& name, float x, float y, float z) {
    auto& s = slot(name, UniformValue::Kind::VEC3);
    s.v[0] = x;
    s.v[1] = y;
    s.v[2] = z;
}

void GLProgramState::setUniformVec4(const std::string& name, float x, float y, float z, float w) {
    auto& s = slot(name, UniformValue::Kind::VEC4);
    s.v[0] = x;
    s.v[1] = y;
    s.v[2] = z;
    s.v[3] = w;
}

void GLProgramState::setUniformMat4(const std::string& name, const Mat4& value) {
    auto& s = slot(name, UniformValue::Kind::MAT4);
    std::copy(value.m, value.m + 16, s.v);
}

void GLProgramState::setUniformTexture(const std::string& name, Texture2D* texture) {
    slot(name, UniformValue::Kind::TEXTURE).texture = texture;
}

void GLProgramState::setUniformCallback(const std::string& name, UniformCallback callback) {
    slot(name, UniformValue::Kind::CALLBACK).callback = std::move(callback);
}

void GLProgramState::removeUniform(const std::string& name) { uniforms_.erase(name); }

void GLProgramState::apply(const Mat4& projection) {
    if (!program_ || !program_->isLinked()) {
        return;
    }
    program_->use();
    program_->setUniformsForBuiltins(projection);
    applyUniforms();
}

void GLProgramState::applyUniforms() {
    if (!program_) {
        return;
    }
    // Counting restarts on each call and follows name order: textures "a" and "b" get units 1 and
    // 2, but if the program lacks "a", "b" gets unit 1.
    GLint textureUnit = 1;
    for (auto& [name, value] : uniforms_) {
        const GLint location = program_->getUniformLocation(name);
        if (location < 0) {
            continue;
        }
        switch (value.kind) {
            case UniformValue::Kind::INT:
                glUniform1i(location, value.i);
                break;
            case UniformValue::Kind::FLOAT:
                glUniform1f(location, value.v[0]);
                break;
            case UniformValue::Kind::VEC2:
                glUniform2f(location, value.v[0], value.v[1]);
                break;
            case UniformValue::Kind::VEC3:
                glUniform3f(location, value.v[0], value.v[1], value.v[2]);
                break;
            case UniformValue::Kind::VEC4:
                glUniform4f(location, value.v[0], value.v[1], value.v[2], value.v[3]);
                break;
            case UniformValue::Kind::MAT4:
                glUniformMatrix4fv(location, 1, GL_FALSE, value.v);
                break;
            case UniformValue::Kind::TEXTURE:
                if (value.texture) {
                    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(textureUnit));
                    glBindTexture(GL_TEXTURE_2D, value.texture->getName());
                    glUniform1i(location, textureUnit++);
                    // Leaves unit 0 active, so a plain glBindTexture afterwards does not replace
                    // the texture just bound.
                    glActiveTexture(GL_TEXTURE0);
                }
                break;
            case UniformValue::Kind::CALLBACK:
                if (value.callback) {
                    // The callback runs while the map is being iterated, so it must not remove its
                    // own entry.
                    value.callback(program_.get(), location);
                }
                break;
        }
    }
}

}  // namespace engine
