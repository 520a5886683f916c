/*
 * Reads, adds, replaces and converts members of RapidJSON values, holding no state between calls.
 * Reads go through findMember and test the kind before taking a value. The addMember and putMember
 * overloads build a finished value with the given allocator, then hand it to append or put, which
 * alone change the object. Files run through parseFile, where LimitedParse feeds the reader's
 * events through DepthLimit into a document, and convert then rebuilds that document as engine
 * values. Parse and conversion share one depth limit, set so that whatever parses also converts.
 */
#include "JSONUtils.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "qv/core/Logger.h"

namespace {

using Value = JSONUtils::Value;
using Allocator = JSONUtils::Allocator;

// Deeper nesting than any of the game's files has. RapidJSON's reader and the conversion both
// recurse, so a file nested without end must not take the stack with it.
constexpr int kMaxDepth = 512;

// Hands the reader's events on to a document, and stops the parse (RapidJSON's "terminated"
// error) at the first container nested deeper than kMaxDepth.
template <class Handler>
class DepthLimit {
public:
    explicit DepthLimit(Handler& next) : next_(next) {}

    bool Null() { return next_.Null(); }
    bool Bool(bool b) { return next_.Bool(b); }
    bool Int(int i) { return next_.Int(i); }
    bool Uint(unsigned u) { return next_.Uint(u); }
    bool Int64(int64_t i) { return next_.Int64(i); }
    bool Uint64(uint64_t u) { return next_.Uint64(u); }
    bool Double(double d) { return next_.Double(d); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) { return next_.RawNumber(text, length, copy); }
    bool String(const char* text, rapidjson::SizeType length, bool copy) { return next_.String(text, length, copy); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return next_.Key(text, length, copy); }
    // When enter refuses, && keeps the event from the document, and the false return makes the
    // reader stop.
    bool StartObject() { return enter() && next_.StartObject(); }
    // The level is given back at each end, so siblings do not add up: [[],[]] never goes past
    // depth 2.
    bool EndObject(rapidjson::SizeType members) { return leave() && next_.EndObject(members); }
    bool StartArray() { return enter() && next_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { return leave() && next_.EndArray(elements); }

private:
    // The outermost container counts as 1, so 512 nested containers pass and the 513th is refused.
    bool enter() { return ++depth_ <= kMaxDepth; }
    bool leave() { return --depth_ >= 0; }

    Handler& next_;
    int depth_ = 0;
};

// Fills a document from a text with the default parse flags, as Document::Parse does, but
// through the depth limit.
class LimitedParse {
public:
    explicit LimitedParse(const std::string& text) : text_(text) {}

