/*
 * Turns text lines from one file descriptor into actions on the running game and writes a JSON
 * reply for each to another. run() alternates between polling the window and reading a line;
 * handle() splits the line, picks the command and returns its reply, errors included, so a bad
 * line does not end the session. Game time advances through stepOne(), which step, drag and the
 * match run use, while taps, keys and text reach the game between frames. The draw function set in
 * the constructor and stepOne() share drawThisFrame_, which decides whether a stepped frame is
 * drawn.
 */
#include "ControlMode.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <optional>

#include "MatchRun.h"
#include "SceneProbe.h"
#include "TestCommands.h"
#include "engine/director/Director.h"
#include "engine/director/Event.h"
#include "engine/director/GLView.h"
#include "engine/platform/Application.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/ui/EditBox.h"

namespace host {

namespace {

// Each step is 1/60 s of game time, however long it takes.
constexpr float kFrameSeconds = 1.0f / 60.0f;
// How long a windowed session waits for input before it serves the window again.
constexpr int kWindowPollMs = 16;
// Taps and drags stay within a sane distance of any screen, in design points.
constexpr float kMaxCoordinate = 100000.f;
// The K of `tap NAME K`: far more than any screen shows of one name.
constexpr long kMaxIndex = 10000;

nlohmann::json failure(const std::string& error) { return {{"ok", false}, {"error", error}}; }

nlohmann::json success() { return {{"ok", true}}; }

// Words split at blanks; "a quoted text" is one word (without its quotes). Nullopt for an
// unclosed quote.
std::optional<std::vector<std::string>> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        // A quote opens a quoted word only where a word starts; inside a plain word it is an
        // ordinary character. So tap "Play now" 2 gives the three words tap, Play now and 2, while
        // "" gives an empty word that the commands have to deal with.
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string::npos) return std::nullopt;
            words.push_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
        words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

// Takes the whole text as a decimal number or nothing: 12x fails on the character left at end. A
// number too big for long shows in errno, which strtol sets but does not clear, hence the reset
// before the call. Both bounds are included.
std::optional<long> wholeNumber(const std::string& text, long low, long high) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high) return std::nullopt;
    return value;
}

std::optional<float> coordinate(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // strtof also reads words such as nan and inf, so they are refused before they can become
    // touch positions. 100000 itself still passes; 100001 does not.
    if (*end != '\0' || !std::isfinite(value) || std::fabs(value) > kMaxCoordinate) return std::nullopt;
    return value;
}

// Reads args[at] and args[at + 1] unchecked, so callers test the number of words first; drag uses
// 0 and 2 for its two ends.
std::optional<engine::Vec2> pointFrom(const std::vector<std::string>& args, std::size_t at) {
    const auto x = coordinate(args[at]);
    const auto y = coordinate(args[at + 1]);
    if (!x || !y) return std::nullopt;
    return engine::Vec2(*x, *y);
}

nlohmann::json pointJson(const engine::Vec2& p) { return {{"x", p.x}, {"y", p.y}}; }

// Can be null. Callers ask again instead of keeping the pointer over a stepped frame, which may
// end the game.
engine::GLView* view() { return engine::Director::getInstance()->getOpenGLView(); }

// The phone's own keys: what the window gives Escape, Return and Backspace.
std::optional<engine::KeyCode> systemKey(const std::string& name) {
    if (name == "escape" || name == "back") return engine::KeyCode::KEY_BACK;
    if (name == "return") return engine::KeyCode::KEY_RETURN;
    if (name == "backspace") return engine::KeyCode::KEY_BACKSPACE;
    return std::nullopt;
}

}  // namespace

void waitForTextureLoads() {
    engine::Director::getInstance()->getTextureCache()->waitForLoaderForTesting();
}

ControlMode::ControlMode(int inFd, int outFd, KeyboardPlay& keys, bool windowed, bool testControls)
    : reader_(inFd), outFd_(outFd), keys_(keys), windowed_(windowed), testControls_(testControls) {
    // Only the frames a command wants seen are drawn: the others would cost most of the time.
    engine::Director::getInstance()->setDrawFunction([this](engine::Scene*) {
        if (drawThisFrame_) engine::Director::getInstance()->drawScene();
    });
}

