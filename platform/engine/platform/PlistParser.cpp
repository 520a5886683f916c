#include "engine/platform/PlistParser.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

namespace engine {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

void appendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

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

struct Tag {
    bool closing = false;
    bool selfClosing = false;
    std::string name;
};

class Reader {
public:
    Reader(const char* data, std::size_t size) : begin_(data), p_(data), end_(data + size) {}

    bool document(Value& root) {
        static constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
        if (startsWith(kByteOrderMark)) {
            p_ += 3;
        }
        Tag tag;
        if (!skipMisc() || !expectStartTag(tag, "the root element")) {
            return false;
        }
        if (tag.name == "plist") {
            if (tag.selfClosing) {
                return fail("<plist> holds no value");
            }
            Tag inner;
            if (!skipMisc() || !readTagHere(inner, "a value in <plist>")) {
                return false;
            }
            if (inner.closing) {
                return fail("<plist> holds no value");
            }
            if (!value(inner, 1, root) || !skipMisc()) {
                return false;
            }
            Tag close;
            if (!readTagHere(close, "</plist>")) {
                return false;
            }
            if (!close.closing || close.name != "plist") {
                return fail("<plist> holds more than one value");
            }
        } else if (!value(tag, 1, root)) {
            return false;
        }
        if (!skipMisc()) {
            return false;
        }
        if (p_ != end_) {
            return fail("content after the root element");
        }
        return true;
    }

    std::string error() const { return error_; }

private:
    bool fail(const std::string& message) {
        if (error_.empty()) {
            const long line = 1 + std::count(begin_, p_, '\n');
            error_ = "line " + std::to_string(line) + ": " + message;
        }
        return false;
    }

    bool startsWith(const char* text) const {
        const size_t length = std::strlen(text);
        return static_cast<size_t>(end_ - p_) >= length && std::memcmp(p_, text, length) == 0;
    }

    // Moves past `terminator`; false when the input ends first.
    bool skipPast(const char* terminator) {
        const size_t length = std::strlen(terminator);
        const char* found = std::search(p_, end_, terminator, terminator + length);
        if (found == end_) {
            return false;
        }
        p_ = found + length;
        return true;
    }

    bool skipDoctype() {
        // Quoted identifiers and an internal subset may hold '>'; nothing in it is fetched or used.
        int bracketDepth = 0;
        char quote = 0;
        for (; p_ < end_; ++p_) {
            const char c = *p_;
            if (quote != 0) {
                quote = (c == quote) ? 0 : quote;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++bracketDepth;
            } else if (c == ']') {
                --bracketDepth;
            } else if (c == '>' && bracketDepth <= 0) {
                ++p_;
                return true;
            }
        }
        return fail("unterminated DOCTYPE");
    }

    // Skips white space, comments, processing instructions and DOCTYPE.
    bool skipMisc() {
        while (p_ < end_) {
            if (isSpace(*p_)) {
                ++p_;
            } else if (startsWith("<!--")) {
                if (!skipPast("-->")) {
                    return fail("unterminated comment");
                }
            } else if (startsWith("<?")) {
                if (!skipPast("?>")) {
                    return fail("unterminated processing instruction");
                }
            } else if (startsWith("<!DOCTYPE")) {
                if (!skipDoctype()) {
                    return false;
                }
            } else {
                break;
            }
        }
        return true;
    }

    bool readName(std::string& name) {
        if (p_ >= end_ || !isNameStart(*p_)) {
            return fail("bad element or attribute name");
        }
        const char* start = p_;
        while (p_ < end_ && isNameChar(*p_)) {
            ++p_;
        }
        name.assign(start, p_);
        return true;
    }

    void skipSpaces() {
        while (p_ < end_ && isSpace(*p_)) {
            ++p_;
        }
    }

