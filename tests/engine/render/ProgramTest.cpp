// Shader programs: compile errors refused with their log, uniforms and attributes, program
// states with values and callbacks, the cache's built-ins, and the renderer-recreated event.
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/director/EventDispatcher.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"
#include "fixtures/engine/DrawingFixture.h"
#include "fixtures/engine/TintProgram.h"

namespace engine::testing {
namespace {

// Builds shader programs, puts them on sprites through program states or fetches them from the
// cache, and checks locations, logs and drawn pixels. Compiling needs the GL context that the base
// fixture provides. The log sinks refer to locals of the test that set them, so TearDown removes
// the sink before the base class shuts down, also when an ASSERT ended the test early. The cache
// is shared by name, so a test that removes a built-in program has it built again before it ends.
class ProgramTest : public DrawingTest {
public:
    void TearDown() override {
        setLogSink(nullptr);
        DrawingTest::TearDown();
    }
};

TEST_F(ProgramTest, CompileErrorsAreRefusedWithTheCompilerLog) {
    std::string logged;
    setLogSink([&](bool isError, const std::string& line) {
        if (isError) {
            logged += line;
        }
    });
    EXPECT_EQ(GLProgram::createWithByteArrays(kTintVertexShader, "void main() { gl_FragColor = nonsense; }"), nullptr);
    EXPECT_NE(logged.find("fragment shader"), std::string::npos) << logged;
    // The undeclared name appears in the compiler's own message, so finding it proves that the
    // driver's log was passed on and not just a general error.
    EXPECT_NE(logged.find("nonsense"), std::string::npos) << logged;

    RefPtr<GLProgram> program(new GLProgram());
    program->release();
    // The statement lacks its semicolon, so this time the vertex shader fails. Here the program
    // object survives the failure and can be asked for its error log.
    EXPECT_FALSE(program->initWithByteArrays("void main() { gl_Position = vec4(1.0) }", kTintFragmentShader));
    EXPECT_NE(program->getErrorLog().find("vertex shader"), std::string::npos);
    EXPECT_FALSE(program->isLinked());
    // A program whose shaders did not compile must also refuse a later link.
    EXPECT_FALSE(program->link());
}

TEST_F(ProgramTest, LinkedProgramsExposeUniformsAndTheEngineAttributeSlots) {
    GLProgram* program = GLProgram::createWithByteArrays(kTintVertexShader, kTintFragmentShader);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->isLinked());
    EXPECT_GE(program->getUniformLocation("u_tint"), 0);
    EXPECT_GE(program->getUniformLocation(GLProgram::UNIFORM_NAME_P_MATRIX), 0);
    // GL gives -1 for a name the program does not use, and setting a uniform at -1 has no effect.
    EXPECT_EQ(program->getUniformLocation("u_absent"), -1);
    // GL picks attribute numbers itself unless they are bound before linking. Fixed slots let the
    // same vertex layout serve different programs.
    EXPECT_EQ(program->getAttribLocation(GLProgram::ATTRIBUTE_NAME_POSITION),
              static_cast<GLint>(GLProgram::VERTEX_ATTRIB_POSITION));
    EXPECT_EQ(program->getAttribLocation(GLProgram::ATTRIBUTE_NAME_TEX_COORD),
              static_cast<GLint>(GLProgram::VERTEX_ATTRIB_TEX_COORD));
}

TEST_F(ProgramTest, ProgramStateValuesAndCallbacksReachTheDraw) {
    GLProgram* program = GLProgram::createWithByteArrays(kTintVertexShader, kTintFragmentShader);
    ASSERT_NE(program, nullptr);
    Sprite* byValue = Sprite::createWithTexture(solidTexture(10, 10, Color4B(255, 255, 255, 255)));
    byValue->setPosition(30, 40);
    GLProgramState* valueState = GLProgramState::create(program);
    valueState->setUniformVec4("u_tint", 0.f, 0.f, 1.f, 1.f);
    byValue->setGLProgramState(valueState);
    scene_->addChild(byValue);

    Sprite* byCallback = Sprite::createWithTexture(solidTexture(10, 10, Color4B(255, 255, 255, 255)));
    byCallback->setPosition(90, 40);
    // A second state on the same program. The values belong to the state, not to the program;
    // otherwise both sprites would come out in one colour.
    GLProgramState* callbackState = GLProgramState::create(program);
    int calls = 0;
    // glUniform4f acts on the program in use, so the state must have bound its program before it
    // calls this. The callback runs while drawing, once for the single frame here.
    callbackState->setUniformCallback("u_tint", [&calls](GLProgram*, GLint location) {
        ++calls;
        glUniform4f(location, 1.f, 1.f, 0.f, 1.f);
    });
    byCallback->setGLProgramState(callbackState);
    scene_->addChild(byCallback);

    drawFrame();
    EXPECT_TRUE(near(pixel(30, 40), Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(near(pixel(90, 40), Color4B(255, 255, 0, 255)));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(drawCalls(), 2u) << "states with uniforms of their own do not share a batch";
}

TEST_F(ProgramTest, CacheBuildsTheBuiltInsOnceAndKnowsNoOtherKeys) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    for (const char* key : {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, GLProgram::SHADER_NAME_POSITION_TEXTURE,
                            GLProgram::SHADER_NAME_POSITION_COLOR, GLProgram::SHADER_NAME_POSITION_GRAYSCALE}) {
        GLProgram* program = cache->getGLProgram(key);
        ASSERT_NE(program, nullptr) << key;
        EXPECT_TRUE(program->isLinked()) << key;
        // A second request must return the same object, not compile another.
        EXPECT_EQ(cache->getGLProgram(key), program) << key;
        EXPECT_GE(program->getUniformLocation(GLProgram::UNIFORM_NAME_P_MATRIX), 0) << key;
    }
    EXPECT_EQ(cache->getGLProgram("no such program"), nullptr);
    GLProgram* mine = GLProgram::createWithByteArrays(kTintVertexShader, kTintFragmentShader);
    cache->addGLProgram(mine, "mine");
    EXPECT_EQ(cache->getGLProgram("mine"), mine);
    // Adding null under a name takes the entry away, so the cache does not answer with a null
    // program it claims to have.
    cache->addGLProgram(nullptr, "mine");
    EXPECT_FALSE(cache->hasGLProgram("mine"));
}

// A headless run asks for the grey program every step: one error line, not one a call, and
// the program is built as soon as a context is current again.
TEST_F(ProgramTest, ABuiltInRefusedWithoutAContextIsLoggedOnceAndBuiltOnceOneIsCurrent) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    const char* key = GLProgram::SHADER_NAME_POSITION_GRAYSCALE;
    // Removed so that the next request has to build it; a cached program would be returned without
    // needing a context.
    cache->removeGLProgram(key);
    int errors = 0;
    setLogSink([&](bool isError, const std::string& line) {
        if (isError && line.find("cannot build the built-in program") != std::string::npos) {
            ++errors;
        }
    });
    GLContext::setCurrent(false);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cache->getGLProgram(key), nullptr);
    }
    // Restored before the ASSERT below, which could otherwise end the test with the context still
    // marked as absent.
    GLContext::setCurrent(true);
    EXPECT_EQ(errors, 1);
    // The earlier refusals must not be remembered as a result, or this request would still give
    // null.
    GLProgram* built = cache->getGLProgram(key);
    ASSERT_NE(built, nullptr);
    EXPECT_TRUE(built->isLinked());

    // Refused again after a context was current once: logged again, once.
    cache->removeGLProgram(key);
    GLContext::setCurrent(false);
    EXPECT_EQ(cache->getGLProgram(key), nullptr);
    EXPECT_EQ(cache->getGLProgram(key), nullptr);
    GLContext::setCurrent(true);
    // Five refusals give two lines, one for each spell without a context; the successful build in
    // between allows the message again.
    EXPECT_EQ(errors, 2);
    EXPECT_NE(cache->getGLProgram(key), nullptr);
}

