// Native tests' handle on the ad networks' part of the Java part's test control
// (com.qv.testing.AdControl): scripted outcomes per network and ad id, events injected by
// hand, the ordered record of calls and events, each ad's state, and the views' size and
// place. JavaTestControl::reset clears it all. Needs a started JvmHost; Java exceptions become
// std::runtime_error.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace android {

// One call the stand-in answered or one event it sent.
struct AdRecordEntry {
    std::string what;  // "call" or "event"
    std::string tag;
    std::string message;
    std::string answer;  // calls only
    std::string thread;  // the Java thread's name; "ui-thread" for the simulated UI thread
    // The UI thread's task it happened in, numbered from 1; -1 off the UI thread. Two entries
    // with the same turn happened inside one task.
    std::int64_t turn = -1;
};

class JavaAdControl {
public:
    // Any ad of the network: a script for this id applies where the ad's own says nothing.
    static constexpr const char* kAnyAd = "*";

    // Puts the JSON object's members over the script of the network's ad (or of every ad, for
    // kAnyAd): "create" ("accept"/"refuse"), "load" ("loaded"/"failed"/"silent"),
    // "load_error", "load_seconds", "show" ("starts"/"refused"/"fails"/"stays"),
    // "show_seconds", "reward", "click" (see com.qv.desktop.ads.AdScript).
    static void script(const std::string& network, const std::string& id, const std::string& json);
    // The library's handler of the tag gets the message from the UI thread, in a later turn.
    static void inject(const std::string& tag, const std::string& message);
    // One event: its tag and message.
    using Event = std::pair<std::string, std::string>;
    // Sends each list's events, in order, from a Java thread of its own, the two threads
    // starting at once, as an SDK reporting on threads of its own; returns when both are done.
    static void injectFromTwoThreads(const std::vector<Event>& first, const std::vector<Event>& second);
    // Every call and event since the last reset or clearRecord, oldest first.
    static std::vector<AdRecordEntry> record();
    static void clearRecord();
    // The size of the network's new banner and native views from now on, in pixels.
    static void setViewSize(const std::string& network, int width, int height);
    // Moves the view's top-left corner or resizes it from the Java side, as a layout change on
    // the phone would; kind "banner" or "native".
    static void moveView(const std::string& network, const std::string& kind, const std::string& id, int x, int y);
    static void resizeView(const std::string& network, const std::string& kind, const std::string& id, int width,
                           int height);
    // {"height","loaded","loading","visible","width","x","y"} of the view, or "" when the
    // network has no such view.
    static std::string viewState(const std::string& network, const std::string& kind, const std::string& id);
    // {"inner","loaded","loading","on_screen"} of the network's ad of the kind ("interstitial",
    // "rewarded"), or "" when the network has no such ad.
    static std::string state(const std::string& network, const std::string& kind, const std::string& id);
};

}  // namespace android
