/*
 * Turns the text of an XML property list into a Value tree. pugixml first builds a node tree from
 * the buffer; a reader then finds the single root value and descends through it, with containers
 * calling back into the same dispatch for their children at a depth raised by one. A failure
 * travels straight up as false to the entry point, which copies out the recorded message. The
 * caller's result is filled in just once, after the whole tree has been accepted.
 */
#include "engine/platform/PlistParser.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <pugixml.hpp>

namespace engine {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isBlank(const char* text) {
    for (; *text; ++text) {
        if (!isSpace(*text)) {
            return false;
        }
    }
    return true;
}

// Text of nothing but white space comes back empty: the first loop runs to the end, so the second
// has nothing left to drop.
std::string trimmed(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && isSpace(text[first])) {
        ++first;
    }
    while (last > first && isSpace(text[last - 1])) {
        --last;
    }
    return text.substr(first, last - first);
}

// Walks the parsed tree into a Value; the first fault wins, with the line it sits on.
class Reader {
public:
    // Keeps the caller's pointer without copying, so the buffer must outlive the reader. It is
    // used only to count lines for messages.
    Reader(const char* data, std::size_t size) : data_(data), size_(size) {}

    // Accepts one top-level element, with blank text allowed around it. A root with a name other
    // than <plist> is itself taken as the value, so a bare <dict> reads the same as a wrapped one.
    bool document(const pugi::xml_document& doc, Value& root) {
        pugi::xml_node top;
        for (pugi::xml_node node : doc.children()) {
            if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
                if (!isBlank(node.value())) {
                    return fail(node, "content outside the root element");
                }
            } else if (node.type() == pugi::node_element) {
                if (top) {
                    return fail(node, "content after the root element");
                }
                top = node;
            }
        }
        // The fragment option makes pugixml accept input without an element, so a blank buffer is
        // caught here.
        if (!top) {
            return fail(doc, "no root element");
        }
        if (std::strcmp(top.name(), "plist") != 0) {
            return value(top, 1, root);
        }
        pugi::xml_node inner;
        for (pugi::xml_node node : top.children()) {
            if (isIgnorable(node)) {
                continue;
            }
            if (node.type() != pugi::node_element) {
                return fail(node, "text in <plist>");
            }
            if (inner) {
                return fail(node, "<plist> holds more than one value");
            }
            inner = node;
        }
        if (!inner) {
            return fail(top, "<plist> holds no value");
        }
        return value(inner, 1, root);
    }

    // Sets the message for a parse the library refused.
    void refused(const pugi::xml_parse_result& result) {
        error_ = "line " + std::to_string(lineAt(result.offset)) + ": " + result.description();
    }

    const std::string& error() const { return error_; }