    // Reads the tag that starts at the current position; `expected` names what should be here.
    bool readTagHere(Tag& tag, const char* expected) {
        if (p_ >= end_) {
            return fail(std::string("input ends where ") + expected + " was expected");
        }
        if (*p_ != '<') {
            return fail(std::string("text where ") + expected + " was expected");
        }
        ++p_;
        tag = Tag();
        if (p_ < end_ && *p_ == '/') {
            ++p_;
            tag.closing = true;
            if (!readName(tag.name)) {
                return false;
            }
            skipSpaces();
            if (p_ >= end_ || *p_ != '>') {
                return fail("unterminated </" + tag.name + ">");
            }
            ++p_;
            return true;
        }
        if (!readName(tag.name)) {
            return false;
        }
        for (;;) {
            skipSpaces();
            if (p_ >= end_) {
                return fail("unterminated <" + tag.name + ">");
            }
            if (*p_ == '>') {
                ++p_;
                return true;
            }
            if (*p_ == '/') {
                if (p_ + 1 < end_ && p_[1] == '>') {
                    p_ += 2;
                    tag.selfClosing = true;
                    return true;
                }
                return fail("stray '/' in <" + tag.name + ">");
            }
            std::string attribute;
            if (!readName(attribute)) {
                return false;
            }
            skipSpaces();
            if (p_ >= end_ || *p_ != '=') {
                return fail("attribute " + attribute + " has no value");
            }
            ++p_;
            skipSpaces();
            if (p_ >= end_ || (*p_ != '"' && *p_ != '\'')) {
                return fail("attribute " + attribute + " is not quoted");
            }
            const char quote = *p_++;
            const char* close = std::find(p_, end_, quote);
            if (close == end_) {
                return fail("unterminated attribute " + attribute);
            }
            p_ = close + 1;
        }
    }

    bool expectStartTag(Tag& tag, const char* expected) {
        if (!readTagHere(tag, expected)) {
            return false;
        }
        if (tag.closing) {
            return fail("unexpected </" + tag.name + ">");
        }
        return true;
    }

    // Decodes the reference at p_ (which is '&'); an unknown one is kept as written.
    void entity(std::string& out) {
        const char* semicolon = std::find(p_, std::min(end_, p_ + 12), ';');
        if (semicolon == std::min(end_, p_ + 12)) {
            out += *p_++;
            return;
        }
        const std::string name(p_ + 1, semicolon);
        static constexpr struct {
            const char* name;
            char text;
        } kNamed[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto& named : kNamed) {
            if (name == named.name) {
                out += named.text;
                p_ = semicolon + 1;
                return;
            }
        }
        if (name.size() >= 2 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const char* digits = name.data() + (hex ? 2 : 1);
            const char* digitsEnd = name.data() + name.size();
            unsigned long cp = 0;
            const auto result = std::from_chars(digits, digitsEnd, cp, hex ? 16 : 10);
            const bool valid = result.ec == std::errc() && result.ptr == digitsEnd && digits != digitsEnd &&
                               cp != 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
            if (valid) {
                appendUtf8(out, cp);
                p_ = semicolon + 1;
                return;
            }
        }
        out += *p_++;
    }

    // Appends text up to `limit` with line ends normalised to '\n'.
    void appendNormalised(std::string& out, const char* from, const char* limit) {
        for (const char* c = from; c < limit; ++c) {
            if (*c == '\r') {
                out += '\n';
                if (c + 1 < limit && c[1] == '\n') {
                    ++c;
                }
            } else {
                out += *c;
            }
        }
    }

    // Reads character data up to and including </element>.
    bool text(const std::string& element, std::string& out) {
        out.clear();
        while (p_ < end_) {
            const char c = *p_;
            if (c == '&') {
                entity(out);
            } else if (c != '<') {
                const char* stop = p_;
                while (stop < end_ && *stop != '<' && *stop != '&') {
                    ++stop;
                }
                appendNormalised(out, p_, stop);
                p_ = stop;
            } else if (startsWith("<!--")) {
                if (!skipPast("-->")) {
                    return fail("unterminated comment");
                }
            } else if (startsWith("<![CDATA[")) {
                p_ += 9;
                const char* start = p_;
                if (!skipPast("]]>")) {
                    return fail("unterminated CDATA section");
                }
                appendNormalised(out, start, p_ - 3);
            } else {
                Tag tag;
                if (!readTagHere(tag, ("</" + element + ">").c_str())) {
                    return false;
                }
                if (!tag.closing) {
                    return fail("<" + tag.name + "> inside <" + element + ">");
                }
                if (tag.name != element) {
                    return fail("</" + tag.name + "> closes <" + element + ">");
                }
                return true;
            }
        }
        return fail("unterminated <" + element + ">");
    }

    bool scalarText(const Tag& tag, std::string& out) {
        if (tag.selfClosing) {
            out.clear();
            return true;
        }
        return text(tag.name, out);
    }

