// Helpers over RapidJSON values: typed reads of an object's members with defaults, adding and
// replacing members, keys, compact text, and conversion into the engine's generic value.
//
// Every operation checks the kind of what it touches first, so no input reaches one of
// RapidJSON's assertions: a member of another kind than the one asked for reads as the default
// (a null value for getValueMember), and adding to something that is not an object changes
// nothing and writes one error line. A name is used up to its first zero byte; where an object
// holds several members of one name, reads and putMember take the first. No state.
#pragma once

#include <string>

#include <rapidjson/document.h>

#include "engine/base/Value.h"

class JSONUtils {
public:
    using Value = rapidjson::Value;
    using Document = rapidjson::Document;
    using Allocator = rapidjson::Document::AllocatorType;

    // typed reads (the default when the object has no such member, or it holds another kind)

    static int getIntMember(const std::string& name, const Value& object, int defaultValue);
    // True for JSON true, false for JSON false.
    static bool getBoolMember(const std::string& name, const Value& object, bool defaultValue);
    // Stored doubles as they are; integers of any width converted.
    static double getDoubleMember(const std::string& name, const Value& object, double defaultValue);
    // A copy of the text up to its first zero byte.
    static std::string getStringMember(const std::string& name, const Value& object, const std::string& defaultValue);
    // A string value referring to the member's text (not copied: it lives as long as the
    // member); a null value when there is no such member or it is not a text.
    static Value getValueMember(const std::string& name, const Value& object);

    // adding: appends a member with a copied key, without looking for one of the same name.
    // Texts are copied; values are copied deeply (constant text references stay references).
    // A document takes the member on its root with its own allocator.

    static void addMember(const std::string& name, bool value, Document& document);
    static void addMember(const std::string& name, int value, Document& document);
    static void addMember(const std::string& name, double value, Document& document);
    static void addMember(const std::string& name, const char* value, Document& document);
    static void addMember(const std::string& name, const std::string& value, Document& document);
    static void addMember(const std::string& name, const Value& value, Document& document);
    static void addMember(const std::string& name, bool value, Value& object, Allocator& allocator);
    static void addMember(const std::string& name, int value, Value& object, Allocator& allocator);
    static void addMember(const std::string& name, double value, Value& object, Allocator& allocator);
    static void addMember(const std::string& name, const char* value, Value& object, Allocator& allocator);
    static void addMember(const std::string& name, const std::string& value, Value& object, Allocator& allocator);
    static void addMember(const std::string& name, const Value& value, Value& object, Allocator& allocator);

    // replacing: the first member of that name takes the new value in place (texts and values
    // copied as addMember copies them); without one the member is appended as addMember does.

    static void putMember(const std::string& name, bool value, Document& document);
    static void putMember(const std::string& name, int value, Document& document);
    static void putMember(const std::string& name, double value, Document& document);
    static void putMember(const std::string& name, const char* value, Document& document);
    static void putMember(const std::string& name, const std::string& value, Document& document);
    static void putMember(const std::string& name, const Value& value, Document& document);
    static void putMember(const std::string& name, bool value, Value& object, Allocator& allocator);
    static void putMember(const std::string& name, int value, Value& object, Allocator& allocator);
    static void putMember(const std::string& name, double value, Value& object, Allocator& allocator);
    static void putMember(const std::string& name, const char* value, Value& object, Allocator& allocator);
    static void putMember(const std::string& name, const std::string& value, Value& object, Allocator& allocator);
    static void putMember(const std::string& name, const Value& value, Value& object, Allocator& allocator);

    // A string value holding a copy of name.
    static Value makeKey(const std::string& name, Allocator& allocator);

    // The value as compact JSON text (no white space added); "" with one error line for a
    // value JSON cannot hold (a NaN or infinite number).
    static std::string toString(const Value& value);

    // conversion into the engine's generic value

    // null, bools, texts, arrays and objects as they are (a later member of one name replaces
    // an earlier one); a stored double as a double; an integer that fits 32 bits, signed or
    // unsigned, as the int of its low 32 bits; an integer that needs 64 bits as null.
    static engine::Value parseValueFromJsonValue(const Value& value);
    // The file's JSON converted; a null value and the line "GetParseError: <code>" when it does
    // not parse (a missing or empty file included).
    static engine::Value parseValueFromJsonFile(const std::string& path);
    // The file's top-level object converted; an empty map when the file does not parse or its
    // top level is not an object.
    static engine::ValueMap parseValueMapFromJsonFile(const std::string& path);
};
