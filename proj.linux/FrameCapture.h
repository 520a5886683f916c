// Saves a drawn frame as PNG: read in the director's after-draw event, before the swap (the
// back buffer is undefined after it). Engine thread only.
#pragma once

#include <string>

namespace engine {
class EventListener;
}

namespace host {

class FrameCapture {
public:
    FrameCapture() = default;
    FrameCapture(const FrameCapture&) = delete;
    FrameCapture& operator=(const FrameCapture&) = delete;
    ~FrameCapture();

    // The next frame drawn is saved to the file.
    void armForNextFrame(const std::string& path);
    // Draws the running scene now, without a step, and saves it; false when it could not be saved.
    bool captureNow(const std::string& path);
    bool saved() const { return saved_; }

private:
    void capture();
    void disarm();

    std::string path_;
    engine::EventListener* listener_ = nullptr;
    bool saved_ = false;
};

}  // namespace host
