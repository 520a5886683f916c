// The Gaussian kernel of the generated blur programs, the shader texts built from it and the
// program keys (compiling them is a drawing test).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "qv/stagekit/QVShaderUtils.h"

namespace qv {
namespace {

TEST(BlurKernelTest, WeightsAndLinearOffsets) {
    // Radius 2 and sigma 1 give exp(-i*i/2) = 1, 0.606531 and 0.135335. The centre counts once and
    // the others twice, so the sum is 2.483732, and dividing by it gives the three weights below.
    const BlurKernel plain = createBlurKernel(2, false, 1.f);
    EXPECT_EQ(plain.offsets, (std::vector<float>{1.f, 2.f}));
    ASSERT_EQ(plain.weights.size(), 3u);
    EXPECT_NEAR(plain.weights[0], 0.402620f, 1e-6f);
    EXPECT_NEAR(plain.weights[1], 0.244201f, 1e-6f);
    EXPECT_NEAR(plain.weights[2], 0.054489f, 1e-6f);

    // Taps 1 and 2 merge into one sample placed between them. Its weight is 0.244201 + 0.054489 =
    // 0.298690, and its offset is the weighted mean (1 * 0.244201 + 2 * 0.054489) / 0.298690 =
    // 1.182426.
    const BlurKernel linear = createBlurKernel(2, true, 1.f);
    ASSERT_EQ(linear.offsets.size(), 1u);
    EXPECT_NEAR(linear.offsets[0], 1.182426f, 1e-6f);
    ASSERT_EQ(linear.weights.size(), 2u);
    EXPECT_NEAR(linear.weights[0], 0.402620f, 1e-6f);
    EXPECT_NEAR(linear.weights[1], 0.298690f, 1e-6f);

    // An odd radius cannot pair its taps: plain offsets despite the flag.
    const BlurKernel odd = createBlurKernel(3, true, 2.f);
    EXPECT_EQ(odd.offsets, (std::vector<float>{1.f, 2.f, 3.f}));
    EXPECT_EQ(odd.weights.size(), 4u);

    for (const BlurKernel& k : {plain, linear, odd, createBlurKernel(6, true, 3.f)}) {
        // weights[0] is the centre, sampled once; the others are sampled on both sides. For the
        // plain kernel that is 0.402620 + 2 * 0.298690 = 1, so a blur keeps the brightness.
        float sum = k.weights[0];
        for (std::size_t i = 1; i < k.weights.size(); ++i) {
            sum += 2.f * k.weights[i];
        }
        EXPECT_NEAR(sum, 1.f, 1e-5f);
    }
}

TEST(BlurShaderTest, VertexTextPlacesTheOffsetsAlongThePass) {
    // Dividing by the size turns an offset in texels into texture coordinates. The size is written
    // as 480.0 because GLSL ES does not convert integers to floats, and a positive offset has a
    // blank where the minus sign would be.
    const std::string horizontal = createBlurVertexShader(false, 480, 1, false, 1.f);
    EXPECT_NE(horizontal.find("    v_blurTexCoords[0] = v_texCoord + vec2(-1.0000000000 / 480.0, 0.0);\n"),
              std::string::npos)
        << horizontal;
    EXPECT_NE(horizontal.find("    v_blurTexCoords[1] = v_texCoord + vec2( 1.0000000000 / 480.0, 0.0);\n"),
              std::string::npos);
    EXPECT_NE(horizontal.find("v_blurTexCoords[2];"), std::string::npos) << "2m coordinates declared";
    EXPECT_NE(horizontal.find("gl_Position = u_PMatrix * a_position;"), std::string::npos);

    // Radius 2 without pairing gives four coordinates running from -2 to 2 without the centre, so
    // index 0 is -2 and index 3 is 2.
    const std::string vertical = createBlurVertexShader(true, 320, 2, false, 1.f);
    EXPECT_NE(vertical.find("    v_blurTexCoords[0] = v_texCoord + vec2(0.0, -2.0000000000 / 320.0);\n"),
              std::string::npos)
        << vertical;
    EXPECT_NE(vertical.find("    v_blurTexCoords[3] = v_texCoord + vec2(0.0,  2.0000000000 / 320.0);\n"),
              std::string::npos);
}

// (coordinate index or -1 for the centre, weight) of every sample line, in text order.
std::vector<std::pair<int, float>> samples(const std::string& fragment) {
    std::vector<std::pair<int, float>> out;
    // Group 2 takes part only in the indexed form; when it is unmatched the line samples the
    // centre and becomes -1.
    const std::regex line(R"(texture2D\(u_texture0, (v_blurTexCoords\[(\d+)\]|v_texCoord)\) \* ([0-9.]+);)");
    for (auto it = std::sregex_iterator(fragment.begin(), fragment.end(), line); it != std::sregex_iterator();
         ++it) {
        const int index = (*it)[2].matched ? std::stoi((*it)[2].str()) : -1;
        out.emplace_back(index, std::stof((*it)[3].str()));
    }
    return out;
}

// offset of every coordinate line of a horizontal vertex text, by index
std::vector<float> offsets(const std::string& vertex) {
    std::vector<float> out;
    // The optional blanks take in the padding of positive offsets. A vertical text does not match,
    // since its first component is a plain 0.0 with no division.
    const std::regex line(R"(v_blurTexCoords\[(\d+)\] = v_texCoord \+ vec2\(\s*(-?[0-9.]+) / )");
    for (auto it = std::sregex_iterator(vertex.begin(), vertex.end(), line); it != std::sregex_iterator();
         ++it) {
        // Indices must run 0, 1, 2 and so on without a gap, so that a position in the result is
        // also the coordinate's index.
        EXPECT_EQ(std::stoul((*it)[1].str()), out.size());
        out.push_back(std::stof((*it)[2].str()));
    }
    return out;
}

TEST(BlurShaderTest, FragmentWeightsBelongToTheVertexTaps) {
    const BlurKernel k = createBlurKernel(4, true, 2.f);  // two offsets, three weights
    const std::string fragment = createBlurFragmentShader(4, true, 2.f);
    // The two positions agree only if the first mention of gl_FragColor is the line that clears
    // it, so the samples add up from zero. The next check rules out that both searches simply
    // found nothing.
    EXPECT_EQ(fragment.find("gl_FragColor = vec4(0.0);"), fragment.find("gl_FragColor"));
    EXPECT_NE(fragment.find("gl_FragColor = gl_FragColor * v_fragmentColor;\n}"), std::string::npos);

    const auto taps = samples(fragment);
    // From the far negative tap through the centre to the far positive one. Weight indices are one
    // above offset indices because weights[0] is the centre: coordinate 0 lies at -offsets[1] and
    // carries weights[2].
    const std::vector<int> order{0, 1, -1, 2, 3};
    const std::vector<float> weights{k.weights[2], k.weights[1], k.weights[0], k.weights[1], k.weights[2]};
    ASSERT_EQ(taps.size(), order.size()) << fragment;
    for (std::size_t i = 0; i < taps.size(); ++i) {
        EXPECT_EQ(taps[i].first, order[i]);
        EXPECT_NEAR(taps[i].second, weights[i], 1e-7f);
    }

    // Coordinate i of the vertex pass is the tap whose weight the fragment pass gives it.
    const std::vector<float> placed = offsets(createBlurVertexShader(false, 1, 4, true, 2.f));
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_NEAR(placed[0], -k.offsets[1], 1e-7f);
    EXPECT_NEAR(placed[1], -k.offsets[0], 1e-7f);
    EXPECT_NEAR(placed[2], k.offsets[0], 1e-7f);
    EXPECT_NEAR(placed[3], k.offsets[1], 1e-7f);
}

TEST(BlurShaderTest, RadiusZeroSamplesOnlyTheCentre) {
    // A lone centre weight is normalised to 1, so the pass leaves the image as it was.
    const auto taps = samples(createBlurFragmentShader(0, false, 1.f));
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0].first, -1);
    EXPECT_FLOAT_EQ(taps[0].second, 1.f);
    // GLSL ES has no arrays of size zero, so the declaration has to go as well as the uses.
    EXPECT_EQ(createBlurVertexShader(false, 64, 0, false, 1.f).find("v_blurTexCoords"), std::string::npos)
        << "no array of no entries";
}

TEST(BlurShaderTest, ProgramKeysRecordEveryParameter) {
    // The key joins direction, size, radius, the flag as 0 or 1, and sigma with six decimals.
    // Programs that differ in one of these must not share a key, or one would be used in place of
    // the other.
    EXPECT_EQ(blurProgramKey(false, 480, 4, true, 2.5f), "qv_horizontal_blur_480_4_1_2.500000");
    EXPECT_EQ(blurProgramKey(true, 320, 3, true, 1.f), "qv_vertical_blur_320_3_1_1.000000")
        << "the flag is recorded even where an odd radius ignores it";
    EXPECT_EQ(blurProgramKey(true, 320, 3, false, 1.f), "qv_vertical_blur_320_3_0_1.000000");
}

}  // namespace
}  // namespace qv
