/*
 * Turns a vertex and a fragment source into a linked GL program and sets its uniforms.
 * initWithByteArrays() compiles the shaders and binds the attribute slots, then link() must
 * follow; on success it fills the uniform table that getUniformLocation() reads. Failures leave
 * their text in errorLog_ and no program behind. The uniform setters write to whichever program GL
 * has in use, so use() has to come before them.
 */
#include "engine/render/GLProgram.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/render/GLContext.h"

namespace engine {

namespace {
// The reported length counts the closing NUL, so the buffer is cut back to its text: a length of 4
// leaves 3 characters. A length of 0 still gets a one-byte buffer and gives "".
std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    log.resize(std::char_traits<char>::length(log.c_str()));
    return log;
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    log.resize(std::char_traits<char>::length(log.c_str()));
    return log;
}
}  // namespace

// The log is read before the delete because it lives in the program. On success the program is
// autoreleased, so a caller that keeps it needs its own reference.
GLProgram* GLProgram::createWithByteArrays(const char* vertexSource, const char* fragmentSource) {
    auto* program = new GLProgram();
    if (!program->initWithByteArrays(vertexSource, fragmentSource) || !program->link()) {
        logError("GLProgram: cannot build the program: %s", program->getErrorLog().c_str());
        delete program;
        return nullptr;
    }
    program->autorelease();
    return program;
}

GLProgram::GLProgram() = default;

GLProgram::~GLProgram() { reset(); }

// GL names are deleted only with a current context but zeroed either way, so names from a lost
// context are never used in the next one. The sources and errorLog_ are left alone, which lets a
// failed compile clean up and still report its reason.
void GLProgram::reset() {
    if (GLContext::isCurrent()) {
        if (vertexShader_) {
            glDeleteShader(vertexShader_);
        }
        if (fragmentShader_) {
            glDeleteShader(fragmentShader_);
        }
        if (program_) {
            glDeleteProgram(program_);
        }
    }
    vertexShader_ = fragmentShader_ = program_ = 0;
    linked_ = false;
    uniforms_.clear();
    projectionLocation_ = sampler0Location_ = -1;
}

bool GLProgram::compileShader(GLuint& shader, GLenum type, const char* source) {
    shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        // The log has to be fetched before the shader is deleted. Zeroing the name afterwards
        // keeps reset() from deleting it again.
        errorLog_ = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + shaderLog(shader);
        glDeleteShader(shader);
        shader = 0;
        return false;
    }
    return true;
}

bool GLProgram::initWithByteArrays(const char* vertexSource, const char* fragmentSource) {
    reset();
    errorLog_.clear();
    // The sources are kept even when the build is refused below; null is stored as "".
    vertexSource_ = vertexSource ? vertexSource : "";
    fragmentSource_ = fragmentSource ? fragmentSource : "";
    if (!GLContext::isCurrent()) {
        errorLog_ = "no GL context is current";
        return false;
    }
    if (!vertexSource || !fragmentSource) {
        errorLog_ = "missing shader source";
        return false;
    }
    if (!compileShader(vertexShader_, GL_VERTEX_SHADER, vertexSource) ||
        !compileShader(fragmentShader_, GL_FRAGMENT_SHADER, fragmentSource)) {
        // If only the fragment shader failed, the vertex shader is still alive and is deleted
        // here.
        reset();
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vertexShader_);
    glAttachShader(program_, fragmentShader_);
    // Slots take effect at the next link, so they are bound before it. Binding a name the shader
    // does not declare is harmless, so programs without texture coordinates need no special case.
    bindAttribLocation(ATTRIBUTE_NAME_POSITION, VERTEX_ATTRIB_POSITION);
    bindAttribLocation(ATTRIBUTE_NAME_COLOR, VERTEX_ATTRIB_COLOR);
    bindAttribLocation(ATTRIBUTE_NAME_TEX_COORD, VERTEX_ATTRIB_TEX_COORD);
    return true;
}

