/*
 * Generates GLSL text for the two blur passes and registers it, like the fixed colour-matrix
 * shaders, in the ShaderManager under a key. Both blur stages start from createBlurKernel: the
 * vertex stage turns its offsets into texture coordinates, the fragment stage weights the samples
 * read there. They match by index alone, so both must be given the same radius, linear flag and
 * sigma, as blurProgram does.
 */
#include "qv/stagekit/QVShaderUtils.h"

#include <cmath>
#include <cstdio>

#include "engine/render/GLProgramState.h"
#include "qv/stagekit/ShaderManager.h"

namespace qv {

namespace {

// Only u_PMatrix is applied here, so vertices must arrive with the node's own transform already in
// them.
const char* kHsvVertexShader = R"(attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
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

// Alpha is taken out before the matrix and put back after it, so no setting changes how
// transparent a texel is; node colour and opacity apply after the matrix.
const char* kHsvFragmentShader = R"(#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture0;
uniform mat4 u_hsv;
void main() {
    vec4 texel = texture2D(u_texture0, v_texCoord);
    float alpha = texel.a;
    texel.a = 1.0;
    vec4 result = u_hsv * texel;
    result.a = alpha;
    gl_FragColor = result * v_fragmentColor;
}
)";

// 1 / sqrt(2 pi), the Gaussian's normalising factor.
constexpr float kInverseSqrtTwoPi = 0.3989423f;

std::string format(const char* fmt, double value, std::size_t size) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, fmt, value, size);
    return buffer;
}

// Fixed notation leaves a decimal point in the literal, which GLSL ES needs because it does not
// turn integers into floats.
std::string formatWeight(float weight) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10f", static_cast<double>(weight));
    return buffer;
}

// A varying array of no entries is not GLSL; radius 0 then samples the centre alone.
std::string blurCoordinatesDeclaration(const char* precision, std::size_t count) {
    if (count == 0) {
        return "";
    }
    return std::string("varying ") + precision + "vec2 v_blurTexCoords[" + std::to_string(count) + "];\n";
}

// Shared by both stages, since a varying must have the same type and array size in each for the
// program to link.
std::string varyingDeclarations(std::size_t coordinates) {
    return "#ifdef GL_ES\n"
           "varying lowp vec4 v_fragmentColor;\n"
           "varying mediump vec2 v_texCoord;\n" +
           blurCoordinatesDeclaration("mediump ", coordinates) +
           "#else\n"
           "varying vec4 v_fragmentColor;\n"
           "varying vec2 v_texCoord;\n" +
           blurCoordinatesDeclaration("", coordinates) + "#endif\n";
}

// A new parameter that changes the generated source must also go into blurProgramKey, or different
// blurs would share one program.
engine::GLProgram* blurProgram(bool vertical, std::size_t size, std::size_t radius, bool linearSampling,
                               float sigma) {
    const std::string key = blurProgramKey(vertical, size, radius, linearSampling, sigma);
    ShaderManager& manager = ShaderManager::getInstance();
    if (!manager.isAdded(key)) {
        manager.addShader(key, createBlurVertexShader(vertical, size, radius, linearSampling, sigma),
                          createBlurFragmentShader(radius, linearSampling, sigma));
    }
    return manager.getProgram(key);
}

}  // namespace

// The fragment shader sets alpha to 1 before multiplying, so the fourth column of the matrix acts
// as a constant added to the colour.
engine::GLProgramState* createHsvProgramState() {
    ShaderManager& manager = ShaderManager::getInstance();
    if (!manager.isAdded(kHsvProgramKey)) {
        manager.addShader(kHsvProgramKey, kHsvVertexShader, kHsvFragmentShader);
    }
    return manager.createProgramState(kHsvProgramKey);
}

// sigma must be above zero, as it divides. With radius 2 and sigma 1 the raw weights 0.3989,
// 0.2420 and 0.0540 become 0.4026, 0.2442 and 0.0545 once divided by the sum, in which each side
// tap counts twice.
BlurKernel createBlurKernel(std::size_t radius, bool linearSampling, float sigma) {
    std::vector<float> w(radius + 1);
    for (std::size_t i = 0; i <= radius; ++i) {
        const float x = static_cast<float>(i) / sigma;
        w[i] = (kInverseSqrtTwoPi / sigma) * std::exp(-0.5f * x * x);
    }
    float sum = w[0];
    for (std::size_t i = 1; i <= radius; ++i) {
        sum += 2.f * w[i];
    }
    for (float& weight : w) {
        weight /= sum;
    }

    BlurKernel kernel;
    if (linearSampling && radius % 2 == 0) {
        // One bilinear read at the weighted point between two taps gives both taps.
        kernel.weights.push_back(w[0]);
        for (std::size_t k = 0; k < radius / 2; ++k) {
            // For radius 2 and sigma 1, taps 1 and 2 merge into one read at about 1.182 with
            // weight 0.2987. This holds only if the texture is filtered linearly.
            const float a = w[2 * k + 1];
            const float b = w[2 * k + 2];
            kernel.offsets.push_back((a * static_cast<float>(2 * k + 1) + b * static_cast<float>(2 * k + 2)) /
                                     (a + b));
            kernel.weights.push_back(a + b);
        }
    } else {
        for (std::size_t i = 1; i <= radius; ++i) {
            kernel.offsets.push_back(static_cast<float>(i));
        }
        kernel.weights = w;
    }
    return kernel;
}

