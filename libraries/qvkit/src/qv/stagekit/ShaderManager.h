// The toolkit's shaders by name, one table per process (made on first use, destroyed at exit).
// Usual use: isAdded(name); when false, addShader(name, ...); then getProgram(name) or
// createProgramState(name). Engine thread only; misuse is reported by a non-fatal assertion.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "qv/stagekit/Shader.h"

namespace qv {

class ShaderManager {
public:
    static ShaderManager& getInstance();

    // Adds a shader under a new name (its program is built on first demand). A name already
    // present keeps its first sources.
    void addShader(const std::string& name, const std::string& vertexSource,
                   const std::string& fragmentSource);
    bool isAdded(const std::string& name) const { return shaders_.count(name) != 0; }
    // None for a name never added.
    engine::GLProgram* getProgram(const std::string& name) const;
    engine::GLProgramState* createProgramState(const std::string& name) const;

private:
    ShaderManager() = default;
    const Shader* find(const std::string& name) const;

    std::map<std::string, std::unique_ptr<Shader>> shaders_;
};

}  // namespace qv
