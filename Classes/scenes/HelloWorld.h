// A placeholder scene no screen opens: a quit button, a greeting and a picture. Engine thread only.
#pragma once

#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"

class HelloWorld : public engine::Layer {
public:
    static constexpr const char* kCloseNormalPicture = "CloseNormal.png";
    static constexpr const char* kCloseSelectedPicture = "CloseSelected.png";
    static constexpr const char* kPicture = "HelloWorld.png";
    static constexpr const char* kGreeting = "Hello World";
    static constexpr const char* kGreetingFont = "Arial";
    static constexpr float kGreetingFontSize = 24.f;
    // Above the picture.
    static constexpr int kForegroundZOrder = 1;

    static HelloWorld* create();
    // A new scene holding a new HelloWorld layer.
    static engine::Scene* createScene();

    bool init() override;

    // The quit button: the engine ends the application.
    void menuCloseCallback(engine::Ref* sender);

protected:
    HelloWorld() = default;
};