// The installed draw function holds this object's pointer, so it has to be taken out before the
// object goes; a later frame would otherwise call into a dead object.
ControlMode::~ControlMode() { engine::Director::getInstance()->setDrawFunction({}); }

int ControlMode::run() {
    engine::Director* director = engine::Director::getInstance();
    bool quit = false;
    while (!quit) {
        // A window keeps being served between commands (its keys and its closing).
        engine::GLView* glView = view();
        if (glView && !glView->pollEvents()) {
            break;
        }
        std::string line;
        // With a window the wait is limited to kWindowPollMs, so that the loop soon gets back to
        // pollEvents(); without one there is nothing else to serve.
        const CommandReader::Result result = reader_.next(line, windowed_ ? kWindowPollMs : -1);
        if (result == CommandReader::Result::End) {
            break;
        }
        if (result == CommandReader::Result::Waiting) {
            continue;
        }
        // An overlong line still gets its one reply, so a caller that matches replies to commands
        // stays in step.
        nlohmann::json reply = result == CommandReader::Result::TooLong
                                   ? failure("line longer than " + std::to_string(CommandReader::kMaxLineBytes) + " bytes")
                                   : handle(line, quit);
        // A stepped frame or a touch may have ended the director during the command. Its reply is
        // still written, marked as ended, before the loop stops.
        if (director->isEnded()) {
            reply["ended"] = true;
            quit = true;
        }
        answer(reply);
    }
    // Reached however the loop ended, so the game is not left with a touch from a held key that
    // nobody will lift.
    keys_.liftAll();
    return exitStatus_;
}

