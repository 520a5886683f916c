// One of the toolkit's shader programs: its name and GLSL sources. The program itself lives
// in the engine's program cache under the name, built on first demand and rebuilt in place
// (same object, so program states made on it keep working) when the renderer is recreated.
// Engine thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/base/RefPtr.h"

namespace engine {
class EventListenerCustom;
class GLProgram;
class GLProgramState;
}  // namespace engine

namespace qv {

class Shader {
public:
    static std::unique_ptr<Shader> create(const std::string& name, const std::string& vertexSource,
                                          const std::string& fragmentSource);

    // Listens for the renderer-recreated event from now on; builds nothing yet.
    Shader(std::string name, std::string vertexSource, std::string fragmentSource);
    // Stops listening; the program stays in the program cache.
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    const std::string& getName() const { return name_; }
    const std::string& getVertexSource() const { return vertexSource_; }
    const std::string& getFragmentSource() const { return fragmentSource_; }

    // The cached program, built from the sources when the cache has none; none (with an
    // assertion line) when it cannot be built.
    engine::GLProgram* getProgram() const;
    // A new program state of its own on getProgram(); none when there is no program.
    engine::GLProgramState* createProgramState() const;
    // Rebuilds the cached program in place from the sources; a program never built is left.
    void rebind();

private:
    std::string name_;
    std::string vertexSource_;
    std::string fragmentSource_;
    engine::RefPtr<engine::EventListenerCustom> listener_;
};

}  // namespace qv
