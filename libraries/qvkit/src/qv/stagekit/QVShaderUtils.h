// The toolkit's generated and shared shader programs: the colour-matrix program nodes draw
// with through their own program state, and two-pass Gaussian blur programs (horizontal and
// vertical, optionally with linear sampling). All are kept in the ShaderManager.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {
class GLProgram;
class GLProgramState;
}  // namespace engine

namespace qv {

// Key of the colour-matrix program in the shader cache.
constexpr const char* kHsvProgramKey = "qv_hsv_program";
// Name of its mat4 uniform, the colour matrix.
constexpr const char* kHsvMatrixUniform = "u_hsv";

// A new state of its own on the colour-matrix program (registered on first use), so each node
// binds the matrix uniform to its own matrix. None without a GL context.
engine::GLProgramState* createHsvProgramState();

// The taps of a symmetric Gaussian blur of `radius` one-sided taps: the offsets of one side
// (1 .. radius, or the weighted offsets between pairs of taps with linear sampling, which
// applies only to an even radius) and the fragment weights (centre first, then one per offset,
// normalised so the whole kernel sums to 1).
struct BlurKernel {
    std::vector<float> offsets;
    std::vector<float> weights;
};
BlurKernel createBlurKernel(std::size_t radius, bool linearSampling, float sigma);

// GLSL of one blur pass. `size` is the texture's size in pixels along the blur direction
// (width for the horizontal pass, height for the vertical one).
std::string createBlurVertexShader(bool vertical, std::size_t size, std::size_t radius, bool linearSampling,
                                   float sigma);
std::string createBlurFragmentShader(std::size_t radius, bool linearSampling, float sigma);

// The pass's program from the shader cache, registered on first use under
// "qv_horizontal_blur_<size>_<radius>_<0|1>_<sigma>" (or "qv_vertical_blur_..."); none when it
// cannot be built.
engine::GLProgram* createHorizontalBlurProgram(std::size_t size, std::size_t radius, bool linearSampling,
                                               float sigma);
engine::GLProgram* createVerticalBlurProgram(std::size_t size, std::size_t radius, bool linearSampling,
                                             float sigma);
// The cache key of a blur pass.
std::string blurProgramKey(bool vertical, std::size_t size, std::size_t radius, bool linearSampling,
                           float sigma);

}  // namespace qv
