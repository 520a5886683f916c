/*
 * Reads a map document, from a file or from text, into a TileMapInfo. Both create functions make
 * the description, hand it to a TileMapParser by reference and let finish run the parser and
 * settle ownership. The parser checks the map's attributes first, then gathers the tile sets, then
 * walks layers, object groups and nested groups recursively, passing offset, opacity and
 * visibility down. Methods report failure by returning false, with the reason kept in error_, and
 * a description that was only partly filled is released instead of returned.
 */
#include "engine/tilemap/TileMapInfo.h"

#include <pugixml.hpp>

#include <charconv>
#include <cstdint>
#include <type_traits>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <utility>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/tilemap/TileDataDecoder.h"

namespace engine {

namespace {

// The largest tile edge accepted, in pixels: far above any tile picture, low enough that
// cell positions stay exact in floats.
constexpr int kMaxTilePixels = 4096;

// Keeps the final slash, so joinPath can simply append: "maps/a.tmx" gives "maps/". A bare file
// name gives an empty folder.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A rooted name ignores the folder. An empty name stays empty, so a missing image source does not
// turn into the path of the folder.
std::string joinPath(const std::string& folder, const std::string& name) {
    if (name.empty() || name.front() == '/') {
        return name;
    }
    return folder + name;
}

// Text of white space only returns early, because substr would throw on a start of npos. For " 12
// " first is 1 and the last kept index 2, giving length 2.
std::string trimmedCopy(const char* text) {
    std::string s(text);
    const std::size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return std::string();
    }
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Accepts text only when all of it is one number. std::from_chars takes no leading '+', so that is
// stepped over here. On false, out may already hold something: "12px" leaves 12 there.
template <class T>
bool parseNumber(const std::string& text, T& out) {
    if (text.empty()) {
        return false;
    }
    const char* begin = text.data();
    if (*begin == '+') {
        ++begin;
    }
    const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), out);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return false;
    }
    // std::from_chars reads "inf" and "nan" as valid floats; they are refused here so that they
    // never reach sizes and positions.
    if constexpr (std::is_floating_point_v<T>) {
        return std::isfinite(out);
    }
    return true;
}

}  // namespace

// Numbers the tiles row by row from the top left. With firstGid 1, 32 pixel tiles, spacing 2,
// margin 1 and a picture 136 wide, four columns fit; gid 6 is index 5, so column 1, row 1, at (35,
// 35). The gid must not be below firstGid, or the unsigned subtraction wraps to a huge index.
Rect TileSetInfo::getRectForGID(std::uint32_t gid, float imageWidth) const {
    const std::uint32_t index = (gid & ~kTileFlagsMask) - firstGid;
    const float stepX = tileSize.width + static_cast<float>(spacing);
    const float stepY = tileSize.height + static_cast<float>(spacing);
    // Tiles that fit across the picture between the two margins.
    const float usable = imageWidth - 2.f * static_cast<float>(margin) + static_cast<float>(spacing);
    // One spacing was added to the usable width because the last column has no gap after it. At
    // least one column is assumed, which keeps the modulo and division below from dividing by
    // zero.
    const std::uint32_t columns = stepX > 0.f && usable >= stepX ? static_cast<std::uint32_t>(usable / stepX) : 1u;
    return Rect(static_cast<float>(index % columns) * stepX + static_cast<float>(margin),
                static_cast<float>(index / columns) * stepY + static_cast<float>(margin), tileSize.width,
                tileSize.height);
}

// Reads one map document into a description; the first refusal ends the reading.
class TileMapParser {
public:
    // Keeps a reference to the description, which must outlive the parser.
    TileMapParser(TileMapInfo& info, std::string folder) : info_(info), folder_(std::move(folder)) {}

    // Node and attribute handles point into doc, so all reading happens inside this call and the
    // description receives copies of the strings.
    bool parse(const std::string& xml) {
        pugi::xml_document doc;
        // The default flags skip a DOCTYPE and expand only XML's own entities.
        const pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size());
        if (!result) {
            return fail(std::string("malformed XML (") + result.description() + " at byte " +
                        std::to_string(result.offset) + ")");
        }
        const pugi::xml_node map = doc.child("map");
        if (!map) {
            return fail("no <map> element");
        }
        return parseMap(map);
    }

    // Empty until something has been refused.
    const std::string& error() const { return error_; }