    bool integer(const std::string& raw, Value& out) {
        const std::string digits = trimmed(raw);
        const char* first = digits.data() + (!digits.empty() && digits[0] == '+' ? 1 : 0);
        const char* last = digits.data() + digits.size();
        long long n = 0;
        const auto result = std::from_chars(first, last, n);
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
        if (result.ec == std::errc::result_out_of_range && result.ptr == last) {
            double big = 0.0;
            const auto asReal = std::from_chars(first, last, big);
            if (asReal.ec == std::errc() && asReal.ptr == last) {
                out = big;
                return true;
            }
        }
        return fail("bad integer \"" + digits + "\"");
    }

    bool real(const std::string& raw, Value& out) {
        const std::string digits = trimmed(raw);
        const char* first = digits.data() + (!digits.empty() && digits[0] == '+' ? 1 : 0);
        const char* last = digits.data() + digits.size();
        double d = 0.0;
        const auto result = std::from_chars(first, last, d);
        if (result.ec != std::errc() || result.ptr != last || first == last) {
            return fail("bad real \"" + digits + "\"");
        }
        out = d;
        return true;
    }

    bool value(const Tag& tag, int depth, Value& out) {
        const std::string& name = tag.name;
        if (name == "dict" || name == "array") {
            if (depth > PlistParser::kMaxDepth) {
                return fail("nested deeper than " + std::to_string(PlistParser::kMaxDepth) + " levels");
            }
            return name == "dict" ? dict(tag, depth, out) : array(tag, depth, out);
        }
        std::string content;
        if (name == "string" || name == "date" || name == "data" || name == "integer" || name == "real") {
            if (!scalarText(tag, content)) {
                return false;
            }
            if (name == "integer") {
                return integer(content, out);
            }
            if (name == "real") {
                return real(content, out);
            }
            if (name == "date") {
                content = trimmed(content);
            } else if (name == "data") {
                content.erase(std::remove_if(content.begin(), content.end(), isSpace), content.end());
            }
            out = std::move(content);
            return true;
        }
        if (name == "true" || name == "false") {
            if (!scalarText(tag, content)) {
                return false;
            }
            if (!trimmed(content).empty()) {
                return fail("<" + name + "> holds text");
            }
            out = (name == "true");
            return true;
        }
        return fail("unknown element <" + name + ">");
    }

    bool dict(const Tag& tag, int depth, Value& out) {
        ValueMap map;
        if (!tag.selfClosing) {
            for (;;) {
                Tag next;
                if (!skipMisc() || !readTagHere(next, "<key> or </dict>")) {
                    return false;
                }
                if (next.closing) {
                    if (next.name != "dict") {
                        return fail("</" + next.name + "> closes <dict>");
                    }
                    break;
                }
                if (next.name != "key") {
                    return fail("<" + next.name + "> in <dict> without a <key>");
                }
                std::string key;
                if (!scalarText(next, key)) {
                    return false;
                }
                Tag valueTag;
                if (!skipMisc() || !readTagHere(valueTag, "the value of key \"" + key + "\"")) {
                    return false;
                }
                if (valueTag.closing) {
                    return fail("key \"" + key + "\" has no value");
                }
                Value item;
                if (!value(valueTag, depth + 1, item)) {
                    return false;
                }
                map[key] = std::move(item);  // a repeated key: the later value wins
            }
        }
        out = std::move(map);
        return true;
    }

    bool readTagHere(Tag& tag, const std::string& expected) { return readTagHere(tag, expected.c_str()); }

    bool array(const Tag& tag, int depth, Value& out) {
        ValueVector items;
        if (!tag.selfClosing) {
            for (;;) {
                Tag next;
                if (!skipMisc() || !readTagHere(next, "a value or </array>")) {
                    return false;
                }
                if (next.closing) {
                    if (next.name != "array") {
                        return fail("</" + next.name + "> closes <array>");
                    }
                    break;
                }
                Value item;
                if (!value(next, depth + 1, item)) {
                    return false;
                }
                items.push_back(std::move(item));
            }
        }
        out = std::move(items);
        return true;
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    std::string error_;
};

}  // namespace

bool PlistParser::parse(const char* data, std::size_t size, Value& root, std::string& error) {
    root = Value();
    error.clear();
    if (data == nullptr) {
        error = "no data";
        return false;
    }
    Reader reader(data, size);
    Value parsed;
    if (!reader.document(parsed)) {
        error = reader.error();
        return false;
    }
    root = std::move(parsed);
    return true;
}

}  // namespace engine
