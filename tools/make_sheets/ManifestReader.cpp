/*
 * Reads a JSON manifest into a Manifest: either a sheet with its frames or a list of separate
 * pictures. The read method checks the top level, frames expands each entry into one or more
 * frames, and shape turns each item of a draw list into a Shape through the small typed readers.
 * Any of them gives up by throwing a Refusal, which gains the frame's name on its way out and
 * becomes error text in read. Unknown keys are refused instead of ignored, so a typing mistake
 * cannot pass unnoticed.
 */
#include "ManifestReader.h"

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

namespace sheets {

namespace {

using nlohmann::json;

// The placeholder art's palette: olive drab, khaki, steel grey and brick red with their
// shades, the dark ink of the chunky outlines, and the few signal colours icons need.
struct Named {
    const char* name;
    // Packed as 0xRRGGBBAA, the order of digits in a "#rrggbbaa" text.
    unsigned rgba;
};
constexpr Named kPalette[] = {
    {"olive", 0x6B7A3AFF},      {"olive-dark", 0x454F22FF}, {"olive-light", 0x93A457FF},
    {"khaki", 0xC3B091FF},      {"khaki-dark", 0x9C8A66FF}, {"khaki-light", 0xE3D6B4FF},
    {"sand", 0xD9C48CFF},       {"steel", 0x7D8791FF},      {"steel-dark", 0x4B535BFF},
    {"steel-light", 0xB3BCC4FF}, {"brick", 0xA8442EFF},     {"brick-dark", 0x70291AFF},
    {"brick-light", 0xD06A4CFF}, {"ink", 0x1C1E16FF},       {"cream", 0xF4EDD6FF},
    {"gold", 0xE3B53BFF},       {"gold-dark", 0x9E7617FF},  {"gold-light", 0xF8DE7EFF},
    {"signal-green", 0x58A03AFF}, {"signal-red", 0xC83A2AFF}, {"white", 0xFFFFFFFF},
    {"black", 0x000000FF},      {"shadow", 0x00000066},     {"clear", 0x00000000},
};

// Each byte is shifted down, masked and divided by 255, so 0xFF becomes exactly 1. For "cream",
// 0xF4EDD6FF, red is 244 / 255, about 0.96. The colour is not premultiplied here.
Colour fromRgba(unsigned rgba) {
    return Colour{static_cast<float>((rgba >> 24) & 0xFF) / 255.f, static_cast<float>((rgba >> 16) & 0xFF) / 255.f,
                  static_cast<float>((rgba >> 8) & 0xFF) / 255.f, static_cast<float>(rgba & 0xFF) / 255.f};
}

// Thrown inside the reader only; `read` turns it into its error text.
struct Refusal {
    std::string reason;
};

// Marked as not returning so that functions such as paint may end in a refusal without a return
// value.
[[noreturn]] void refuse(const std::string& reason) {
    throw Refusal{reason};
}

float number(const json& value, const std::string& what) {
    if (!value.is_number()) {
        refuse(what + " must be a number");
    }
    return value.get<float>();
}

// The list must have exactly the asked length, so callers can index the result without checking it
// again.
std::vector<float> numbers(const json& value, std::size_t count, const std::string& what) {
    if (!value.is_array() || value.size() != count) {
        refuse(what + " must be a list of " + std::to_string(count) + " numbers");
    }
    std::vector<float> out;
    for (const json& item : value) {
        out.push_back(number(item, what));
    }
    return out;
}

Colour colour(const json& value, const std::string& what) {
    Colour out;
    // colourOf fills the result as part of the test, and the type check before it keeps get from
    // throwing on a value that is not a string.
    if (!value.is_string() || !ManifestReader::colourOf(value.get<std::string>(), out)) {
        refuse(what + " is not a palette colour or #rrggbb[aa]: " + value.dump());
    }
    return out;
}

Paint paint(const json& value) {
    Paint out;
    if (value.is_string()) {
        out.kind = Paint::Kind::Flat;
        // Both ends get the same colour, so a flat paint has a valid gradient too.
        out.from = out.to = colour(value, "fill");
        return out;
    }
    // Exactly one key is allowed, so an object with both directions, or with an extra key, falls
    // through to the refusal at the end.
    if (value.is_object() && value.size() == 1 && (value.contains("down") || value.contains("right"))) {
        const bool down = value.contains("down");
        const json& ends = down ? value["down"] : value["right"];
        if (!ends.is_array() || ends.size() != 2) {
            refuse("a gradient has two colours");
        }
        out.kind = down ? Paint::Kind::Down : Paint::Kind::Right;
        out.from = colour(ends[0], "gradient");
        out.to = colour(ends[1], "gradient");
        return out;
    }
    refuse("fill must be a colour or {\"down\"|\"right\": [from, to]}");
}

Point point(const json& value, const std::string& what) {
    const std::vector<float> xy = numbers(value, 2, what);
    return Point{xy[0], xy[1]};
}

const std::set<std::string> kRecipes = {"rect", "ellipse", "polygon", "line", "text"};
const std::set<std::string> kOptions = {"radius", "at", "size", "font", "fill", "outline", "width", "turn", "spin"};

// Finds the one recipe key first, reads its body according to the kind, then the options, whose
// meaning depends on the kind. Defaults are settled here, so a returned Shape needs no further
// lookups in the JSON.
Shape shape(const json& value) {
    if (!value.is_object()) {
        refuse("a shape must be an object");
    }
    std::string recipe;
    // One pass over the keys both finds the recipe and rejects strangers. Options need no fixed
    // place: they may stand before or after the recipe.
    for (const auto& [key, item] : value.items()) {
        if (kRecipes.count(key)) {
            if (!recipe.empty()) {
                refuse("a shape has one recipe, not both " + recipe + " and " + key);
            }
            recipe = key;
        } else if (!kOptions.count(key)) {
            refuse("unknown recipe or option \"" + key + "\"");
        }
    }
    if (recipe.empty()) {
        refuse("a shape without a recipe: " + value.dump());
    }
    Shape out;
    const json& body = value[recipe];
    if (recipe == "rect" || recipe == "ellipse") {
        const std::vector<float> box = numbers(body, 4, recipe);
        std::copy(box.begin(), box.end(), out.box.begin());
        out.kind = recipe == "rect" ? Shape::Kind::Rect : Shape::Kind::Ellipse;
        // The last two numbers are width and height for a rect but the two radii for an ellipse,
        // whose first two are its centre. Zero is refused in both cases.
        if (out.box[2] <= 0.f || out.box[3] <= 0.f) {
            refuse(recipe + " needs a positive size");
        }
    } else if (recipe == "polygon" || recipe == "line") {
        if (!body.is_array()) {
            refuse(recipe + " must be a list of points");
        }
        for (const json& corner : body) {
            out.points.push_back(point(corner, recipe + " point"));
        }
        out.kind = recipe == "polygon" ? Shape::Kind::Polygon : Shape::Kind::Line;
        // The count is checked after reading, so a malformed point is reported before a wrong
        // number of points.
        if ((out.kind == Shape::Kind::Polygon && out.points.size() < 3) ||
            (out.kind == Shape::Kind::Line && out.points.size() != 2)) {
            refuse(recipe == "polygon" ? "a polygon has three corners or more" : "a line has two ends");
        }
    } else {
        if (!body.is_string() || body.get<std::string>().empty()) {
            refuse("text must be a non-empty string");
        }
        out.kind = Shape::Kind::Text;
        out.text = body.get<std::string>();
        // Tested before the lookups below, because indexing a const JSON object with a missing key
        // is undefined.
        if (!value.contains("at") || !value.contains("size")) {
            refuse("text needs \"at\" and \"size\"");
        }
        const Point at = point(value["at"], "at");
        // Text keeps just its position in the box; width and height stay 0 because they depend on
        // the font.
        out.box = {at.x, at.y, 0.f, 0.f};
        out.textSize = number(value["size"], "size");
        if (out.textSize < 1.f) {
            refuse("text size must be 1 point or more");
        }
        // The default applies when the key is absent. A font that is not a string throws a JSON
        // exception, which frames turns into a refusal.
        out.font = value.value("font", std::string("Arial Bold"));
        // The name is looked up in the fonts folder, so slashes and ".." are refused to keep it
        // from pointing elsewhere.
        if (out.font.empty() || out.font.find('/') != std::string::npos || out.font.find("..") != std::string::npos) {
            refuse("a font is a name of the fonts folder");
        }
    }
    if (out.kind != Shape::Kind::Text && (value.contains("at") || value.contains("size") || value.contains("font"))) {
        refuse("\"at\", \"size\" and \"font\" belong to text");
    }
    if (value.contains("radius")) {
        if (out.kind != Shape::Kind::Rect) {
            refuse("\"radius\" belongs to rect");
        }
        out.radius = number(value["radius"], "radius");
    }
    if (value.contains("fill")) {
        out.fill = paint(value["fill"]);
    }
    if (value.contains("outline")) {
        out.outline = colour(value["outline"], "outline");
    }
    // Without a width, a line is 1 point wide and other shapes get 0. An outline without a width
    // then raises it to 2, for a line as well. An explicit width wins in each case, even 0.
    out.lineWidth = value.contains("width") ? number(value["width"], "width") : (out.kind == Shape::Kind::Line ? 1.f : 0.f);
    if (value.contains("outline") && !value.contains("width")) {
        out.lineWidth = 2.f;
    }
    if (out.lineWidth < 0.f) {
        refuse("width must not be negative");
    }
    if (out.kind == Shape::Kind::Line && !value.contains("fill")) {
        refuse("a line needs a fill colour");
    }
    // Refuses a shape that would draw nothing. The test asks for the outline key and not for a
    // visible colour, so "clear" still passes.
    if (out.kind != Shape::Kind::Line && out.fill.kind == Paint::Kind::None && !value.contains("outline")) {
        refuse("a shape needs a fill or an outline");
    }
    out.turn = value.contains("turn") ? number(value["turn"], "turn") : 0.f;
    if (value.contains("spin")) {
        if (!value["spin"].is_boolean()) {
            refuse("spin must be true or false");
        }
        out.spin = value["spin"].get<bool>();
    }
    return out;
}

// The shape's extent before any turn, points; none for text (its extent needs the font).
bool extentOf(const Shape& s, float& left, float& top, float& right, float& bottom) {
    switch (s.kind) {
        case Shape::Kind::Rect:
            left = s.box[0], top = s.box[1], right = s.box[0] + s.box[2], bottom = s.box[1] + s.box[3];
            return true;
        case Shape::Kind::Ellipse:
            left = s.box[0] - s.box[2], top = s.box[1] - s.box[3], right = s.box[0] + s.box[2],
            bottom = s.box[1] + s.box[3];
            return true;
        case Shape::Kind::Polygon:
        case Shape::Kind::Line: {
            // A line is widened by half its width on both axes, whatever its direction: one from x
            // = 5 with width 0.7 starts at 4.65. Outlines of the other kinds are not counted.
            const float half = s.kind == Shape::Kind::Line ? s.lineWidth / 2.f : 0.f;
            // Starts inside out, so the first point replaces all four bounds.
            left = top = 1e9f;
            right = bottom = -1e9f;
            for (const Point& p : s.points) {
                left = std::min(left, p.x - half), right = std::max(right, p.x + half);
                top = std::min(top, p.y - half), bottom = std::max(bottom, p.y + half);
            }
            return true;
        }
        case Shape::Kind::Text:
            return false;
    }
    return false;
}

const std::set<std::string> kFrameKeys = {"name", "size", "draw", "mirror", "count", "turn"};

// Appends the frames of one list to the manifest. Each entry is checked and built once as a
// template, then copied for each number of its set.
void frames(const json& list, Manifest& out) {
    // A sheet may start empty: the subsystems that show its frames add them.
    if (!list.is_array()) {
        refuse("the frames must be a list");
    }
    // Holds the expanded names, so a set "a-{i}" also collides with a plain frame called "a-1".
    std::set<std::string> names;
    for (const json& item : list) {
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string()) {
            refuse("a frame needs a name");
        }
        // Read before the try, so that the handlers below can put the name into the message.
        const std::string name = item["name"].get<std::string>();
        try {
            for (const auto& [key, value] : item.items()) {
                if (!kFrameKeys.count(key)) {
                    refuse("unknown frame option \"" + key + "\"");
                }
            }
            if (!item.contains("size") || !item.contains("draw") || !item["draw"].is_array()) {
                refuse("a frame needs a size and a draw list");
            }
            const std::vector<float> size = numbers(item["size"], 2, "size");
            Frame frame;
            frame.width = static_cast<int>(size[0]);
            frame.height = static_cast<int>(size[1]);
            // Comparing the truncated number with the original refuses fractions: 16.5 becomes 16,
            // and the two differ.
            if (frame.width < 1 || frame.height < 1 || frame.width != size[0] || frame.height != size[1]) {
                refuse("a frame's size is whole points, 1 or more");
            }
            frame.mirror = item.value("mirror", false);
            for (const json& s : item["draw"]) {
                frame.shapes.push_back(shape(s));
                float left = 0.f, top = 0.f, right = 0.f, bottom = 0.f;
                // Touching the frame's edge is allowed; a shape is refused once it goes beyond.
                // Text has no extent here and skips the test.
                if (extentOf(frame.shapes.back(), left, top, right, bottom) &&
                    (left < 0.f || top < 0.f || right > frame.width || bottom > frame.height)) {
                    refuse("a shape does not fit in its frame: " + s.dump());
                }
            }
            const int count = item.value("count", 1);
            const float step = item.contains("turn") ? number(item["turn"], "turn") : 0.f;
            const std::size_t slot = name.find("{i}");
            // The two sides must agree: a count above 1 needs the slot, and a slot needs a count
            // above 1. "wheel-{i}" without a count is refused, and so is "wheel" with a count of
            // 4.
            if ((count > 1) != (slot != std::string::npos) || count < 1 || count > 64) {
                refuse("a numbered set has \"{i}\" in its name and a count of 2 to 64");
            }
            for (int i = 0; i < count; ++i) {
                Frame copy = frame;
                // Numbers start at 0, so "wheel-{i}.png" with a count of 3 gives wheel-0.png to
                // wheel-2.png. The 3 skips the slot's own characters. Just the first slot is
                // replaced.
                copy.name = slot == std::string::npos ? name : name.substr(0, slot) + std::to_string(i) + name.substr(slot + 3);
                for (Shape& s : copy.shapes) {
                    // Each copy starts from the template, so steps do not add up from copy to
                    // copy. With a step of 15, copy 2 turns its spinning shapes by 30 on top of
                    // their own turn; the others keep theirs.
                    s.turn += s.spin ? step * static_cast<float>(i) : 0.f;
                }
                if (!names.insert(copy.name).second) {
                    refuse("the name is used twice");
                }
                out.frames.push_back(std::move(copy));
            }
        } catch (const Refusal& refusal) {
            // Thrown again with the frame's name in front. JSON type errors take the same form
            // below, so read sees one kind of failure from a frame.
            refuse("frame \"" + name + "\": " + refusal.reason);
        } catch (const json::exception& e) {
            refuse("frame \"" + name + "\": " + e.what());
        }
    }
}

// "name.png", "name.jpg" or "folder/name.jpg": nothing that climbs out of the resolution folder.
bool isPictureName(const std::string& name) {
    // Splits at the first slash. A second one ends up in the file part, where plain refuses it, so
    // deeper folders are not possible.
    const std::size_t slash = name.find('/');
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    // The "x" stands for a missing folder so that the check passes. A name that starts with a
    // slash gives an empty folder instead and is refused.
    const std::string folder = slash == std::string::npos ? "x" : name.substr(0, slash);
    const auto plain = [](const std::string& part) {
        return !part.empty() && part.find('/') == std::string::npos && part.find("..") == std::string::npos &&
               part.find('\\') == std::string::npos;
    };
    const auto endsWith = [&](const char* tail) {
        const std::size_t n = std::char_traits<char>::length(tail);
        // Longer than the ending, not equal to it, so a bare ".png" has no stem and is refused.
        // Case matters: ".PNG" does not match.
        return file.size() > n && file.compare(file.size() - n, n, tail) == 0;
    };
    return plain(folder) && plain(file) && (endsWith(".png") || endsWith(".jpg"));
}

}  // namespace