private:
    long lineAt(std::ptrdiff_t offset) const {
        const std::size_t end = offset < 0 ? 0 : std::min(size_, static_cast<std::size_t>(offset));
        return 1 + std::count(data_, data_ + end, '\n');
    }

    // Returns false so that a caller can record the fault and leave in one statement.
    bool fail(const pugi::xml_node& node, const std::string& message) {
        if (error_.empty()) {
            error_ = "line " + std::to_string(lineAt(node.offset_debug())) + ": " + message;
        }
        return false;
    }

    // White space between elements (comments and processing instructions are not kept).
    static bool isIgnorable(const pugi::xml_node& node) {
        // A CDATA section is not ignorable even when blank, so inside a container it is refused as
        // text.
        return node.type() == pugi::node_pcdata && isBlank(node.value());
    }

    // The character data of a scalar element (text and CDATA sections joined).
    bool text(const pugi::xml_node& element, std::string& out) {
        out.clear();
        for (pugi::xml_node node : element.children()) {
            if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
                out += node.value();
            } else if (node.type() == pugi::node_element) {
                return fail(node, std::string("<") + node.name() + "> inside <" + element.name() + ">");
            }
        }
        return true;
    }

    // Tries int, then unsigned int, then double: 2147483647 stays an int, 2147483648 becomes an
    // unsigned int, and 4294967296 or -2147483649 becomes a double. Beyond 2^53 a double may lose
    // the low digits.
    bool integer(const pugi::xml_node& node, const std::string& raw, Value& out) {
        const std::string digits = trimmed(raw);
        // std::from_chars takes a minus sign but no plus, so a leading '+' is stepped over first.
        const char* first = digits.data() + (!digits.empty() && digits[0] == '+' ? 1 : 0);
        const char* last = digits.data() + digits.size();
        long long n = 0;
        const auto result = std::from_chars(first, last, n);
        // The end pointer must reach the end of the text, otherwise "12px" would pass as 12. Empty
        // text fails here too.
        if (result.ec == std::errc() && result.ptr == last) {
            if (n >= INT_MIN && n <= INT_MAX) {
                out = static_cast<int>(n);
            } else if (n > INT_MAX && n <= static_cast<long long>(UINT_MAX)) {
                out = static_cast<unsigned int>(n);
            } else {
                out = static_cast<double>(n);
            }
            return true;
        }
        // Too large for a long long: from_chars still moves its pointer past all the digits, so
        // trailing junk can be told apart. 99999999999999999999 is then read again as a double,
        // about 1e20.
        if (result.ec == std::errc::result_out_of_range && result.ptr == last) {
            double big = 0.0;
            const auto asReal = std::from_chars(first, last, big);
            if (asReal.ec == std::errc() && asReal.ptr == last) {
                out = big;
                return true;
            }
        }
        return fail(node, "bad integer \"" + digits + "\"");
    }

    bool real(const pugi::xml_node& node, const std::string& raw, Value& out) {
        const std::string digits = trimmed(raw);
        const char* first = digits.data() + (!digits.empty() && digits[0] == '+' ? 1 : 0);
        const char* last = digits.data() + digits.size();
        double d = 0.0;
        const auto result = std::from_chars(first, last, d);
        // Refuses empty text, trailing characters and numbers outside the range of a double such
        // as "1e999"; "1e3" is accepted and gives 1000.
        if (result.ec != std::errc() || result.ptr != last || first == last) {
            return fail(node, "bad real \"" + digits + "\"");
        }
        out = d;
        return true;
    }

    // Chooses the reader by element name, matched exactly, so "Dict" ends at the unknown-element
    // error. `out` is set only on success.
    bool value(const pugi::xml_node& node, int depth, Value& out) {
        const std::string name = node.name();
        if (name == "dict" || name == "array") {
            // Only containers are measured, since scalars do not recurse. With a limit of 64, the
            // 64th nested container is accepted along with its scalars at depth 65, and a
            // container at depth 65 is refused before its children are visited.
            if (depth > PlistParser::kMaxDepth) {
                return fail(node, "nested deeper than " + std::to_string(PlistParser::kMaxDepth) + " levels");
            }
            return name == "dict" ? dict(node, depth, out) : array(node, depth, out);
        }
        std::string content;
        if (name == "string" || name == "date" || name == "data" || name == "integer" || name == "real") {
            if (!text(node, content)) {
                return false;
            }
            if (name == "integer") {
                return integer(node, content, out);
            }
            if (name == "real") {
                return real(node, content, out);
            }
            // A string keeps its outer white space, a date loses it at both ends, and data loses
            // it throughout, so the wrapped lines "AB" and "CD" join to "ABCD".
            if (name == "date") {
                content = trimmed(content);
            } else if (name == "data") {
                content.erase(std::remove_if(content.begin(), content.end(), isSpace), content.end());
            }
            out = std::move(content);
            return true;
        }
        if (name == "true" || name == "false") {
            if (!text(node, content)) {
                return false;
            }
            if (!trimmed(content).empty()) {
                return fail(node, "<" + name + "> holds text");
            }
            out = (name == "true");
            return true;
        }
        return fail(node, "unknown element <" + name + ">");
    }

    // Children must alternate between key and value. keyNode holds the key waiting for its value
    // and is null when a key is due; the node is tested and not the string, because an empty <key>
    // is accepted as a name.
    bool dict(const pugi::xml_node& node, int depth, Value& out) {
        ValueMap map;
        pugi::xml_node keyNode;
        std::string key;
        for (pugi::xml_node child : node.children()) {
            if (isIgnorable(child)) {
                continue;
            }
            if (child.type() != pugi::node_element) {
                return fail(child, "text in <dict>");
            }
            if (!keyNode) {
                if (std::strcmp(child.name(), "key") != 0) {
                    return fail(child, std::string("<") + child.name() + "> in <dict> without a <key>");
                }
                if (!text(child, key)) {
                    return false;
                }
                keyNode = child;
                continue;
            }
            Value item;
            // A second <key> in a row arrives here as a value and fails as an unknown element.
            if (!value(child, depth + 1, item)) {
                return false;
            }
            map[key] = std::move(item);  // a repeated key: the later value wins
            keyNode = pugi::xml_node();
        }
        // The children ran out while a key was still waiting; the line reported is that of the
        // key.
        if (keyNode) {
            return fail(keyNode, "key \"" + key + "\" has no value");
        }
        out = std::move(map);
        return true;
    }

    // Items keep their document order. They are gathered in a local vector, so a fault in one
    // drops those already read.
    bool array(const pugi::xml_node& node, int depth, Value& out) {
        ValueVector items;
        for (pugi::xml_node child : node.children()) {
            if (isIgnorable(child)) {
                continue;
            }
            if (child.type() != pugi::node_element) {
                return fail(child, "text in <array>");
            }
            Value item;
            if (!value(child, depth + 1, item)) {
                return false;
            }
            items.push_back(std::move(item));
        }
        out = std::move(items);
        return true;
    }

    const char* data_;
    std::size_t size_;
    std::string error_;
};

}  // namespace

bool PlistParser::parse(const char* data, std::size_t size, Value& root, std::string& error) {
    // Both outputs are cleared before anything can fail, so a reused `root` or `error` does not
    // carry over an earlier result.
    root = Value();
    error.clear();
    if (data == nullptr) {
        error = "no data";
        return false;
    }
    // Escapes decoded (unknown entities stay as written), line ends normalised, CDATA and
    // all white space kept (text after the root is seen, so refused); the DOCTYPE is skipped
    // and nothing it names is ever fetched.
    constexpr unsigned int kOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol |
                                      pugi::parse_ws_pcdata | pugi::parse_fragment;
    pugi::xml_document doc;
    // The reader gets the caller's bytes, while load_buffer decodes in its own copy, so the line
    // counts are taken from unchanged text.
    Reader reader(data, size);
    const pugi::xml_parse_result result = doc.load_buffer(data, size, kOptions, pugi::encoding_utf8);
    if (!result) {
        reader.refused(result);
        error = reader.error();
        return false;
    }
    Value parsed;
    if (!reader.document(doc, parsed)) {
        error = reader.error();
        return false;
    }
    root = std::move(parsed);
    return true;
}

}  // namespace engine