private:
    // Keeps the first reason, so a later and more general message cannot replace it. It always
    // returns false, which lets callers refuse in a single return statement.
    bool fail(std::string reason) {
        if (error_.empty()) {
            error_ = std::move(reason);
        }
        return false;
    }

    // Whole numbers within [low, high]; a missing attribute takes `fallback`, or fails when required.
    bool readInt(const pugi::xml_node& node, const char* name, int low, int high, bool required, int fallback,
                 int& out) {
        const pugi::xml_attribute attribute = node.attribute(name);
        if (!attribute) {
            if (required) {
                return fail(std::string("<") + node.name() + "> has no " + name);
            }
            out = fallback;
            return true;
        }
        // From here the attribute exists, so an empty one is refused even where a missing one
        // would take the fallback.
        const std::string text = trimmedCopy(attribute.value());
        long long value = 0;
        // Parsed as long long and compared before narrowing: 4294967297 fails the range check
        // instead of wrapping to 1, and the cast below loses nothing.
        if (!parseNumber(text, value) || value < low || value > high) {
            return fail(std::string("<") + node.name() + "> " + name + " '" + text.substr(0, 32) +
                        "' is not a whole number from " + std::to_string(low) + " to " + std::to_string(high));
        }
        out = static_cast<int>(value);
        return true;
    }

    // The fallback serves a missing attribute only; an empty or malformed one refuses the map.
    bool readFloat(const pugi::xml_node& node, const char* name, float fallback, float& out) {
        const pugi::xml_attribute attribute = node.attribute(name);
        if (!attribute) {
            out = fallback;
            return true;
        }
        const std::string text = trimmedCopy(attribute.value());
        if (!parseNumber(text, out)) {
            return fail(std::string("<") + node.name() + "> " + name + " '" + text.substr(0, 32) +
                        "' is not a number");
        }
        return true;
    }

    // A missing attribute means 0, the empty cell. The value is read as unsigned with its flag
    // bits still in it, so callers that need the bare number must mask it.
    bool readGid(const pugi::xml_node& node, const char* name, std::uint32_t& out) {
        const pugi::xml_attribute attribute = node.attribute(name);
        out = 0;
        if (!attribute) {
            return true;
        }
        const std::string text = trimmedCopy(attribute.value());
        if (!parseNumber(text, out)) {
            return fail(std::string("<") + node.name() + "> " + name + " '" + text.substr(0, 32) +
                        "' is not a tile number");
        }
        return true;
    }

    // Serves the map, its layers, object groups and single objects alike. An owner without a
    // properties element simply adds nothing, and of two properties with the same name the later
    // one wins.
    bool parseProperties(const pugi::xml_node& owner, ValueMap& properties) {
        for (const pugi::xml_node& property : owner.child("properties").children("property")) {
            const std::string name = property.attribute("name").value();
            const std::string type = property.attribute("type").value();
            // Long texts are written as the element's content instead of a value attribute.
            const pugi::xml_attribute valueAttribute = property.attribute("value");
            const std::string text = valueAttribute ? valueAttribute.value() : property.text().get();
            if (type == "int") {
                int value = 0;
                if (!parseNumber(trimmedCopy(text.c_str()), value)) {
                    return fail("property '" + name + "' is not a whole number");
                }
                properties[name] = Value(value);
            } else if (type == "float") {
                float value = 0.f;
                if (!parseNumber(trimmedCopy(text.c_str()), value)) {
                    return fail("property '" + name + "' is not a number");
                }
                properties[name] = Value(value);
            } else if (type == "bool") {
                // Compared exactly, without trimming, so " true" or "1" is refused.
                if (text != "true" && text != "false") {
                    return fail("property '" + name + "' is not true or false");
                }
                properties[name] = Value(text == "true");
            } else {
                // A missing type, or one other than the three above, keeps its text unchanged.
                properties[name] = Value(text);
            }
        }
        return true;
    }

    // The order matters: sizes are stored before parseLayers runs, because parseObjectGroup needs
    // the map's height to turn y around.
    bool parseMap(const pugi::xml_node& map) {
        const std::string orientation = map.attribute("orientation").value();
        if (orientation != "orthogonal") {
            return fail("orientation '" + orientation + "' is not supported (only orthogonal)");
        }
        if (std::string(map.attribute("infinite").value()) == "1") {
            return fail("infinite maps are not supported");
        }
        int width = 0, height = 0, tileWidth = 0, tileHeight = 0;
        // The bounds start at 1, so later code can count on a map and tiles that are not empty.
        if (!readInt(map, "width", 1, kMaxTileMapCells, true, 0, width) ||
            !readInt(map, "height", 1, kMaxTileMapCells, true, 0, height) ||
            !readInt(map, "tilewidth", 1, kMaxTilePixels, true, 0, tileWidth) ||
            !readInt(map, "tileheight", 1, kMaxTilePixels, true, 0, tileHeight)) {
            return false;
        }
        info_.orientation_ = TileMapOrientation::ORTHOGONAL;
        info_.mapSize_ = Size(static_cast<float>(width), static_cast<float>(height));
        info_.tileSize_ = Size(static_cast<float>(tileWidth), static_cast<float>(tileHeight));
        if (!parseProperties(map, info_.properties_)) {
            return false;
        }
        // Tile sets get a pass of their own over the direct children, so their place among the
        // layers makes no difference.
        for (const pugi::xml_node& child : map.children()) {
            if (std::string(child.name()) == "tileset" && !parseTileset(child)) {
                return false;
            }
        }
        // The top level starts visible, at full opacity and at depth 0.
        return parseLayers(map, Inherited{});
    }

    // What a group hands to the layers inside it.
    struct Inherited {
        Vec2 offset;  // pixels, x right and y down as the editor counts
        float opacity = 1.f;
        bool visible = true;
        // Number of group elements around this one, counting the element itself when it is a
        // group.
        int depth = 0;
    };

    // The layers and object groups of the map or of a group, in file order; a group's offset
    // adds to its layers', its opacity multiplies theirs, and a hidden group hides them.
    bool parseLayers(const pugi::xml_node& parent, const Inherited& inherited) {
        for (const pugi::xml_node& child : parent.children()) {
            const std::string name = child.name();
            Inherited own;
            const bool known = name == "layer" || name == "objectgroup" || name == "group";
            // Attributes are read only for the three known kinds, so an odd value on another
            // element does not refuse the map.
            if (known && !readInherited(child, inherited, own)) {
                return false;
            }
            bool ok = true;
            if (name == "layer") {
                ok = parseLayer(child, own);
            } else if (name == "objectgroup") {
                ok = parseObjectGroup(child, own);
            } else if (name == "group") {
                // Tested before descending, which bounds the recursion however deeply a file nests
                // its groups.
                if (own.depth > kMaxGroupDepth) {
                    return fail("group '" + std::string(child.attribute("name").value()) + "' nests deeper than " +
                                std::to_string(kMaxGroupDepth) + " groups");
                }
                ok = parseLayers(child, own);
            }  // tile sets are read first; image layers and editor settings are not drawn here
            if (!ok) {
                return false;
            }
        }
        return true;
    }

    // Combines the element's own values with those from outside. A group at opacity 0.5 and
    // offsetx 10 holding a layer at 0.5 and 5 gives that layer 0.25 and 15. Inside a hidden group
    // the layer stays hidden even if it is marked visible.
    bool readInherited(const pugi::xml_node& element, const Inherited& inherited, Inherited& own) {
        int visible = 1;
        float opacity = 1.f, offsetX = 0.f, offsetY = 0.f;
        if (!readInt(element, "visible", 0, 1, false, 1, visible) || !readFloat(element, "opacity", 1.f, opacity) ||
            !readFloat(element, "offsetx", 0.f, offsetX) || !readFloat(element, "offsety", 0.f, offsetY)) {
            return false;
        }
        own.offset = inherited.offset + Vec2(offsetX, offsetY);
        // Clamped to 0 to 1 before multiplying, so an opacity of 2 cannot lift a layer above what
        // its group allows.
        own.opacity = inherited.opacity * (opacity < 0.f ? 0.f : (opacity > 1.f ? 1.f : opacity));
        own.visible = inherited.visible && visible != 0;
        own.depth = std::string(element.name()) == "group" ? inherited.depth + 1 : inherited.depth;
        return true;
    }

    // The first number is taken from the map's own element even for an external set, since it
    // depends on the map that uses the set. Its upper bound keeps it clear of the flag bits.
    bool parseTileset(const pugi::xml_node& element) {
        TileSetInfo tileset;
        int firstGid = 0;
        if (!readInt(element, "firstgid", 1, static_cast<int>(~kTileFlagsMask), true, 0, firstGid)) {
            return false;
        }
        tileset.firstGid = static_cast<std::uint32_t>(firstGid);
        const std::string source = element.attribute("source").value();
        // An embedded tile set names its image relative to the map's folder.
        if (source.empty()) {
            return readTilesetBody(element, folder_, tileset);
        }
        // An external tile set: its own file, its image named from its own folder.
        const std::string path = joinPath(folder_, source);
        const std::string text = FileUtils::getInstance()->getStringFromFile(path);
        if (text.empty()) {
            return fail("tile set '" + path + "' cannot be read");
        }
        pugi::xml_document doc;
        const pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size());
        if (!result) {
            return fail("tile set '" + path + "': malformed XML (" + result.description() + ")");
        }
        const pugi::xml_node root = doc.child("tileset");
        if (!root) {
            return fail("tile set '" + path + "' has no <tileset> element");
        }
        // Only one step outward is followed, so tile set files cannot send the parser round in a
        // circle.
        if (root.attribute("source")) {
            return fail("tile set '" + path + "' names another tile set file");
        }
        // For a map in "maps/" with source "sets/t.tsx", an image "t.png" becomes
        // "maps/sets/t.png".
        return readTilesetBody(root, folderOf(path), tileset);
    }

    bool readTilesetBody(const pugi::xml_node& element, const std::string& folder, TileSetInfo& tileset) {
        tileset.name = element.attribute("name").value();
        int tileWidth = 0, tileHeight = 0;
        if (!readInt(element, "tilewidth", 1, kMaxTilePixels, true, 0, tileWidth) ||
            !readInt(element, "tileheight", 1, kMaxTilePixels, true, 0, tileHeight) ||
            !readInt(element, "spacing", 0, kMaxTilePixels, false, 0, tileset.spacing) ||
            !readInt(element, "margin", 0, kMaxTilePixels, false, 0, tileset.margin)) {
            return false;
        }
        tileset.tileSize = Size(static_cast<float>(tileWidth), static_cast<float>(tileHeight));
        // The image is optional: without it the source stays as the description's default. A width
        // or height of 0 means that the file gave none.
        if (const pugi::xml_node image = element.child("image")) {
            tileset.imageSource = joinPath(folder, image.attribute("source").value());
            int imageWidth = 0, imageHeight = 0;
            if (!readInt(image, "width", 0, Image::kMaxDimension, false, 0, imageWidth) ||
                !readInt(image, "height", 0, Image::kMaxDimension, false, 0, imageHeight)) {
                return false;
            }
            tileset.imageSize = Size(static_cast<float>(imageWidth), static_cast<float>(imageHeight));
        }
        info_.tilesets_.push_back(std::move(tileset));
        return true;
    }

    // Gathers the layer in a local and adds it to the description only once its data has decoded
    // to the full number of cells.
    bool parseLayer(const pugi::xml_node& element, const Inherited& inherited) {
        TileLayerInfo layer;
        layer.name = element.attribute("name").value();
        int width = 0, height = 0;
        if (!readInt(element, "width", 1, kMaxTileMapCells, true, 0, width) ||
            !readInt(element, "height", 1, kMaxTileMapCells, true, 0, height)) {
            return false;
        }
        layer.layerSize = Size(static_cast<float>(width), static_cast<float>(height));
        layer.visible = inherited.visible;
        // The inherited opacity lies within 0 to 1, so the result fits a byte; 0.5 gives 127.5,
        // which rounds to 128.
        layer.opacity = static_cast<std::uint8_t>(std::lround(inherited.opacity * 255.f));
        layer.offset = inherited.offset;
        if (!parseProperties(element, layer.properties)) {
            return false;
        }
        const pugi::xml_node data = element.child("data");
        if (!data) {
            return fail("layer '" + layer.name + "' has no data");
        }
        if (data.child("chunk")) {
            return fail("layer '" + layer.name + "' is chunked (infinite maps are not supported)");
        }
        // Taken from the layer's own size, not the map's. Both factors are widened first so that
        // the product is not computed in int.
        const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        const std::string encoding = data.attribute("encoding").value();
        const std::string compression = data.attribute("compression").value();
        std::string reason;
        bool ok = false;
        // Each branch leaves either ok true or a reason for the shared refusal below. Without an
        // encoding the cells are child elements, to which no compression can apply.
        if (encoding.empty()) {
            ok = compression.empty() ? readTileElements(data, count, layer.gids, reason) : false;
            if (!compression.empty()) {
                reason = "compression '" + compression + "' without an encoding";
            }
        } else if (encoding == "csv") {
            ok = compression.empty() ? TileDataDecoder::decodeCsv(data.text().get(), count, layer.gids, reason)
                                     : false;
            if (!compression.empty()) {
                reason = "compression '" + compression + "' on CSV data";
            }
        } else if (encoding == "base64") {
            // NONE stays in place when the attribute is missing, which means plain base64 of the
            // numbers.
            TileDataDecoder::Compression kind = TileDataDecoder::Compression::NONE;
            if (compression == "zlib") {
                kind = TileDataDecoder::Compression::ZLIB;
            } else if (compression == "gzip") {
                kind = TileDataDecoder::Compression::GZIP;
            } else if (!compression.empty()) {
                return fail("layer '" + layer.name + "': compression '" + compression + "' is not supported");
            }
            ok = TileDataDecoder::decodeBase64(data.text().get(), kind, count, layer.gids, reason);
        } else {
            reason = "encoding '" + encoding + "' is not supported";
        }
        if (!ok) {
            return fail("layer '" + layer.name + "': " + reason);
        }
        info_.layers_.push_back(std::move(layer));
        return true;
    }

    // The oldest form: one <tile gid="..."/> per cell.
    bool readTileElements(const pugi::xml_node& data, std::size_t count, std::vector<std::uint32_t>& gids,
                          std::string& reason) {
        gids.clear();
        for (const pugi::xml_node& tile : data.children("tile")) {
            // Checked before adding, so a file with too many elements is refused at the first
            // extra one.
            if (gids.size() == count) {
                reason = "more than " + std::to_string(count) + " tiles";
                return false;
            }
            std::uint32_t gid = 0;
            if (!readGid(tile, "gid", gid)) {
                // readGid has put its message in error_. It is moved out and cleared, because fail
                // keeps the first text and parseLayer could then not add the layer's name.
                reason = error_;
                error_.clear();
                return false;
            }
            gids.push_back(gid);
        }
        if (gids.size() != count) {
            reason = std::to_string(gids.size()) + " tiles, want " + std::to_string(count);
            return false;
        }
        return true;
    }

    // Turns each object into a ValueMap with positions and sizes in points. The scale is applied
    // here, while reading, so a later change of the content scale does not reach these values.
    bool parseObjectGroup(const pugi::xml_node& element, const Inherited& inherited) {
        RefPtr<TileObjectGroup> group = TileObjectGroup::create();
        group->setGroupName(element.attribute("name").value());
        if (!parseProperties(element, group->getProperties())) {
            return false;
        }
        const float scale = Director::getInstance()->getContentScaleFactor();
        const float mapHeightPixels = info_.mapSize_.height * info_.tileSize_.height;
        for (const pugi::xml_node& object : element.children("object")) {
            int id = 0;
            std::uint32_t gid = 0;
            float x = 0.f, y = 0.f, width = 0.f, height = 0.f;
            if (!readInt(object, "id", 0, INT32_MAX, false, 0, id) || !readGid(object, "gid", gid) ||
                !readFloat(object, "x", 0.f, x) || !readFloat(object, "y", 0.f, y) ||
                !readFloat(object, "width", 0.f, width) || !readFloat(object, "height", 0.f, height)) {
                return false;
            }
            ValueMap entry;
            // Custom properties go in first; the built-in keys below then overwrite any of the
            // same name, so "x" or "name" always holds the object's own value.
            if (!parseProperties(object, entry)) {
                return false;
            }
            entry["name"] = Value(object.attribute("name").value());
            // Newer editors write the type as "class".
            entry["type"] = Value(object.attribute("type") ? object.attribute("type").value()
                                                           : object.attribute("class").value());
            entry["id"] = Value(id);
            // Only the bare tile number is kept; the flag bits are dropped.
            entry["gid"] = Value(static_cast<int>(gid & ~kTileFlagsMask));
            // The file counts y down from the top edge, to a tile object's bottom edge and to any
            // other object's top; the map counts up from the bottom to the object's bottom, in points.
            const float bottom = gid != 0 ? y : y + height;
            entry["x"] = Value((x + inherited.offset.x) / scale);
            // In a map 320 pixels high at scale 2, a plain object at y 64 with height 32 has its
            // bottom at 96 and gets (320 - 96) / 2 = 112. A tile object at the same y has its
            // bottom at 64 and gets 128. The group offset counts down, so it is subtracted.
            entry["y"] = Value((mapHeightPixels - bottom - inherited.offset.y) / scale);
            entry["width"] = Value(width / scale);
            entry["height"] = Value(height / scale);
            group->getObjects().emplace_back(std::move(entry));
        }
        info_.objectGroups_.push_back(group);
        return true;
    }

    // Borrowed; ownership stays with the create functions and finish.
    TileMapInfo& info_;
    // Empty or ending in a slash, as joinPath puts names straight after it.
    std::string folder_;
    std::string error_;
};

