// A value the Firebase services carry: nothing, a bool, a 64-bit integer, a double or a text.
// The remote-configuration service carries every value as text, so the as...() readers
// convert through that text: a number text reads as a number, "true" and "1" as true.
#pragma once

#include <cstdint>
#include <string>

namespace firebase {

class Variant {
public:
    enum class Type { Null, Bool, Int64, Double, String };

    Variant() = default;
    Variant(bool value);
    Variant(int value);
    Variant(std::int64_t value);
    Variant(double value);
    Variant(const char* value);
    Variant(std::string value);

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }

    // The value as the service's text: "true"/"false", decimal integers, the shortest decimal
    // that reads back as the same double, the text itself; "" for nothing.
    std::string asString() const;
    // True for the texts "true" and "1".
    bool asBool() const;
    // A whole number text as itself, a decimal number text cut towards zero (held inside the
    // 64-bit range); anything else 0.
    std::int64_t asInt64() const;
    // A number text as its value; anything else 0.0.
    double asDouble() const;

    bool operator==(const Variant& other) const;
    bool operator!=(const Variant& other) const { return !(*this == other); }

    // "bool:true", "int:3", "double:1.5", "string:text" or "null"; for call records.
    std::string describe() const;

private:
    Type type_ = Type::Null;
    bool bool_ = false;
    std::int64_t int_ = 0;
    double double_ = 0.0;
    std::string string_;
};

}  // namespace firebase