    // Document::Populate calls this with itself as the handler and takes over the parsed root only
    // when it returns true; after a failure the document keeps its former value.
    template <class Handler>
    bool operator()(Handler& document) {
        rapidjson::MemoryStream memory(text_.data(), text_.size());
        // Skips a UTF-8 byte order mark at the start of the text, which the reader alone would
        // report as an error.
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(memory);
        DepthLimit<Handler> limit(document);
        rapidjson::Reader reader;
        // The result is kept here because Populate, unlike Document::Parse, does not record it in
        // the document, whose HasParseError would go on reporting no error.
        result_ = reader.Parse<rapidjson::kParseDefaultFlags>(input, limit);
        return !result_.IsError();
    }
    const rapidjson::ParseResult& result() const { return result_; }

private:
    const std::string& text_;
    rapidjson::ParseResult result_;
};

// The first member of that name, or none; none also when the value is not an object.
const Value* findMember(const std::string& name, const Value& object) {
    if (!object.IsObject()) {
        return nullptr;
    }
    const auto it = object.FindMember(name.c_str());
    // The pointer leads into the object's own member storage. Adding a member can move that
    // storage, so use the pointer before the next addition.
    return it == object.MemberEnd() ? nullptr : &it->value;
}

Value* findMember(const std::string& name, Value& object) {
    return const_cast<Value*>(findMember(name, static_cast<const Value&>(object)));
}

// A text copied; a constant reference stays a reference; containers member by member.
Value deepCopy(const Value& source, Allocator& allocator) {
    if (source.IsObject()) {
        Value copy(rapidjson::kObjectType);
        for (auto it = source.MemberBegin(); it != source.MemberEnd(); ++it) {
            // Appending without a search keeps the member order and repeated names. Both
            // temporaries are moved into the copy, so nothing is copied twice.
            copy.AddMember(deepCopy(it->name, allocator), deepCopy(it->value, allocator), allocator);
        }
        return copy;
    }
    if (source.IsArray()) {
        Value copy(rapidjson::kArrayType);
        copy.Reserve(source.Size(), allocator);
        for (const Value& element : source.GetArray()) {
            copy.PushBack(deepCopy(element, allocator), allocator);
        }
        return copy;
    }
    // RapidJSON's own copy keeps constant text references and copies owned texts.
    return Value(source, allocator);
}

// The text goes into the allocator's memory, so the allocator must outlive the value. A null
// pointer becomes an empty text, since SetString has to measure what it is given.
Value makeText(const char* text, Allocator& allocator) {
    Value value;
    value.SetString(text ? text : "", allocator);
    return value;
}

bool refuseUnlessObject(const Value& object, const char* operation) {
    if (object.IsObject()) {
        return true;
    }
    qv::core::Logger::getSystemLogger().error("JSONUtils::%s: the target is not an object; nothing added", operation);
    return false;
}

// The new member's value is made before the object changes, so a value taken from the same
// object stays valid while it is copied.
void append(const std::string& name, Value&& value, Value& object, Allocator& allocator) {
    if (!refuseUnlessObject(object, "addMember")) {
        return;
    }
    // AddMember moves the contents out of value and leaves it null.
    object.AddMember(JSONUtils::makeKey(name, allocator), value, allocator);
}

// The value is complete before the search starts, so a member can be replaced by a part of itself:
// in {"a":{"b":1}}, putting the value of b under "a" gives {"a":1}.
void put(const std::string& name, Value&& value, Value& object, Allocator& allocator) {
    if (!refuseUnlessObject(object, "putMember")) {
        return;
    }
    if (Value* existing = findMember(name, object)) {
        // The swap keeps the key and the member's place, and the old value leaves with the
        // caller's temporary. Only the first match changes: putting 3 under "a" in {"a":1,"a":2}
        // leaves {"a":3,"a":2}.
        existing->Swap(value);
        return;
    }
    object.AddMember(JSONUtils::makeKey(name, allocator), value, allocator);
}

// Recurses once per level and fills out only when that level is complete; a false from below
// travels straight up and discards the half-built containers. The root comes in at depth 0, so the
// contents of the 512th nested container come in at 512 and still pass.
bool convert(const Value& value, int depth, engine::Value& out) {
    if (depth > kMaxDepth) {
        return false;
    }
    switch (value.GetType()) {
        case rapidjson::kNullType:
            out = engine::Value();
            return true;
        case rapidjson::kFalseType:
        case rapidjson::kTrueType:
            out = engine::Value(value.IsTrue());
            return true;
        case rapidjson::kStringType:
            // Taking the stored length keeps zero bytes inside the text, unlike getStringMember,
            // which stops at the first.
            out = engine::Value(std::string(value.GetString(), value.GetStringLength()));
            return true;
        case rapidjson::kNumberType:
            // In a parsed file the way a number is written decides: 1.0 becomes a double, 1 an
            // int.
            if (value.IsDouble()) {
                out = engine::Value(value.GetDouble());
            } else if (value.IsInt()) {
                // 2147483647 still goes this way; 2147483648 fits only unsigned and leaves the
                // next branch as -2147483648.
                out = engine::Value(value.GetInt());
            } else if (value.IsUint()) {
                // Above 2147483647 the low 32 bits read as a negative int, as the game's files expect.
                out = engine::Value(static_cast<int>(value.GetUint()));
            } else {
                // Integers outside both 32-bit ranges end here, such as 4294967296 or -2147483649.
                // Returning true lets the rest of the container convert.
                out = engine::Value();
            }
            return true;
        case rapidjson::kArrayType: {
            engine::ValueVector elements;
            elements.reserve(value.Size());
            for (const Value& element : value.GetArray()) {
                engine::Value converted;
                if (!convert(element, depth + 1, converted)) {
                    return false;
                }
                elements.push_back(std::move(converted));
            }
            out = engine::Value(std::move(elements));
            return true;
        }
        case rapidjson::kObjectType: {
            engine::ValueMap members;
            for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
                engine::Value converted;
                if (!convert(it->value, depth + 1, converted)) {
                    return false;
                }
                // Assigning by key lets the last of several equal names win, while findMember
                // takes the first: {"a":1,"a":2} converts to 2, but getIntMember reads 1.
                members[std::string(it->name.GetString(), it->name.GetStringLength())] = std::move(converted);
            }
            out = engine::Value(std::move(members));
            return true;
        }
    }
    return false;
}

// The file parsed into `document`; false on a parse error, with its code in `error`.
bool parseFile(const std::string& path, rapidjson::Document& document, rapidjson::ParseErrorCode& error) {
    // The default parse flags copy texts into the document, so the document may outlive this local
    // string.
    const std::string text = engine::FileUtils::getInstance()->getStringFromFile(path);
    LimitedParse parse(text);
    document.Populate(parse);
    // Read only after Populate has run the parse; before that the result would say no error. An
    // empty text gives kParseErrorDocumentEmpty, too deep a nesting kParseErrorTermination.
    error = parse.result().Code();
    return !parse.result().IsError();
}

}  // namespace

