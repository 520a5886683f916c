#include "scenes/TestLayer.h"

namespace fortara {

engine::Scene* TestLayer::scene() { return engine::Scene::create(); }

}  // namespace fortara