// Palette names are tried first and must match exactly. When it returns false, the output colour
// is left untouched.
bool ManifestReader::colourOf(const std::string& text, Colour& out) {
    for (const Named& named : kPalette) {
        if (text == named.name) {
            out = fromRgba(named.rgba);
            return true;
        }
    }
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
        return false;
    }
    // Checked digit by digit because strtoul would stop quietly at the first bad character and
    // return what it had so far.
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    unsigned rgba = static_cast<unsigned>(std::strtoul(text.c_str() + 1, nullptr, 16));
    // Six digits lack the alpha, so they move up a byte and get full opacity: "#1C1E16" becomes
    // 0x1C1E16FF, the same as "ink".
    if (text.size() == 7) {
        rgba = (rgba << 8) | 0xFF;
    }
    out = fromRgba(rgba);
    return true;
}

// Returns true with the manifest filled, or false with the reason and an empty manifest. The error
// text is not touched on success.
bool ManifestReader::read(const std::string& text, Manifest& out, std::string& error) {
    out = Manifest();
    // With exceptions turned off, broken JSON comes back as a discarded value, which the next test
    // catches.
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = "not a JSON object";
        return false;
    }
    try {
        const bool sheet = root.contains("sheet");
        const bool art = root.contains("art");
        if (art) {
            if (root["art"] != "battlefield") {
                refuse("\"art\" names the tool's drawn art: \"battlefield\"");
            }
            out.battlefieldArt = true;
        }
        // The first part refuses a manifest with both "sheet" and "pictures" or with neither. The
        // second counts keys: a sheet has two, pictures one, and "art" adds one, so stray keys are
        // refused. It cannot tell which keys they are, hence the separate test for "frames" below.
        if (sheet == root.contains("pictures") || root.size() != (sheet ? 2u : 1u) + (art ? 1u : 0u)) {
            refuse("a manifest is {\"sheet\": name, \"frames\": [...]} or {\"pictures\": [...]}, "
                   "with \"art\" optional");
        }
        if (sheet) {
            if (!root["sheet"].is_string() || root["sheet"].get<std::string>().empty() || !root.contains("frames")) {
                refuse("a sheet needs a name and frames");
            }
            out.sheet = root["sheet"].get<std::string>();
            if (out.sheet.find('/') != std::string::npos || out.sheet.find("..") != std::string::npos) {
                refuse("a sheet's name is a plain file name");
            }
            frames(root["frames"], out);
        } else if (art) {
            // The art draws named pictures; the manifest lists the names the build writes.
            if (!root["pictures"].is_array()) {
                refuse("the pictures must be a list");
            }
            for (const json& item : root["pictures"]) {
                if (!item.is_object() || item.size() != 1 || !item.contains("name") || !item["name"].is_string()) {
                    refuse("a picture of the art is {\"name\": file}");
                }
                // Just the name is set; the entry carries no size or shapes, since any key besides
                // "name" was refused above.
                Frame named;
                named.name = item["name"].get<std::string>();
                out.frames.push_back(named);
            }
        } else {
            frames(root["pictures"], out);
        }
        // Pictures become files of their own, so their names must be file names. Frames inside a
        // sheet are not held to this.
        if (!sheet) {
            for (const Frame& frame : out.frames) {
                if (!isPictureName(frame.name)) {
                    refuse("a picture's name is a \".png\" or \".jpg\" file name, in at most one plain folder: " +
                           frame.name);
                }
            }
        }
    } catch (const Refusal& refusal) {
        error = refusal.reason;
        // Frames read before the failure are already in the list, so it is cleared and the caller
        // does not see half a manifest.
        out = Manifest();
        return false;
    } catch (const json::exception& e) {
        error = e.what();
        out = Manifest();
        return false;
    }
    return true;
}

}  // namespace sheets
