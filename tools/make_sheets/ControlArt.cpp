/*
 * Builds the battle controls' pictures as frames of simple shapes. Each method opens an ArtPen
 * under its picture's file name, lays the shapes from back to front and appends the pen's frame to
 * the caller's list, leaving what is already there. The two unnamed integers are not used. Half
 * the family's width serves as the centre on both axes, so the drawings suit square families.
 */
#include "ControlArt.h"

#include <string>

#include "ArtPen.h"

namespace sheets {

void ControlArt::bases(const Family& f, int, int, std::vector<Frame>& out) {
    const float c = static_cast<float>(f.width) / 2.f;
    {
        ArtPen pen("dpad-bg.png", f.width, f.height);
        pen.ellipseColour(c, c, c - 1.f, c - 1.f, ArtPen::colour("#1C1E1666"));
        const float arm = 18.f;
        // Twelve corners clockwise from the top left of the upper arm. The arms are 36 points wide
        // and stop 8 points from the edges, so the shape reads as a cross while c is above 26.
        pen.polygon({{c - arm, 8.f},          {c + arm, 8.f},          {c + arm, c - arm},      {2.f * c - 8.f, c - arm},
                     {2.f * c - 8.f, c + arm}, {c + arm, c + arm},      {c + arm, 2.f * c - 8.f}, {c - arm, 2.f * c - 8.f},
                     {c - arm, c + arm},       {8.f, c + arm},          {8.f, c - arm},          {c - arm, c - arm}},
                    "#4B535BCC", "#F4EDD6AA", 2.f);
        out.push_back(pen.frame());
    }
    {
        ArtPen pen("joystick-bg.png", f.width, f.height);
        pen.ellipseColour(c, c, c - 1.f, c - 1.f, ArtPen::colour("#1C1E1666"));
        pen.ring(c, c, c - 3.f, "#F4EDD6AA", 3.f);
        pen.ring(c, c, c - 20.f, "#F4EDD644", 1.5f);
        out.push_back(pen.frame());
    }
}

void ControlArt::thumbs(const Family& f, int, int, std::vector<Frame>& out) {
    const float c = static_cast<float>(f.width) / 2.f;
    for (const char* name : {"dpad-circle.png", "joystick-circle.png"}) {
        ArtPen pen(name, f.width, f.height);
        pen.ellipse(c, c, c - 1.f, c - 1.f, "#B3BCC4DD", "#1C1E16CC", 2.f);
        pen.ellipseColour(c - 6.f, c - 6.f, c * 0.45f, c * 0.45f, ArtPen::colour("#FFFFFF55"));
        out.push_back(pen.frame());
    }
}

void ControlArt::highlights(const Family& f, int, int, std::vector<Frame>& out) {
    const float c = static_cast<float>(f.width) / 2.f;
    const char* directions[] = {"up", "right", "down", "left"};
    for (const char* control : {"dpad", "joystick"}) {
        for (int d = 0; d < 4; ++d) {
            // An arrow pointing up, the pixels turned to the direction.
            ArtPen pen(std::string(control) + "-" + directions[d] + "-hl.png", f.width, f.height);
            pen.polygon({{c, 3.f}, {2.f * c - 4.f, c + 2.f}, {c + 6.f, c + 2.f}, {c + 6.f, 2.f * c - 4.f},
                         {c - 6.f, 2.f * c - 4.f}, {c - 6.f, c + 2.f}, {4.f, c + 2.f}},
                        "#F8DE7ECC", "#1C1E16AA", 1.5f);
            // d picks both the file name and the number of quarter turns, so reordering the
            // directions would store an arrow under the wrong name.
            out.push_back(pen.quarterTurns(d).frame());
        }
    }
}

void ControlArt::fireButton(const Family& f, int, int, std::vector<Frame>& out) {
    const float c = static_cast<float>(f.width) / 2.f;
    for (bool pressed : {false, true}) {
        ArtPen pen(pressed ? "action1Down.png" : "action1Up.png", f.width, f.height);
        pen.ellipse(c, c, c - 0.5f, c - 0.5f, pressed ? "brick-dark" : "brick", "ink", 2.f);
        pen.ellipseColour(c, c, c - 6.f, c - 6.f, ArtPen::colour(pressed ? "#A8442E" : "#D06A4C"));
        // The glint keeps its place, but its alpha drops from 0x55 to 0x22 when pressed, which
        // dulls the button along with the darker reds.
        pen.ellipseColour(c - 7.f, c - 8.f, 9.f, 6.f, ArtPen::colour(pressed ? "#FFFFFF22" : "#FFFFFF55"));
        pen.text("FIRE", c, c, 10.f, "cream", "ink", 1.f);
        out.push_back(pen.frame());
    }
}

}  // namespace sheets