// Needs two vec2 varyings per offset. GL limits how many a program may have, so a large radius can
// fail to link; linear sampling halves the number for an even radius.
std::string createBlurVertexShader(bool vertical, std::size_t size, std::size_t radius, bool linearSampling,
                                   float sigma) {
    const std::vector<float> offsets = createBlurKernel(radius, linearSampling, sigma).offsets;
    const std::size_t m = offsets.size();
    std::string lines;
    auto addLine = [&](std::size_t index, float offset) {
        // Turns texels into texture coordinates: offset -2 at size 512 is written "-2.0000000000 /
        // 512.0". size must not be zero.
        const std::string along = format("%13.10f / %zu.0", static_cast<double>(offset), size);
        const std::string& x = vertical ? std::string("0.0") : along;
        const std::string& y = vertical ? along : std::string("0.0");
        char line[160];
        std::snprintf(line, sizeof line, "    v_blurTexCoords[%zu] = v_texCoord + vec2(%s, %s);\n", index,
                      x.c_str(), y.c_str());
        lines += line;
    };
    // Farthest tap first on the negative side, then outwards on the positive side.
    for (std::size_t i = 0; i < m; ++i) {
        // Offsets 1 and 2 thus fill indices 0 to 3 with -2, -1, 1 and 2.
        addLine(i, -offsets[m - 1 - i]);
    }
    for (std::size_t i = 0; i < m; ++i) {
        addLine(m + i, offsets[i]);
    }
    return "#ifdef GL_ES\n"
           "precision mediump float;\n"
           "#endif\n"
           "attribute vec4 a_position;\n"
           "attribute vec2 a_texCoord;\n"
           "attribute vec4 a_color;\n"
           "uniform mat4 u_PMatrix;\n" +
           varyingDeclarations(2 * m) +
           "void main() {\n"
           "    gl_Position = u_PMatrix * a_position;\n"
           "    v_fragmentColor = a_color;\n"
           "    v_texCoord = a_texCoord;\n" +
           lines + "}\n";
}

std::string createBlurFragmentShader(std::size_t radius, bool linearSampling, float sigma) {
    const std::vector<float> w = createBlurKernel(radius, linearSampling, sigma).weights;
    const std::size_t count = w.size();
    std::string body = "    gl_FragColor = vec4(0.0);\n";
    auto addSample = [&](const std::string& coordinate, float weight) {
        body +=
            "    gl_FragColor += texture2D(u_texture0, " + coordinate + ") * " + formatWeight(weight) + ";\n";
    };
    auto coordinate = [](std::size_t index) { return "v_blurTexCoords[" + std::to_string(index) + "]"; };
    // Coordinate i here is coordinate i of the vertex pass: the same tap.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        // With three weights, coordinates 0 and 1 take w[2] and w[1].
        addSample(coordinate(i), w[count - 1 - i]);
    }
    addSample("v_texCoord", w[0]);
    for (std::size_t i = 1; i < count; ++i) {
        // On the positive side, coordinates 2 and 3 take w[1] and w[2].
        addSample(coordinate(count - 2 + i), w[i]);
    }
    // The weights include the centre and the offsets do not, so 2 * count - 2 here equals 2 * m in
    // the vertex stage.
    return "#ifdef GL_ES\n"
           "precision mediump float;\n"
           "#endif\n" +
           varyingDeclarations(2 * count - 2) +
           "uniform sampler2D u_texture0;\n"
           "void main() {\n" +
           body +
           "    gl_FragColor = gl_FragColor * v_fragmentColor;\n"
           "}\n";
}

// A vertical pass of size 512, radius 4, linear sampling and sigma 2 gives
// "qv_vertical_blur_512_4_1_2.000000". Sigmas that agree to six decimals share a key.
std::string blurProgramKey(bool vertical, std::size_t size, std::size_t radius, bool linearSampling,
                           float sigma) {
    char key[128];
    std::snprintf(key, sizeof key,
                  vertical ? "qv_vertical_blur_%zu_%zu_%d_%.6f" : "qv_horizontal_blur_%zu_%zu_%d_%.6f", size,
                  radius, linearSampling ? 1 : 0, static_cast<double>(sigma));
    return key;
}

// A Gaussian splits into one pass per axis, the second drawn over the first one's result: at
// radius 4 without linear sampling that is 9 + 9 reads instead of 81.
engine::GLProgram* createHorizontalBlurProgram(std::size_t size, std::size_t radius, bool linearSampling,
                                               float sigma) {
    return blurProgram(false, size, radius, linearSampling, sigma);
}

// For an even blur, radius and sigma must match the horizontal pass; size follows this axis and
// may differ.
engine::GLProgram* createVerticalBlurProgram(std::size_t size, std::size_t radius, bool linearSampling,
                                             float sigma) {
    return blurProgram(true, size, radius, linearSampling, sigma);
}

}  // namespace qv
