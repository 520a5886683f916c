// Node utilities: a children-first walk over a subtree, pausing and resuming a subtree, the
// bounding box of a subtree, a visibility test that looks at the ancestors, an owner that
// removes an event listener when it goes, and the download of a remote image into a cached
// texture. Engine thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/base/Geometry.h"

namespace engine {
class EventListener;
class Node;
class Texture2D;
}  // namespace engine

namespace qv {

// listener ownership

using ListenerDeleter = std::function<void(engine::EventListener*)>;
// Move-only; an empty owner calls no deleter.
using UniqueListener = std::unique_ptr<engine::EventListener, ListenerDeleter>;

// Owns the listener (registered with the director's event dispatcher, or about to be): the
// owner holds a reference, and destroying or resetting it removes the listener from the
// dispatcher. None gives an empty owner.
UniqueListener make_unique_listener(engine::EventListener* listener);

// walking and pausing

// Calls the function with every node of the subtree, children (in list order) before their
// parent. An empty function throws std::bad_function_call at its first call. The function must
// not add or remove children of the nodes being walked.
void doRecursively(engine::Node* node, const std::function<void(engine::Node*)>& function);
// Calls the node's member function on every node of the subtree, in the same order.
void doRecursively(engine::Node* node, void (engine::Node::*member)());

// Pauses the node and every descendant (timers, actions, listeners).
void pauseAll(engine::Node* node);
// Resumes the node and every descendant.
void resumeAll(engine::Node* node);

// measuring and visibility

// The rectangle, in the node's own coordinates, around its content box and those of its
// descendants down to `depth` levels below it (0: the node alone). Its origin is negative
// where descendants reach left of or below the node.
engine::Rect getCascadeContentSize(const engine::Node* node, unsigned int depth);

// True when the node exists, is running and neither it nor any ancestor is hidden.
bool isActuallyVisible(const engine::Node* node);

// images

using TextureCallback = std::function<void(engine::Texture2D* texture)>;

// Delivers the texture of the image at the URL (text up to its first NUL): at once, before
// returning, when the director's texture cache holds one under the URL; otherwise after an
// HTTP GET, on the engine thread, cached under the URL. The body must be a PNG or JPEG image
// within the HTTP client's size limit; any failure delivers none. An empty callback throws
// std::bad_function_call when the texture is cached and is never called otherwise.
void downloadImage(const std::string& url, const TextureCallback& callback);

}  // namespace qv
