#include "ScreenTour.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"

namespace screen_tour {

namespace {

using nlohmann::json;

// The steps between two looks at the state while waiting for a screen.
constexpr int kStepsPerLook = 30;
// A picture is one flat colour unless this share of its pixels differs from the first one.
constexpr double kMinDetailShare = 0.01;
// Colours this close count as one (the rasteriser's dithering).
constexpr int kSameColour = 8;

}  // namespace

bool onScreen(const json& state, const std::string& layer) { return state.value("screen", "") == layer; }

bool hasDialog(const json& state, const std::string& dialog) {
    for (const json& entry : state.value("dialogs", json::array())) {
        if (entry.value("class", "") == dialog) return true;
    }
    return false;
}

bool topDialogIs(const json& state, const std::string& dialog) {
    const json dialogs = state.value("dialogs", json::array());
    return !dialogs.empty() && dialogs[0].value("class", "") == dialog;
}

ScreenTour::ScreenTour(Options options) : options_(std::move(options)) {}

bool ScreenTour::hasDetail(const std::string& pngFile, std::string& problem) {
    engine::RefPtr<engine::Image> image(new engine::Image());
    image->release();
    if (!image->initWithImageFile(pngFile) || image->getWidth() <= 0 || image->getHeight() <= 0) {
        problem = "the picture cannot be read";
        return false;
    }
    const int channels = engine::bytesPerPixel(image->getPixelFormat());
    if (channels < 3) {
        problem = "the picture is not in colour";
        return false;
    }
    const unsigned char* data = image->getData();
    const long pixels = static_cast<long>(image->getWidth()) * image->getHeight();
    long different = 0;
    for (long i = 0; i < pixels; ++i) {
        const unsigned char* p = data + i * channels;
        for (int c = 0; c < 3; ++c) {
            if (std::abs(static_cast<int>(p[c]) - static_cast<int>(data[c])) > kSameColour) {
                ++different;
                break;
            }
        }
    }
    if (static_cast<double>(different) < kMinDetailShare * static_cast<double>(pixels)) {
        problem = "the picture is one flat colour";
        return false;
    }
    return true;
}

void ScreenTour::note(const std::string& problem) {
    std::fprintf(stderr, "screen_tour %s: %s\n", options_.frame.c_str(), problem.c_str());
    if (failure_.empty()) failure_ = problem;
}

bool ScreenTour::command(const std::string& line) {
    if (!host_) return false;
    const auto answer = host_->send(line);
    if (!answer) {
        note("'" + line + "': " + host_->lastError());
        host_.reset();  // a program that stopped answering is stopped
        return false;
    }
    if (!answer->value("ok", false)) {
        note("'" + line + "' refused: " + answer->value("error", std::string("?")));
        return false;
    }
    return true;
}

std::optional<json> ScreenTour::state() {
    if (!host_) return std::nullopt;
    auto answer = host_->send("state");
    if (!answer || !answer->value("ok", false)) {
        note("state: " + (answer ? answer->dump() : host_->lastError()));
        return std::nullopt;
    }
    return answer;
}

std::optional<json> ScreenTour::stepUntil(const std::function<bool(const json&)>& pass, int frames) {
    std::optional<json> now = state();
    for (int done = 0; now && !pass(*now) && done < frames; done += kStepsPerLook) {
        if (!command("step " + std::to_string(kStepsPerLook))) return std::nullopt;
        now = state();
    }
    return now;
}

bool ScreenTour::picture(const std::string& screen, const std::function<bool(const json&)>& expect, int frames) {
    Picture picture;
    picture.screen = screen;
    picture.file = screen + "-" + options_.frame + ".png";
    const std::optional<json> now = stepUntil(expect, frames);
    if (!now || !expect(*now)) {
        picture.problem = now ? "not reached: the state shows " + now->value("screen", std::string()) + " " +
                                    now->value("dialogs", json::array()).dump()
                              : "not reached: " + failure_;
    } else {
        picture.reached = true;
        const std::string path = options_.outFolder + "/" + picture.file;
        if (!command("screenshot " + path)) {
            picture.problem = "no screenshot";
        } else {
            hasDetail(path, picture.problem);
        }
    }
    if (!picture.problem.empty()) {
        std::fprintf(stderr, "screen_tour %s: %s: %s\n", options_.frame.c_str(), screen.c_str(), picture.problem.c_str());
    }
    const bool good = picture.problem.empty();
    pictures_.push_back(std::move(picture));
    return good;
}

bool ScreenTour::pictureScreen(const std::string& screen, const std::string& layer, int frames) {
    return picture(screen, [layer](const json& s) { return onScreen(s, layer) && s["dialogs"].empty(); }, frames);
}

bool ScreenTour::pictureDialog(const std::string& screen, const std::string& dialog, int frames) {
    return picture(screen, [dialog](const json& s) { return topDialogIs(s, dialog); }, frames);
}

bool ScreenTour::run() {
    host_process::HostProcess::Options options;
    options.program = options_.host;
    options.args = {"--control", "--headless", "--mute", "--frame", options_.frame, "--data",
                    options_.workFolder + "/data"};
    options.logFile = options_.workFolder + "/fortara.log";
    host_ = std::make_unique<host_process::HostProcess>(options);
    if (!host_->started()) {
        note("cannot start " + options_.host);
        return false;
    }
    route();
    if (host_) {
        command("quit");
        if (host_->wait(std::chrono::seconds(30)) != 0) note("the program did not quit cleanly");
    }
    return failure_.empty();
}

void ScreenTour::route() {}

}  // namespace screen_tour
