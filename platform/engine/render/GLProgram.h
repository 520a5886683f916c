// A GLSL program compiled and linked from source texts, with its uniforms and attributes.
//
// Every program gets the engine's vertex attributes bound to fixed slots before linking
// (a_position, a_color, a_texCoord) and, when it declares them, the built-in uniforms: the
// projection matrix (u_PMatrix) and the first texture sampler (u_texture0, unit 0). Vertices
// reach the program in world points, so the projection matrix is all the transform there is.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/GL.h"

namespace engine {

class GLProgram : public Ref {
public:
    // vertex attribute names and slots
    static constexpr const char* ATTRIBUTE_NAME_POSITION = "a_position";
    static constexpr const char* ATTRIBUTE_NAME_COLOR = "a_color";
    static constexpr const char* ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
    enum VertexAttrib : GLuint { VERTEX_ATTRIB_POSITION = 0, VERTEX_ATTRIB_COLOR = 1, VERTEX_ATTRIB_TEX_COORD = 2 };

    // built-in uniform names
    static constexpr const char* UNIFORM_NAME_P_MATRIX = "u_PMatrix";
    static constexpr const char* UNIFORM_NAME_SAMPLER0 = "u_texture0";

    // keys of the built-in programs in the program cache
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE = "ShaderPositionTexture";
    static constexpr const char* SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
    static constexpr const char* SHADER_NAME_POSITION_GRAYSCALE = "ShaderUIGrayScale";

    struct Uniform {
        GLint location = -1;
        GLint size = 0;
        GLenum type = 0;
        std::string name;
    };

    // Compiles and links; none (with the compiler's or linker's log in an error line) on failure.
    static GLProgram* createWithByteArrays(const char* vertexSource, const char* fragmentSource);

    GLProgram();
    ~GLProgram() override;

    // Compiles both shaders and binds the attribute slots; false with the log kept.
    bool initWithByteArrays(const char* vertexSource, const char* fragmentSource);
    // Links; false with the log kept. Refreshes the uniform table on success.
    bool link();
    // Reads the uniform locations of the linked program again.
    void updateUniforms();
    // Drops the compiled state (the program object keeps its identity for whoever holds it).
    void reset();

    void use() const;
    GLuint getProgram() const { return program_; }
    bool isLinked() const { return linked_; }
    const std::string& getVertexSource() const { return vertexSource_; }
    const std::string& getFragmentSource() const { return fragmentSource_; }

    // The log of the last failed compile or link, "" after success.
    const std::string& getErrorLog() const { return errorLog_; }

    GLint getUniformLocation(const std::string& name) const;
    GLint getAttribLocation(const std::string& name) const;
    void bindAttribLocation(const std::string& name, GLuint index) const;
    const std::unordered_map<std::string, Uniform>& getUniforms() const { return uniforms_; }

    // Sets the projection matrix and the first sampler, where the program declares them.
    void setUniformsForBuiltins(const Mat4& projection) const;

    // Uniform helpers by location (ignored at location -1).
    void setUniformLocationWith1i(GLint location, GLint value) const;
    void setUniformLocationWith1f(GLint location, GLfloat value) const;
    void setUniformLocationWith2f(GLint location, GLfloat a, GLfloat b) const;
    void setUniformLocationWith3f(GLint location, GLfloat a, GLfloat b, GLfloat c) const;
    void setUniformLocationWith4f(GLint location, GLfloat a, GLfloat b, GLfloat c, GLfloat d) const;
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrices, GLsizei count) const;

private:
    bool compileShader(GLuint& shader, GLenum type, const char* source);

    GLuint program_ = 0;
    GLuint vertexShader_ = 0;
    GLuint fragmentShader_ = 0;
    bool linked_ = false;
    std::string vertexSource_;
    std::string fragmentSource_;
    std::string errorLog_;
    std::unordered_map<std::string, Uniform> uniforms_;
    GLint projectionLocation_ = -1;
    GLint sampler0Location_ = -1;
};

}  // namespace engine