void ControlMode::answer(const nlohmann::json& reply) {
    // Texts that are not UTF-8 are replaced, never a reason to lose the line.
    std::string text = reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Indent -1 keeps the dump on one line and JSON escapes line breaks inside strings, so this
    // newline is the only one and marks the end of the reply.
    text += '\n';
    std::size_t written = 0;
    // write() may take only part of the text, as a nearly full pipe does, so each turn goes on
    // from where the last one stopped; a call interrupted by a signal is tried again.
    while (written < text.size()) {
        const ssize_t n = ::write(outFd_, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the reader went away; the end of input follows
        written += static_cast<std::size_t>(n);
    }
}

nlohmann::json ControlMode::handle(const std::string& line, bool& quit) {
    const auto words = splitWords(line);
    if (!words) return failure("unclosed quote");
    if (words->empty()) return failure("empty command");
    const std::string& command = words->front();
    // Relies on the empty check above: an empty list has no begin() + 1.
    const std::vector<std::string> args(words->begin() + 1, words->end());
    try {
        if (command == "step") {
            if (args.size() != 1) return failure("usage: step N");
            const auto frames = wholeNumber(args[0], 1, kMaxStepFrames);
            if (!frames) return failure("step takes a frame count from 1 to " + std::to_string(kMaxStepFrames));
            return step(*frames);
        }
        if (command == "tap") return tap(args);
        if (command == "tap-at") return tapAt(args);
        if (command == "drag") return drag(args);
        if (command == "key") return key(args);
        if (command == "back") {
            if (!args.empty()) return failure("usage: back");
            // With no down or up given, key() presses and releases, so this is one full push of
            // the back key.
            return key({"back"});
        }
        if (command == "state") {
            if (!args.empty()) return failure("usage: state");
            nlohmann::json reply = describeState();
            reply["ok"] = true;
            return reply;
        }
        if (command == "screenshot") return screenshot(args);
        if (command == "text") return text(args);
        if (command == "background" || command == "foreground") {
            if (!args.empty()) return failure("usage: " + command);
            engine::Application* app = engine::Application::getInstance();
            if (!app) return failure("no application");
            if (command == "background") {
                keys_.liftAll();  // a phone's fingers leave the screen with the app
                // Comes after the lift, so the game gets its ended touches before it is told that
                // it left the foreground.
                app->notifyDidEnterBackground();
            } else {
                app->notifyWillEnterForeground();
            }
            return success();
        }
        if (MatchRun::isMatchCommand(command)) {
            if (!testControls_) return failure(command + " is a test control: start the host with --test-controls");
            // The match run gets the frame step as a callback with drawing off, together with
            // exitStatus_, which run() returns when the session ends.
            return MatchRun::run(command, args, [this] { return stepOne(false); }, keys_, exitStatus_);
        }
        if (TestCommands::isTestCommand(command)) {
            if (!testControls_) return failure(command + " is a test control: start the host with --test-controls");
            return TestCommands::run(command, args);
        }
        if (command == "quit") {
            if (!args.empty()) return failure("usage: quit");
            // Only raises the flag: run() still writes this reply before it leaves its loop.
            quit = true;
            return success();
        }
    } catch (const std::exception& e) {
        // The game throws nothing of its own; whatever does is reported and the session goes on.
        return failure(std::string("the command failed: ") + e.what());
    }
    return failure("unknown command: " + command);
}

bool ControlMode::stepOne(bool draw) {
    engine::Director* director = engine::Director::getInstance();
    if (director->isEnded() || !director->isAnimating()) {
        return false;
    }
    waitForTextureLoads();
    // The draw function reads the flag while stepFrame() runs, so it is set before the call and
    // cleared after it; left on, it would let a later frame draw unasked.
    drawThisFrame_ = draw;
    director->stepFrame(kFrameSeconds);
    drawThisFrame_ = false;
    return true;
}

nlohmann::json ControlMode::step(long frames) {
    long stepped = 0;
    // Only the last frame asked for is drawn: for step 3 the flag goes false, false, true. If the
    // frame loop stops early, the reply is still ok but its count is lower than asked, so callers
    // should compare the two.
    while (stepped < frames && stepOne(stepped + 1 == frames)) {
        ++stepped;
    }
    nlohmann::json reply = success();
    reply["frames"] = stepped;
    return reply;
}

nlohmann::json ControlMode::tap(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2) return failure("usage: tap NAME [K]");
    long index = 1;
    if (args.size() == 2) {
        const auto k = wholeNumber(args[1], 1, kMaxIndex);
        if (!k) return failure("tap takes K from 1 to " + std::to_string(kMaxIndex));
        index = *k;
    }
    if (!view()) return failure("no view");
    const std::vector<engine::Node*> found = findShownNodes(args[0]);
    if (found.size() < static_cast<std::size_t>(index)) {
        return failure("no shown node named " + args[0] + (index > 1 ? " number " + std::to_string(index) : "") +
                       " (" + std::to_string(found.size()) + " shown)");
    }
    // K counts from 1 and the list from 0, so tap NAME 2 takes found[1]; the size check above
    // makes sure it exists.
    engine::Node* node = found[static_cast<std::size_t>(index - 1)];
    // Centre and class are read before the touch, because the game's answer to the tap may remove
    // the node.
    const engine::Vec2 at = centreOf(node);
    const std::string kind = className(node);
    view()->injectTouchBegan(kTapTouch, at);
    view()->injectTouchEnded(kTapTouch, at);
    nlohmann::json reply = success();
    reply["at"] = pointJson(at);
    reply["class"] = kind;
    return reply;
}

nlohmann::json ControlMode::tapAt(const std::vector<std::string>& args) {
    if (args.size() != 2) return failure("usage: tap-at X Y");
    const auto at = pointFrom(args, 0);
    if (!at) return failure("tap-at takes two numbers (design points)");
    if (!view()) return failure("no view");
    // Down and up come in one go with no frame between them, so anything the tap starts over time
    // shows only after a later step.
    view()->injectTouchBegan(kTapTouch, *at);
    view()->injectTouchEnded(kTapTouch, *at);
    return success();
}