TEST_F(ProgramTest, RendererRecreatedEventReachesListenersAfterTheBuiltInsAreRebuiltInPlace) {
    // This pointer is kept across the recreation on purpose: the program must be rebuilt inside
    // the same object, so that states and sprites which refer to it stay valid.
    GLProgram* builtIn = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    int events = 0;
    bool linkedWhenCalled = false;
    director_->getEventDispatcher()->addCustomEventListener(Renderer::EVENT_RENDERER_RECREATED, [&](EventCustom*) {
        ++events;
        // Read during the event, not after it, so the test fails if listeners are told before the
        // programs are ready to use.
        linkedWhenCalled = builtIn->isLinked();
    });
    director_->getRenderer()->handleContextRecreated();
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(linkedWhenCalled);
    EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR), builtIn);

    // Tests may raise the event alone too.
    director_->getEventDispatcher()->dispatchCustomEvent(Renderer::EVENT_RENDERER_RECREATED);
    EXPECT_EQ(events, 2);

    Sprite* sprite = Sprite::createWithTexture(solidTexture(10, 10, Color4B(255, 0, 0, 255)));
    sprite->setPosition(60, 40);
    scene_->addChild(sprite);
    // Drawing afterwards shows that the rebuilt program works and is not merely marked as linked.
    drawFrame();
    EXPECT_TRUE(near(pixel(60, 40), Color4B(255, 0, 0, 255)));
}

}  // namespace
}  // namespace engine::testing