// Works once per initWithByteArrays(), because the shaders are given up here whether or not
// linking succeeds.
bool GLProgram::link() {
    if (!program_) {
        // An earlier compile error is kept, since it says more than the general message.
        if (errorLog_.empty()) {
            errorLog_ = "nothing compiled to link";
        }
        return false;
    }
    glLinkProgram(program_);
    GLint status = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &status);
    // The shaders are no longer needed once linked (or failed).
    glDetachShader(program_, vertexShader_);
    glDetachShader(program_, fragmentShader_);
    glDeleteShader(vertexShader_);
    glDeleteShader(fragmentShader_);
    vertexShader_ = fragmentShader_ = 0;
    if (status != GL_TRUE) {
        errorLog_ = "link: " + programLog(program_);
        glDeleteProgram(program_);
        program_ = 0;
        return false;
    }
    // Must be set before updateUniforms(), which leaves the table empty for an unlinked program.
    linked_ = true;
    errorLog_.clear();
    updateUniforms();
    return true;
}

// Rebuilds the table from what GL reports as active. Uniforms the linker dropped as unused are
// absent, so their lookups give -1.
void GLProgram::updateUniforms() {
    uniforms_.clear();
    projectionLocation_ = sampler0Location_ = -1;
    if (!program_ || !linked_) {
        return;
    }
    GLint count = 0;
    GLint maxLength = 0;
    glGetProgramiv(program_, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program_, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    std::vector<char> name(static_cast<std::size_t>(std::max(maxLength, 1)) + 1);
    for (GLint i = 0; i < count; ++i) {
        Uniform uniform;
        GLsizei length = 0;
        glGetActiveUniform(program_, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), &length, &uniform.size,
                           &uniform.type, name.data());
        uniform.name.assign(name.data(), static_cast<std::size_t>(length));
        // Arrays are reported as "name[0]"; they are looked up by their bare name.
        if (const auto bracket = uniform.name.find('['); bracket != std::string::npos) {
            uniform.name.resize(bracket);
        }
        // The bare name of an array gives the location of its first element: "u_lights[0]" is
        // stored and found as "u_lights".
        uniform.location = glGetUniformLocation(program_, uniform.name.c_str());
        uniforms_[uniform.name] = uniform;
    }
    projectionLocation_ = getUniformLocation(UNIFORM_NAME_P_MATRIX);
    sampler0Location_ = getUniformLocation(UNIFORM_NAME_SAMPLER0);
}

void GLProgram::use() const { glUseProgram(program_); }

// Answers from the table without a GL call, and gives -1 before linking or for an unknown name.
// Arrays must be asked for without brackets.
GLint GLProgram::getUniformLocation(const std::string& name) const {
    const auto it = uniforms_.find(name);
    return it == uniforms_.end() ? -1 : it->second.location;
}

GLint GLProgram::getAttribLocation(const std::string& name) const {
    return program_ ? glGetAttribLocation(program_, name.c_str()) : -1;
}

void GLProgram::bindAttribLocation(const std::string& name, GLuint index) const {
    if (program_) {
        glBindAttribLocation(program_, index, name.c_str());
    }
}

// Sampler value 0 means texture unit 0, not a texture name. A program that declares neither
// uniform has both locations at -1, so nothing is set.
void GLProgram::setUniformsForBuiltins(const Mat4& projection) const {
    setUniformLocationWithMatrix4fv(projectionLocation_, projection.m, 1);
    setUniformLocationWith1i(sampler0Location_, 0);
}

// As in the setters below, a negative location is skipped, so callers can pass a failed lookup
// straight on.
void GLProgram::setUniformLocationWith1i(GLint location, GLint value) const {
    if (location >= 0) {
        glUniform1i(location, value);
    }
}

void GLProgram::setUniformLocationWith1f(GLint location, GLfloat value) const {
    if (location >= 0) {
        glUniform1f(location, value);
    }
}

void GLProgram::setUniformLocationWith2f(GLint location, GLfloat a, GLfloat b) const {
    if (location >= 0) {
        glUniform2f(location, a, b);
    }
}

void GLProgram::setUniformLocationWith3f(GLint location, GLfloat a, GLfloat b, GLfloat c) const {
    if (location >= 0) {
        glUniform3f(location, a, b, c);
    }
}

void GLProgram::setUniformLocationWith4f(GLint location, GLfloat a, GLfloat b, GLfloat c, GLfloat d) const {
    if (location >= 0) {
        glUniform4f(location, a, b, c, d);
    }
}

void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrices, GLsizei count) const {
    if (location >= 0) {
        // OpenGL ES 2.0 accepts only GL_FALSE for transpose, so the matrices must already be
        // column-major, 16 floats for each of count.
        glUniformMatrix4fv(location, count, GL_FALSE, matrices);
    }
}

}  // namespace engine
