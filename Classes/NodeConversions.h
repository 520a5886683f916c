// Rotation, scale and screen-unit conversions between a node's space and its ancestors' or the
// screen's. Frame width is the rendering surface's width in pixels, window width the design
// width in points.
#pragma once

namespace engine {
class Node;
}  // namespace engine

namespace fortara {

// r plus the rotations of the node and of every ancestor.
float convertToWorldRotation(const engine::Node* node, float r);
// r plus the rotations of the node and of its ancestors below `ancestor` (the node itself gives
// r). An `ancestor` that is not one writes an assertion line and counts up to the root.
float convertToAncestorRotation(const engine::Node* node, const engine::Node* ancestor, float r);
// r minus the rotations of the node and of every ancestor.
float convertToNodeRotation(const engine::Node* node, float r);

// s times the scales of the node and of every ancestor.
float convertToWorldScale(const engine::Node* node, float s);
// s times the scales of the node and of its ancestors below `ancestor` (as for rotations).
float convertToAncestorScale(const engine::Node* node, const engine::Node* ancestor, float s);
// s divided by the scales of the node and of every ancestor.
float convertToNodeScale(const engine::Node* node, float s);

// v times frame width / window width.
float convertPointToPixel(float v);
float convertPointToDp(float v);
// v divided by frame width / window width.
float convertPixelToPoint(float v);
float convertDpToPoint(float v);
// Pixels and density-independent pixels are the same unit here: v unchanged.
float convertDpToPixel(float v);
float convertPixelToDp(float v);

}  // namespace fortara