// typed reads

int JSONUtils::getIntMember(const std::string& name, const Value& object, int defaultValue) {
    const Value* member = findMember(name, object);
    // IsInt holds only for integers within the signed 32-bit range: 3.0 and 2147483648 both give
    // the default.
    return member && member->IsInt() ? member->GetInt() : defaultValue;
}

bool JSONUtils::getBoolMember(const std::string& name, const Value& object, bool defaultValue) {
    const Value* member = findMember(name, object);
    return member && member->IsBool() ? member->GetBool() : defaultValue;
}

double JSONUtils::getDoubleMember(const std::string& name, const Value& object, double defaultValue) {
    const Value* member = findMember(name, object);
    return member && member->IsNumber() ? member->GetDouble() : defaultValue;
}

std::string JSONUtils::getStringMember(const std::string& name, const Value& object, const std::string& defaultValue) {
    const Value* member = findMember(name, object);
    return member && member->IsString() ? std::string(member->GetString()) : defaultValue;
}

JSONUtils::Value JSONUtils::getValueMember(const std::string& name, const Value& object) {
    const Value* member = findMember(name, object);
    if (!member || !member->IsString()) {
        return Value();
    }
    const char* text = member->GetString();
    // StringRef marks the text as constant, so deepCopy keeps the bare pointer when this value is
    // added elsewhere, and the source member must then outlive the new owner too. Replacing the
    // member or growing its object can end the reference.
    return Value(rapidjson::StringRef(text, std::strlen(text)));
}

// adding

void JSONUtils::addMember(const std::string& name, bool value, Document& document) {
    // The document is passed on as its own root value. A newly made Document holds null, so it
    // needs SetObject first or the call is refused.
    addMember(name, value, document, document.GetAllocator());
}
void JSONUtils::addMember(const std::string& name, int value, Document& document) {
    addMember(name, value, document, document.GetAllocator());
}
void JSONUtils::addMember(const std::string& name, double value, Document& document) {
    addMember(name, value, document, document.GetAllocator());
}
// Without this overload a string literal would pick the bool one, because pointer to bool is a
// standard conversion and std::string a user-defined one.
void JSONUtils::addMember(const std::string& name, const char* value, Document& document) {
    addMember(name, value, document, document.GetAllocator());
}
void JSONUtils::addMember(const std::string& name, const std::string& value, Document& document) {
    addMember(name, value, document, document.GetAllocator());
}
void JSONUtils::addMember(const std::string& name, const Value& value, Document& document) {
    addMember(name, value, document, document.GetAllocator());
}

void JSONUtils::addMember(const std::string& name, bool value, Value& object, Allocator& allocator) {
    append(name, Value(value), object, allocator);
}
void JSONUtils::addMember(const std::string& name, int value, Value& object, Allocator& allocator) {
    append(name, Value(value), object, allocator);
}
void JSONUtils::addMember(const std::string& name, double value, Value& object, Allocator& allocator) {
    append(name, Value(value), object, allocator);
}
void JSONUtils::addMember(const std::string& name, const char* value, Value& object, Allocator& allocator) {
    append(name, makeText(value, allocator), object, allocator);
}
void JSONUtils::addMember(const std::string& name, const std::string& value, Value& object, Allocator& allocator) {
    append(name, makeText(value.c_str(), allocator), object, allocator);
}
// The deep copy leaves the source unchanged and lets it belong to another document.
void JSONUtils::addMember(const std::string& name, const Value& value, Value& object, Allocator& allocator) {
    append(name, deepCopy(value, allocator), object, allocator);
}

