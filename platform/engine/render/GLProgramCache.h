// The programs by key, with the engine's built-in programs made on first demand.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/RefPtr.h"
#include "engine/render/GLProgram.h"

namespace engine {

class GLProgramCache {
public:
    static GLProgramCache* getInstance();

    // The program under the key; a built-in key builds its program on first demand (needs a
    // current GL context). None for an unknown key.
    GLProgram* getGLProgram(const std::string& key);
    // Adds or replaces; adding none removes the key.
    void addGLProgram(GLProgram* program, const std::string& key);
    void removeGLProgram(const std::string& key);
    bool hasGLProgram(const std::string& key) const { return programs_.count(key) != 0; }

    // Builds every built-in program now.
    void loadDefaultGLPrograms();
    // Rebuilds the built-in programs in place (after the renderer was recreated), keeping the
    // objects that states and nodes hold.
    void reloadDefaultGLPrograms();
    // Drops every program (tests).
    void purge();

    static bool isBuiltInKey(const std::string& key);
    // The sources of a built-in program; false for another key.
    static bool builtInSources(const std::string& key, const char*& vertexSource, const char*& fragmentSource);

private:
    GLProgramCache() = default;
    std::unordered_map<std::string, RefPtr<GLProgram>> programs_;
    // Built-ins already refused for want of a current context: a headless run asks for them
    // every frame, and one error line each is enough until a context is current.
    std::unordered_set<std::string> refusedWithoutContext_;
};

}  // namespace engine
