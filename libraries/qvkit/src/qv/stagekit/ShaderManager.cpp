/*
 * Maps names to shaders and passes program requests on to them. Both request methods go through
 * find(), which reports an unknown name and yields null.
 */
#include "qv/stagekit/ShaderManager.h"

#include "qv/core/Assert.h"

namespace qv {

ShaderManager& ShaderManager::getInstance() {
    static ShaderManager manager;
    return manager;
}

void ShaderManager::addShader(const std::string& name, const std::string& vertexSource,
                              const std::string& fragmentSource) {
    QV_ASSERT(!isAdded(name));
    // The assertion doesn't stop execution, so the duplicate is also turned away here.
    if (isAdded(name)) {
        return;
    }
    // Held by pointer because a shader can't be copied: its listener refers to its address.
    shaders_.emplace(name, Shader::create(name, vertexSource, fragmentSource));
}

const Shader* ShaderManager::find(const std::string& name) const {
    auto it = shaders_.find(name);
    QV_ASSERT(it != shaders_.end());
    return it != shaders_.end() ? it->second.get() : nullptr;
}

engine::GLProgram* ShaderManager::getProgram(const std::string& name) const {
    const Shader* shader = find(name);
    return shader ? shader->getProgram() : nullptr;
}

engine::GLProgramState* ShaderManager::createProgramState(const std::string& name) const {
    const Shader* shader = find(name);
    return shader ? shader->createProgramState() : nullptr;
}

}  // namespace qv
