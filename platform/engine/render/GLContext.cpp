/*
 * Holds process-wide state: the default attributes, copied in and out whole under a mutex, and an
 * atomic flag that reports what setCurrent() was last told, without asking GL.
 */
#include "engine/render/GLContext.h"

#include <atomic>
#include <mutex>

namespace engine {

namespace {
std::mutex attrsMutex;
GLContextAttrs defaultAttrs;
std::atomic<bool> contextCurrent{false};
}  // namespace

void GLContext::setDefaultAttrs(const GLContextAttrs& attrs) {
    std::lock_guard<std::mutex> lock(attrsMutex);
    defaultAttrs = attrs;
}

GLContextAttrs GLContext::getDefaultAttrs() {
    std::lock_guard<std::mutex> lock(attrsMutex);
    return defaultAttrs;
}

bool GLContext::isCurrent() { return contextCurrent.load(); }

void GLContext::setCurrent(bool current) { contextCurrent.store(current); }

}  // namespace engine
