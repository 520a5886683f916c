/*
 * Keeps GL programs by key and builds the engine's own ones from the GLSL texts below when they
 * are first asked for. getGLProgram() looks in the map first, then in the built-in table, and
 * stores what it builds. Requests made without a current context are remembered by key, so repeats
 * are refused without another build. After the context is recreated, reloadDefaultGLPrograms()
 * rebuilds the stored programs inside the same objects.
 */
#include "engine/render/GLProgramCache.h"

#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLProgramState.h"

namespace engine {

namespace {
// The attribute and uniform names must match the constants in GLProgram, which binds slots and
// finds locations by name.
const char* kVertexPositionTextureColor = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_PMatrix;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
#endif
void main() {
    gl_Position = u_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// The vertex colour scales the texel, so opaque white leaves the texture as it is.
const char* kFragmentPositionTextureColor = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture0;
void main() {
    gl_FragColor = v_fragmentColor * texture2D(u_texture0, v_texCoord);
}
)";

// Shares the vertex shader above but ignores the colour, so tint and opacity carried by vertices
// have no effect here.
const char* kFragmentPositionTexture = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture0;
void main() {
    gl_FragColor = texture2D(u_texture0, v_texCoord);
}
)";

// Has no texture coordinates or sampler, so the sampler location of this program stays -1.
const char* kVertexPositionColor = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_PMatrix;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif
void main() {
    gl_Position = u_PMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

const char* kFragmentPositionColor = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
void main() {
    gl_FragColor = v_fragmentColor;
}
)";

// Grey by luminance; the texel is premultiplied, so grey of its colour stays premultiplied.
const char* kFragmentGrayScale = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture0;
void main() {
    vec4 c = texture2D(u_texture0, v_texCoord);
    float grey = dot(c.rgb, vec3(0.2126, 0.7152, 0.0722));
    gl_FragColor = v_fragmentColor * vec4(grey, grey, grey, c.a);
}
)";

// The pointers refer to string constants that live as long as the process, so nothing here is
// freed.
struct BuiltIn {
    const char* key;
    const char* vertex;
    const char* fragment;
};

const BuiltIn kBuiltIns[] = {
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, kVertexPositionTextureColor, kFragmentPositionTextureColor},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE, kVertexPositionTextureColor, kFragmentPositionTexture},
    {GLProgram::SHADER_NAME_POSITION_COLOR, kVertexPositionColor, kFragmentPositionColor},
    {GLProgram::SHADER_NAME_POSITION_GRAYSCALE, kVertexPositionTextureColor, kFragmentGrayScale},
};
}  // namespace

GLProgramCache* GLProgramCache::getInstance() {
    static auto* cache = new GLProgramCache();
    return cache;
}

// For an unknown key both outputs are left untouched, so callers must check the result before
// using them.
bool GLProgramCache::builtInSources(const std::string& key, const char*& vertexSource, const char*& fragmentSource) {
    for (const BuiltIn& builtIn : kBuiltIns) {
        if (key == builtIn.key) {
            vertexSource = builtIn.vertex;
            fragmentSource = builtIn.fragment;
            return true;
        }
    }
    return false;
}

bool GLProgramCache::isBuiltInKey(const std::string& key) {
    const char* v = nullptr;
    const char* f = nullptr;
    return builtInSources(key, v, f);
}

GLProgram* GLProgramCache::getGLProgram(const std::string& key) {
    // Stored programs win, so one added under a built-in key replaces the engine's own.
    auto it = programs_.find(key);
    if (it != programs_.end()) {
        return it->second.get();
    }
    // Asked first: without a context, sprites ask for their program every step.
    const bool context = GLContext::isCurrent();
    // The first request without a context goes on, fails, is logged and gets recorded below; the
    // second for that key stops here quietly.
    if (!context && refusedWithoutContext_.count(key) != 0) {
        return nullptr;
    }
    const char* vertex = nullptr;
    const char* fragment = nullptr;
    if (!builtInSources(key, vertex, fragment)) {
        return nullptr;
    }
    GLProgram* program = GLProgram::createWithByteArrays(vertex, fragment);
    if (!program) {
        logError("GLProgramCache: cannot build the built-in program '%s'", key.c_str());
        // Only refusals for want of a context are remembered. A build that fails with a context
        // current is tried again at each request.
        if (!context) {
            refusedWithoutContext_.insert(key);
        }
        return nullptr;
    }
    // Forgetting the refusal lets the key be reported again if it is later missing with no
    // context.
    refusedWithoutContext_.erase(key);
    // The map's own reference keeps the program alive after its autorelease.
    programs_[key] = program;
    return program;
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key) {
    if (!program) {
        programs_.erase(key);
        return;
    }
    programs_[key] = program;
}

void GLProgramCache::removeGLProgram(const std::string& key) { programs_.erase(key); }

// One failure does not stop the rest; getGLProgram() has already logged it.
void GLProgramCache::loadDefaultGLPrograms() {
    for (const BuiltIn& builtIn : kBuiltIns) {
        getGLProgram(builtIn.key);
    }
}

// Skips built-ins not in the map, which are built on demand anyway. A custom program stored under
// a built-in key is rebuilt from the built-in sources. Pointers to the programs stay valid, but
// uniform locations may change and must be looked up again.
void GLProgramCache::reloadDefaultGLPrograms() {
    for (const BuiltIn& builtIn : kBuiltIns) {
        auto it = programs_.find(builtIn.key);
        if (it == programs_.end()) {
            continue;
        }
        GLProgram* program = it->second.get();
        program->reset();
        // On failure the object stays in the map unlinked, so holders keep a valid pointer to a
        // program that cannot draw.
        if (!program->initWithByteArrays(builtIn.vertex, builtIn.fragment) || !program->link()) {
            logError("GLProgramCache: cannot rebuild '%s': %s", builtIn.key, program->getErrorLog().c_str());
        }
    }
}

void GLProgramCache::purge() {
    GLProgramState::purgeSharedStates();
    programs_.clear();
}

}  // namespace engine