namespace {

// Takes over the reference that came with new: every failure releases it and returns null, while
// success passes it to the autorelease pool. The parser must have been built on this same info.
TileMapInfo* finish(TileMapInfo* info, TileMapParser& parser, const std::string& xml, const std::string& shownName) {
    bool ok = false;
    try {
        ok = parser.parse(xml);
    } catch (const std::exception& e) {
        // Only allocation can throw here; a map file must not take the caller down with it.
        ok = false;
        logError("tile map %s: %s", shownName.c_str(), e.what());
        info->release();
        return nullptr;
    }
    // The parser itself logs nothing; its reason is reported here, once, with the name of the map.
    if (!ok) {
        logError("tile map %s: %s", shownName.c_str(), parser.error().c_str());
        info->release();
        return nullptr;
    }
    info->autorelease();
    return info;
}

}  // namespace

// The folder comes from the resolved path, so tile sets and images are found beside the real file,
// while the description and the log keep the name the caller gave.
TileMapInfo* TileMapInfo::create(const std::string& filename) {
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(filename);
    const std::string text = path.empty() ? std::string() : files->getStringFromFile(path);
    if (text.empty()) {
        logError("tile map %s: file not found, unreadable or empty", filename.c_str());
        return nullptr;
    }
    auto* info = new TileMapInfo();
    info->filename_ = filename;
    TileMapParser parser(*info, folderOf(path));
    return finish(info, parser, text, filename);
}

// The text has no file name, so filename_ is left unset. The resource path stands in for the map's
// folder, and when it is empty the names in the text are used as they are.
TileMapInfo* TileMapInfo::createWithXML(const std::string& xml, const std::string& resourcePath) {
    std::string folder = resourcePath;
    // joinPath adds no separator of its own: without this, "maps" and "t.png" would become
    // "mapst.png".
    if (!folder.empty() && folder.back() != '/') {
        folder.push_back('/');
    }
    auto* info = new TileMapInfo();
    TileMapParser parser(*info, folder);
    return finish(info, parser, xml, "(text)");
}

}  // namespace engine
