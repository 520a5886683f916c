/*
 * Turns a parameter object or array into indented text by walking it depth first. Both Dump
 * overloads start at level 1 and append to one string. Objects go through appendObject and
 * appendValue, and appendValue calls back into the container methods one level deeper. A
 * container's level is the indent of its contents, and its closing bracket stands one level
 * further left.
 */
#include "sfs2x/data/DumpWriter.h"

#include <cstdio>

#include "sfs2x/data/ISFSArray.h"
#include "sfs2x/data/ISFSObject.h"

namespace Sfs2X {

namespace {

// Four spaces a level: level 0 adds nothing, level 2 adds eight. Callers pass level or level - 1
// with level starting at 1, so the count never goes negative.
void indent(int level, std::string& out) { out.append(static_cast<std::size_t>(level) * 4, ' '); }

// Quoted, with quotes, backslashes and control bytes escaped so a text cannot break the lines.
void appendText(const std::string& text, std::string& out) {
    out += '"';
    // Read as unsigned so that bytes from 0x80 up, as in UTF-8 text, fail the < 0x20 test and pass
    // through unchanged.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            // An escape such as \x0a takes four characters and the terminating zero, so it fits.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

void appendFloat(float value, std::string& out) {
    char text[32];
    // Nine significant digits tell every float apart.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    out += text;
}

template <typename T, typename Append>
void appendList(const std::vector<T>& values, Append append, std::string& out) {
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The separator goes before every element but the first: 1, 2, 3 gives [1, 2, 3], and an
        // empty list gives [].
        if (i > 0) {
            out += ", ";
        }
        append(values[i], out);
    }
    out += ']';
}

}  // namespace

std::string DumpWriter::Dump(const ISFSObject& object) {
    std::string out;
    appendObject(object, 1, out);
    return out;
}

std::string DumpWriter::Dump(const ISFSArray& array) {
    std::string out;
    appendArray(array, 1, out);
    return out;
}

void DumpWriter::appendObject(const ISFSObject& object, int level, std::string& out) {
    // Levels 1 to 32 are written out and a container at level 33 becomes {...}. The test comes
    // before the keys are read, so even an empty object shows that way there.
    if (level > kMaxNestingLevels) {
        out += "{...}";
        return;
    }
    const std::vector<std::string> keys = object.GetKeys();
    if (keys.empty()) {
        out += "{}";
        return;
    }
    out += "{\n";
    for (const std::string& key : keys) {
        appendValue(object, key, level, out);
    }
    indent(level - 1, out);
    out += '}';
}

void DumpWriter::appendArray(const ISFSArray& array, int level, std::string& out) {
    if (level > kMaxNestingLevels) {
        out += "[...]";
        return;
    }
    if (array.Size() == 0) {
        out += "[]";
        return;
    }
    out += "[\n";
    for (std::size_t i = 0; i < array.Size(); ++i) {
        indent(level, out);
        // The element is dereferenced without a test, which relies on AddSFSObject storing an
        // empty object for null.
        appendObject(*array.GetSFSObject(i), level + 1, out);
        out += '\n';
    }
    indent(level - 1, out);
    out += ']';
}

void DumpWriter::appendValue(const ISFSObject& object, const std::string& key, int level, std::string& out) {
    // The key must be present, since the optional is dereferenced unchecked; appendObject passes
    // only keys from GetKeys of the same object.
    const SFSDataType type = *object.GetType(key);
    indent(level, out);
    out += '(';
    out += SFSDataTypeName(type);
    out += ") ";
    appendText(key, out);
    out += ": ";
    switch (type) {
        case SFSDataType::Null: out += "null"; break;
        case SFSDataType::Bool: out += object.GetBool(key) ? "true" : "false"; break;
        case SFSDataType::Int: out += std::to_string(object.GetInt(key)); break;
        case SFSDataType::Long: out += std::to_string(object.GetLong(key)); break;
        case SFSDataType::Float: appendFloat(object.GetFloat(key), out); break;
        case SFSDataType::UtfString: appendText(object.GetUtfString(key), out); break;
        case SFSDataType::IntArray:
            appendList(object.GetIntArray(key), [](std::int32_t v, std::string& o) { o += std::to_string(v); }, out);
            break;
        case SFSDataType::FloatArray: appendList(object.GetFloatArray(key), appendFloat, out); break;
        case SFSDataType::Object: appendObject(*object.GetSFSObject(key), level + 1, out); break;
        case SFSDataType::Array: appendArray(*object.GetSFSArray(key), level + 1, out); break;
    }
    out += '\n';
}

}  // namespace Sfs2X
