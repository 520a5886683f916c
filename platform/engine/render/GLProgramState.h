// A program plus the uniform values one node draws with: plain values, textures on extra
// units, and callbacks that set a uniform when the state is applied.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/render/GLProgram.h"

namespace engine {

class Texture2D;

class GLProgramState : public Ref {
public:
    // Called with the program and the uniform's location each time the state is applied.
    using UniformCallback = std::function<void(GLProgram* program, GLint location)>;

    // A new state of its own (none for no program).
    static GLProgramState* create(GLProgram* program);
    // The state shared by every node that draws with the program and sets no uniform.
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* program);
    // The shared state of a program of the program cache; none when the cache has no such program.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& name);
    // Forgets the shared states (the programs were rebuilt or the cache purged).
    static void purgeSharedStates();

    ~GLProgramState() override;

    GLProgram* getGLProgram() const { return program_.get(); }
    void setGLProgram(GLProgram* program);

    // uniform values, by uniform name (unknown names are kept and ignored by the program)

    void setUniformInt(const std::string& name, int value);
    void setUniformFloat(const std::string& name, float value);
    void setUniformVec2(const std::string& name, const Vec2& value);
    void setUniformVec3(const std::string& name, float x, float y, float z);
    void setUniformVec4(const std::string& name, float x, float y, float z, float w);
    void setUniformMat4(const std::string& name, const Mat4& value);
    // Binds the texture on its own unit (1 and up; unit 0 is the node's texture).
    void setUniformTexture(const std::string& name, Texture2D* texture);
    void setUniformCallback(const std::string& name, UniformCallback callback);
    void removeUniform(const std::string& name);
    // Whether any uniform value or callback is set (such states are never batched with others).
    bool hasUniforms() const { return !uniforms_.empty(); }

    // Uses the program, sets the built-ins and every uniform value.
    void apply(const Mat4& projection);
    void applyUniforms();

private:
    struct UniformValue {
        enum class Kind { INT, FLOAT, VEC2, VEC3, VEC4, MAT4, TEXTURE, CALLBACK } kind = Kind::FLOAT;
        float v[16] = {};
        int i = 0;
        RefPtr<Texture2D> texture;
        UniformCallback callback;
    };

    GLProgramState() = default;
    UniformValue& slot(const std::string& name, UniformValue::Kind kind);

    RefPtr<GLProgram> program_;
    // Ordered so textures get stable units.
    std::map<std::string, UniformValue> uniforms_;
};

}  // namespace engine
