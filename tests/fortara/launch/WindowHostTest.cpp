// The `fortara` program in a real window on a virtual X display (Xvfb, started here and stopped
// by its process id): the window opens as a 960 x 640 device, key presses the X server delivers
// to it play the battle's stick, the frame follows the window's size, and hiding the window
// sends the app to the background. The program runs in its command mode so the test can
// step frames and read the state.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "HostProcess.h"
#include "fixtures/host/ControlSession.h"

namespace fortara_test {
namespace {

using host_process::HostProcess;
using nlohmann::json;

// How long the X server and the window may take to show up.
constexpr auto kShowLimit = std::chrono::seconds(30);

// A virtual X server on a display it picks itself.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            // Gone with the test, even one stopped at its time limit.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(ready[1]);
        // The server writes its display number once it takes connections.
        std::string number;
        char c = 0;
        while (pid_ > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(ready[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// The window the process of that id says is its own (_NET_WM_PID), or 0.
Window findWindow(Display* display, Window parent, long pid) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None) return 0;
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &value) == Success &&
            value) {
            if (format == 32 && items == 1 && static_cast<long>(*reinterpret_cast<unsigned long*>(value)) == pid) {
                found = children[i];
            }
            XFree(value);
        }
        if (found == 0) found = findWindow(display, children[i], pid);
    }
    if (children) XFree(children);
    return found;
}

class WindowHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/fortara-window-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        display_ = std::make_unique<VirtualDisplay>();
        if (display_->name().empty()) GTEST_SKIP() << "no Xvfb here";
        x_ = XOpenDisplay(display_->name().c_str());
        ASSERT_NE(x_, nullptr);
    }
    void TearDown() override {
        session_.reset();
        host_.reset();
        if (x_) XCloseDisplay(x_);
        display_.reset();
        std::system(("rm -rf '" + folder_ + "'").c_str());
    }

    json ask(const std::string& command) { return session_->okAnswer(command); }

    // Presses or releases a key as the X server delivers it to the window.
    void xKey(KeySym key, bool pressed) {
        XKeyEvent event{};
        event.type = pressed ? KeyPress : KeyRelease;
        event.display = x_;
        event.window = window_;
        event.root = DefaultRootWindow(x_);
        event.time = CurrentTime;
        event.same_screen = True;
        event.keycode = XKeysymToKeycode(x_, key);
        XSendEvent(x_, window_, True, pressed ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
        XFlush(x_);
    }
    // The state once the window has passed the X server's news on and the test passes (it is
    // served between commands), or the last one read when the show limit ran out.
    template <class Pass>
    json untilState(Pass pass) {
        const auto deadline = std::chrono::steady_clock::now() + kShowLimit;
        json now = ask("state");
        while (!pass(now) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            now = ask("state");
        }
        return now;
    }
    // The stick's vertical velocity once the window has passed the key on (it is served
    // between commands), within the show limit.
    double stickYWhenSettled(double want) {
        const auto deadline = std::chrono::steady_clock::now() + kShowLimit;
        double y = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            y = ask("state")["battle"]["stick"].value("y", 0.0);
            if (y == want) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return y;
    }

    std::string folder_;
    std::unique_ptr<VirtualDisplay> display_;
    Display* x_ = nullptr;
    Window window_ = 0;
    std::unique_ptr<HostProcess> host_;
    std::unique_ptr<ControlSession> session_;
};

TEST_F(WindowHostTest, TheWindowOpensAt960By640ItsArrowKeysDriveTheTankAndItsSizeAndShowingCount) {
    HostProcess::Options options;
    options.program = FORTARA_HOST;
    options.args = {"--control", "--mute", "--data", folder_ + "/data"};
    // No session bus here: without an address, D-Bus forks to launch one while the window opens,
    // and a child forked from a sanitized, many-threaded process can hang before it execs.
    options.env = {{"DISPLAY", display_->name()},
                   {"SDL_VIDEODRIVER", "x11"},
                   {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder_ + "/no-session-bus"}};
    options.logFile = folder_ + "/log.txt";
    host_ = std::make_unique<HostProcess>(options);
    ASSERT_TRUE(host_->started());
    session_ = std::make_unique<ControlSession>(*host_);

    const json first = ask("state");
    EXPECT_EQ(first["frame"].value("width", 0.0), 960.0);
    EXPECT_EQ(first["frame"].value("height", 0.0), 640.0);
    const auto deadline = std::chrono::steady_clock::now() + kShowLimit;
    while (window_ == 0 && std::chrono::steady_clock::now() < deadline) {
        window_ = findWindow(x_, DefaultRootWindow(x_), host_->pid());
        if (window_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(window_, 0u) << "no window of the program";
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(x_, window_, &attributes));
    EXPECT_EQ(attributes.width, 960);
    EXPECT_EQ(attributes.height, 640);

    // Into a battle by taps, as in the headless runs.
    ASSERT_NO_FATAL_FAILURE(session_->toBattle());
    const json before = ask("state")["battle"]["players"][0];

    xKey(XK_Up, true);
    ASSERT_EQ(stickYWhenSettled(1.0), 1.0) << "Up pushes the stick";
    ask("step 30");
    const json after = ask("state")["battle"]["players"][0];
    EXPECT_GT(after.value("y", 0.0), before.value("y", 0.0) + 4.0);
    xKey(XK_Up, false);
    EXPECT_EQ(stickYWhenSettled(0.0), 0.0) << "letting go centres it";

    // Resized (a phone turned, split screen), the frame follows the window.
    XResizeWindow(x_, window_, 800, 600);
    XFlush(x_);
    const json resized = untilState([](const json& s) { return s["frame"].value("width", 0.0) == 800.0; });
    EXPECT_EQ(resized["frame"].value("width", 0.0), 800.0);
    EXPECT_EQ(resized["frame"].value("height", 0.0), 600.0);

    // Hidden, as when another app takes the screen: the background; shown again: back.
    XUnmapWindow(x_, window_);
    XFlush(x_);
    const json away = untilState([](const json& s) { return !s["app"].value("animating", true); });
    EXPECT_FALSE(away["app"].value("animating", true));
    EXPECT_EQ(ask("step 10").value("frames", -1), 0);
    XMapWindow(x_, window_);
    XFlush(x_);
    const json back = untilState([](const json& s) { return s["app"].value("animating", false); });
    EXPECT_TRUE(back["app"].value("animating", false));
    EXPECT_EQ(ask("step 10").value("frames", -1), 10);

    ask("quit");
    EXPECT_EQ(host_->wait(std::chrono::seconds(60)), 0);
}

}  // namespace
}  // namespace fortara_test
