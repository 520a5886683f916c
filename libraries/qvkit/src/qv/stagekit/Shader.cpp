/*
 * Keeps a shader's sources so that its program can be built on demand and built again after the
 * renderer is recreated. The engine's cache, keyed by name, is the meeting point: getProgram()
 * fills it, and rebind(), called by the listener, repairs the object found there without replacing
 * it.
 */
#include "qv/stagekit/Shader.h"

#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/EventListener.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Renderer.h"
#include "qv/core/Assert.h"
#include "qv/core/Logger.h"

namespace qv {

namespace {
// Before the scene graph's listeners, so programs are whole again before anyone draws.
constexpr int kRebindPriority = -1;
}  // namespace

std::unique_ptr<Shader> Shader::create(const std::string& name, const std::string& vertexSource,
                                       const std::string& fragmentSource) {
    return std::make_unique<Shader>(name, vertexSource, fragmentSource);
}

Shader::Shader(std::string name, std::string vertexSource, std::string fragmentSource)
    : name_(std::move(name)),
      vertexSource_(std::move(vertexSource)),
      fragmentSource_(std::move(fragmentSource)) {
    // The lambda holds a bare pointer to this object, so the listener must not outlive it; the
    // destructor removes it.
    listener_ = engine::EventListenerCustom::create(engine::Renderer::EVENT_RENDERER_RECREATED,
                                                    [this](engine::EventCustom*) { rebind(); });
    // Process-wide: a program outlives the scenes, so must its rebuild.
    engine::Director::getInstance()->getEventDispatcher()->addProcessWideEventListener(listener_.get(),
                                                                                       kRebindPriority);
}

Shader::~Shader() {
    // The dispatcher may have dropped the listener already, so only a registered one is removed.
    if (listener_ && listener_->isRegistered()) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_.get());
    }
}

engine::GLProgram* Shader::getProgram() const {
    auto* cache = engine::GLProgramCache::getInstance();
    // The lookup is by name alone: two shaders of the same name share whichever program was cached
    // first.
    if (engine::GLProgram* program = cache->getGLProgram(name_)) {
        return program;
    }
    engine::GLProgram* program =
        engine::GLProgram::createWithByteArrays(vertexSource_.c_str(), fragmentSource_.c_str());
    // Handing none to the cache leaves the name free, so a later call tries again.
    cache->addGLProgram(program, name_);
    // The engine has logged the compiler's or linker's complaint already.
    QV_ASSERT(program != nullptr);
    return program;
}

engine::GLProgramState* Shader::createProgramState() const {
    return engine::GLProgramState::create(getProgram());
}

void Shader::rebind() {
    auto* cache = engine::GLProgramCache::getInstance();
    // Nothing to repair when no program was built; getProgram() will compile it when first asked.
    if (!cache->hasGLProgram(name_)) {
        return;
    }
    engine::GLProgram* program = cache->getGLProgram(name_);
    program->reset();
    // Linking is tried only after the sources compiled; either failure is logged and ends the
    // rebuild.
    if (!program->initWithByteArrays(vertexSource_.c_str(), fragmentSource_.c_str()) || !program->link()) {
        core::Logger::getSystemLogger().error("void qv::Shader::rebind(): cannot rebuild '%s': %s",
                                              name_.c_str(), program->getErrorLog().c_str());
        return;
    }
    // Linking assigns uniform locations anew, so they have to be looked up again after it.
    program->updateUniforms();
}

}  // namespace qv
