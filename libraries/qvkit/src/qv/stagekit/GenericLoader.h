// A loader that builds nodes of the game's own classes with a stored factory, over any of the
// toolkit's or engine's loaders for the node kind T is.
#pragma once

#include <functional>
#include <new>
#include <tuple>
#include <utility>

namespace engine {
class LayoutReader;
class Node;
}  // namespace engine

namespace qv {

template <class T, class L>
class GenericLoader : public L {
public:
    using Factory = std::function<T*()>;

    // None when the loader cannot be made.
    static GenericLoader* create(Factory factory) {
        auto* loader = new (std::nothrow) GenericLoader();
        if (!loader) {
            return nullptr;
        }
        loader->autorelease();
        loader->factory_ = std::move(factory);
        return loader;
    }

    // A loader whose nodes are T::create(args...), with the arguments taken now.
    template <class... Args>
    static GenericLoader* loader(Args... args) {
        return create([args...]() { return T::create(args...); });
    }

    ~GenericLoader() override { factory_ = nullptr; }

protected:
    GenericLoader() = default;
    engine::Node* createNode(engine::Node*, engine::LayoutReader*) override { return factory_(); }

private:
    Factory factory_;
};

}  // namespace qv