nlohmann::json ControlMode::drag(const std::vector<std::string>& args) {
    if (args.size() != 5) return failure("usage: drag X1 Y1 X2 Y2 FRAMES");
    const auto from = pointFrom(args, 0);
    const auto to = pointFrom(args, 2);
    const auto frames = wholeNumber(args[4], 1, kMaxDragFrames);
    if (!from || !to) return failure("drag takes four numbers (design points)");
    if (!frames) return failure("drag takes FRAMES from 1 to " + std::to_string(kMaxDragFrames));
    if (!view()) return failure("no view");
    view()->injectTouchBegan(kTapTouch, *from);
    long stepped = 0;
    for (long i = 1; i <= *frames; ++i) {
        // The finger travels in equal parts: with 4 frames t is 0.25, 0.5, 0.75 and 1. It moves
        // before each frame is stepped, so that frame already sees the new position.
        const float t = static_cast<float>(i) / static_cast<float>(*frames);
        if (!view()) break;
        view()->injectTouchMoved(kTapTouch, *from + (*to - *from) * t);
        // A frame that could not be stepped is not counted, but the moves go on, so the touch
        // still arrives at its target and is lifted there.
        if (stepOne(i == *frames)) ++stepped;
    }
    if (view()) view()->injectTouchEnded(kTapTouch, *to);
    nlohmann::json reply = success();
    reply["frames"] = stepped;
    return reply;
}

nlohmann::json ControlMode::key(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2) return failure("usage: key NAME [down|up]");
    std::string name = args[0];
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Without down or up the key is pressed and released within one command. With down it stays
    // held until a later up, which is how a caller drives or fires while stepping frames.
    std::vector<bool> presses = {true, false};
    if (args.size() == 2) {
        if (args[1] != "down" && args[1] != "up") return failure("key takes down or up");
        presses = {args[1] == "down"};
    }
    const std::optional<engine::KeyCode> system = systemKey(name);
    // Names fall into two groups: system keys go to the view as key events, play keys become
    // touches through keys_. Any other name is refused before anything is sent.
    if (!system && !KeyboardPlay::isPlayKey(name)) return failure("unknown key: " + args[0]);
    if (!view()) return failure("no view");
    for (bool pressed : presses) {
        if (system) {
            view()->injectKey(*system, pressed);
        } else {
            keys_.key(name, pressed);
        }
    }
    nlohmann::json reply = success();
    // These tell whether the touches are really down. A play key pressed outside a battle can
    // still be answered with ok and both false.
    reply["stick"] = keys_.isStickDown();
    reply["fire"] = keys_.isFireDown();
    return reply;
}

nlohmann::json ControlMode::text(const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0].empty()) return failure("usage: text WORDS (in quotes when they hold blanks)");
    engine::ui::EditBox* box = nullptr;
    forEachShownNode([&](engine::Node* node) {
        auto* candidate = dynamic_cast<engine::ui::EditBox*>(node);
        // A box counts only while it is being edited, so a tap on it has to come first. From the
        // first match on the visitor returns false.
        if (candidate && candidate->isEditing()) box = candidate;
        return box == nullptr;
    });
    if (!box) return failure("no text box is being edited (tap one first)");
    // As a phone's keyboard types it: into the box, one change.
    box->insertText(args[0]);
    return success();
}

nlohmann::json ControlMode::screenshot(const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0].empty()) return failure("usage: screenshot FILE");
    engine::GLView* glView = view();
    // Tested here because FrameCapture uses the view without a test of its own.
    if (!glView || !glView->isOpenGLReady()) return failure("no view to draw");
    // Draws the scene directly, past the draw function and its flag, so no game time passes and
    // the last step need not have been drawn.
    if (!capture_.captureNow(args[0])) return failure("cannot save the screenshot " + args[0]);
    nlohmann::json reply = success();
    reply["file"] = args[0];
    reply["width"] = glView->getFrameSize().width;
    reply["height"] = glView->getFrameSize().height;
    return reply;
}

}  // namespace host