// replacing

void JSONUtils::putMember(const std::string& name, bool value, Document& document) {
    putMember(name, value, document, document.GetAllocator());
}
void JSONUtils::putMember(const std::string& name, int value, Document& document) {
    putMember(name, value, document, document.GetAllocator());
}
void JSONUtils::putMember(const std::string& name, double value, Document& document) {
    putMember(name, value, document, document.GetAllocator());
}
void JSONUtils::putMember(const std::string& name, const char* value, Document& document) {
    putMember(name, value, document, document.GetAllocator());
}
void JSONUtils::putMember(const std::string& name, const std::string& value, Document& document) {
    putMember(name, value, document, document.GetAllocator());
}
void JSONUtils::putMember(const std::string& name, const Value& value, Document& document) {
    putMember(name, value, document, document.GetAllocator());
}

void JSONUtils::putMember(const std::string& name, bool value, Value& object, Allocator& allocator) {
    put(name, Value(value), object, allocator);
}
// The old member's kind does not matter: a text member becomes a number here.
void JSONUtils::putMember(const std::string& name, int value, Value& object, Allocator& allocator) {
    put(name, Value(value), object, allocator);
}
void JSONUtils::putMember(const std::string& name, double value, Value& object, Allocator& allocator) {
    put(name, Value(value), object, allocator);
}
void JSONUtils::putMember(const std::string& name, const char* value, Value& object, Allocator& allocator) {
    put(name, makeText(value, allocator), object, allocator);
}
void JSONUtils::putMember(const std::string& name, const std::string& value, Value& object, Allocator& allocator) {
    put(name, makeText(value.c_str(), allocator), object, allocator);
}
void JSONUtils::putMember(const std::string& name, const Value& value, Value& object, Allocator& allocator) {
    put(name, deepCopy(value, allocator), object, allocator);
}

// Copying the name lets the key outlive the caller's string; append and put rely on this for the
// members they add.
JSONUtils::Value JSONUtils::makeKey(const std::string& name, Allocator& allocator) {
    return makeText(name.c_str(), allocator);
}

std::string JSONUtils::toString(const Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    // The writer stops at the first NaN or infinite number, so the buffer then holds a broken-off
    // text, which is dropped.
    if (!value.Accept(writer)) {
        qv::core::Logger::getSystemLogger().error("JSONUtils::toString: the value holds a number JSON cannot write");
        return "";
    }
    return std::string(buffer.GetString(), buffer.GetSize());
}

// conversion

engine::Value JSONUtils::parseValueFromJsonValue(const Value& value) {
    engine::Value converted;
    // One branch nested too deep costs the whole value, so no caller receives a tree with parts
    // cut off.
    if (!convert(value, 0, converted)) {
        qv::core::Logger::getSystemLogger().error("JSONUtils: the value is nested deeper than %d levels; read as null",
                                                  kMaxDepth);
        return engine::Value();
    }
    return converted;
}

engine::Value JSONUtils::parseValueFromJsonFile(const std::string& path) {
    rapidjson::Document document;
    rapidjson::ParseErrorCode error = rapidjson::kParseErrorNone;
    if (!parseFile(path, document, error)) {
        // This line is what tells a failed parse from a file holding a plain null, since both
        // return a null value.
        engine::log("GetParseError: %d\n", static_cast<int>(error));
        return engine::Value();
    }
    return parseValueFromJsonValue(document);
}

engine::ValueMap JSONUtils::parseValueMapFromJsonFile(const std::string& path) {
    rapidjson::Document document;
    rapidjson::ParseErrorCode error = rapidjson::kParseErrorNone;
    // Unlike parseValueFromJsonFile, this writes no line on a parse error.
    if (!parseFile(path, document, error) || !document.IsObject()) {
        return {};
    }
    // The depth check cannot fail here: the parse let through at most 512 nested containers, the
    // innermost at depth 511 and its contents at 512. The converted value is therefore a map when
    // asValueMap is called.
    return parseValueFromJsonValue(document).asValueMap();
}
