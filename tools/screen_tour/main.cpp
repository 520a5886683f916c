// The screen tour's program: drives a developer build of `fortara` through every screen at each
// frame size asked for, writes one PNG per screen and frame and an index.html that shows them
// all, and exits 1 when a screen was not reached or its picture is one flat colour.
//
//   screen_tour --host PROGRAM --out DIR [--frame WxH]...   (default frames 1280x720 480x320)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ScreenTour.h"

namespace {

// Runs one tour after another, one per frame size, and sums them up in a web page and an exit
// code. main() reads the arguments, gives each tour an emptied work folder, keeps its pictures
// under the frame's name and passes the whole list to writeIndex(). A failed tour does not end the
// loop, so the remaining frames are still pictured and the failure shows in the exit code. The
// page names the images by bare file name, so it has to stay in the folder that holds them.
constexpr const char* kDefaultFrames[] = {"1280x720", "480x320"};

void usage() { std::fprintf(stderr, "usage: screen_tour --host PROGRAM --out DIR [--frame WxH]...\n"); }

// Double quotes are replaced too, because the result also goes into double-quoted attributes.
// Other bytes pass through unchanged, which keeps UTF-8 text intact.
std::string escapeHtml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

bool writeIndex(const std::string& folder, const std::vector<std::pair<std::string, std::vector<screen_tour::Picture>>>& runs) {
    std::ofstream html(folder + "/index.html");
    html << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Fortara screens</title>\n"
            "<style>body{font-family:sans-serif;background:#222;color:#eee}"
            "figure{display:inline-block;margin:8px;vertical-align:top}"
            "img{max-width:480px;border:1px solid #555}figcaption{text-align:center}"
            ".bad{color:#f66}</style></head><body>\n<h1>Fortara: every screen</h1>\n";
    for (const auto& [frame, pictures] : runs) {
        html << "<h2>" << escapeHtml(frame) << "</h2>\n";
        for (const screen_tour::Picture& picture : pictures) {
            html << "<figure>";
            // A screen that was reached can still carry a problem, such as a flat picture; it then
            // gets both its image and the red note.
            if (picture.reached) html << "<img src=\"" << escapeHtml(picture.file) << "\" alt=\"" << escapeHtml(picture.screen) << "\">";
            html << "<figcaption>" << escapeHtml(picture.screen);
            if (!picture.problem.empty()) html << " <span class=\"bad\">(" << escapeHtml(picture.problem) << ")</span>";
            html << "</figcaption></figure>\n";
        }
    }
    html << "</body></html>\n";
    // A stream keeps its error state once set, so a file that could not be opened is reported
    // here, after the writes above did nothing.
    return static_cast<bool>(html);
}

}  // namespace

int main(int argc, char** argv) {
    std::string host;
    std::string out;
    std::vector<std::string> frames;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Each option takes a value, so an argument in last place is never valid. This check also
        // keeps every argv[++i] below in range.
        if (i + 1 >= argc) {
            usage();
            return 1;
        }
        if (arg == "--host") {
            host = argv[++i];
        } else if (arg == "--out") {
            out = argv[++i];
        } else if (arg == "--frame") {
            frames.emplace_back(argv[++i]);
        } else {
            usage();
            return 1;
        }
    }
    if (host.empty() || out.empty()) {
        usage();
        return 1;
    }
    // The defaults apply only when no frame was given; a single --frame replaces both.
    if (frames.empty()) frames.assign(std::begin(kDefaultFrames), std::end(kDefaultFrames));
    std::error_code error;
    // With an error code passed in, a folder that cannot be made does not throw; it shows later,
    // when a file in it cannot be written.
    std::filesystem::create_directories(out, error);
    const std::string work = out + "/work";

    const auto started = std::chrono::steady_clock::now();
    std::vector<std::pair<std::string, std::vector<screen_tour::Picture>>> runs;
    bool good = true;
    for (const std::string& frame : frames) {
        // A first launch each time: a fresh data folder.
        const std::string folder = work + "/" + frame;
        // Data left by an earlier run would mean no first launch, and the route begins by waiting
        // for the first-launch dialog.
        std::filesystem::remove_all(folder, error);
        std::filesystem::create_directories(folder, error);
        screen_tour::ScreenTour tour({host, out, frame, folder});
        if (!tour.run()) good = false;
        for (const screen_tour::Picture& picture : tour.pictures()) {
            // Checked apart from run(), which can return true although a screen was not reached or
            // came out flat.
            if (!picture.problem.empty()) good = false;
        }
        // Copied, because the tour that owns the pictures is destroyed at the end of this pass.
        runs.emplace_back(frame, tour.pictures());
    }
    if (!writeIndex(out, runs)) {
        std::fprintf(stderr, "screen_tour: cannot write %s/index.html\n", out.c_str());
        good = false;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::size_t count = 0;
    // Counts every record, including screens that were not reached and have no image.
    for (const auto& run : runs) count += run.second.size();
    std::printf("screen_tour: %zu pictures in %s (%.1f s)%s\n", count, out.c_str(), seconds,
                good ? "" : "; some screens failed, see above");
    return good ? 0 : 1;
}
