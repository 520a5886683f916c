/*
 * Stores one loosely typed value as a type tag plus matching storage, and converts it on demand.
 * Scalars share a union, text has its own string, and each container kind sits behind its own
 * pointer, which is non-null when the tag names that kind. Copying, moving and assigning go
 * through copyFrom, moveFrom and clear, which keep tag and storage in step. The numeric
 * conversions of text go through parseNumber, then through helpers that clamp or wrap the result
 * into the target range, because a plain cast of an out-of-range floating value is undefined.
 */
#include "engine/base/Value.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

// The container getters return references, so their fallback for a value of another type has to
// outlive the call; these shared empties serve that purpose.
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;
const ValueMapIntKey kEmptyIntKeyMap;

// A number read from text: integral when the whole text is an integer that fits 64 bits.
struct ParsedNumber {
    // Tells which of the two fields below holds the result. Integers stay out of `real` because a
    // double cannot represent every 64-bit integer exactly.
    bool integral = true;
    long long integer = 0;
    double real = 0.0;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Tries the whole trimmed text as an integer first, then falls back to the longest leading real. "
// 42 " gives integer 42, "12abc" gives real 12, "1.5" gives real 1.5, and empty or non-numeric
// text gives real 0.
ParsedNumber parseNumber(const std::string& text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && isBlank(*begin)) {
        ++begin;
    }
    while (end > begin && isBlank(end[-1])) {
        --end;
    }
    // from_chars skips no blanks and rejects a leading plus sign, so both are stripped by hand
    // beforehand.
    if (begin < end && *begin == '+') {
        ++begin;
    }
    ParsedNumber number;
    long long integer = 0;
    const auto asInteger = std::from_chars(begin, end, integer);
    // Both checks matter: for "1.5" the integer parse succeeds with 1 but stops at the dot, so
    // only the end test sends the text on to the real parse.
    if (asInteger.ec == std::errc() && asInteger.ptr == end) {
        number.integer = integer;
        return number;
    }
    // A fraction, an exponent, trailing text or an integer too big for 64 bits.
    double real = 0.0;
    const auto asReal = std::from_chars(begin, end, real);
    number.integral = false;
    if (asReal.ec == std::errc()) {
        number.real = real;
    } else if (asReal.ec == std::errc::result_out_of_range && asReal.ptr != begin) {
        const bool negative = *begin == '-';
        // from_chars leaves the result untouched on overflow and underflow: tell them apart.
        const char* digits = begin + (negative ? 1 : 0);
        const char* exponent = std::find_if(digits, asReal.ptr, [](char c) { return c == 'e' || c == 'E'; });
        // With an exponent, its sign decides: "1e-999" becomes 0 and "1e999" becomes infinity.
        // Without one, a number starting with "." or "0." can only have been too small, and one
        // with other leading digits too large.
        const bool tiny = exponent != asReal.ptr
                              ? (exponent + 1 < asReal.ptr && exponent[1] == '-')
                              : (*digits == '.' || (*digits == '0' && digits + 1 < asReal.ptr && digits[1] == '.'));
        number.real = tiny ? (negative ? -0.0 : 0.0) : (negative ? -HUGE_VAL : HUGE_VAL);
    }
    return number;
}

// Clamps instead of cutting off high bits: 3000000000 gives 2147483647, where a bare cast would
// give a negative number.
int saturateToInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// The range tests come before the cast because converting an out-of-range double to int is
// undefined. Both int limits are exact as doubles, so the comparisons are exact too. In range, the
// cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
int doubleToInt(double d) {
    if (std::isnan(d)) {
        return 0;
    }
    if (d >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (d <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(d);
}

// Clamps at the top but wraps below zero: 5000000000 gives 4294967295, and -1 gives 4294967295 as
// well. Anything under INT_MIN is first raised to it, so -3000000000 gives 2147483648. Values
// between INT_MAX and UINT_MAX pass through the int cast and come back unchanged.
unsigned int longToUnsigned(long long v) {
    if (v > static_cast<long long>(UINT_MAX)) {
        return UINT_MAX;
    }
    // Below zero: the same wrap as casting the int value.
    return static_cast<unsigned int>(static_cast<int>(std::max<long long>(v, INT_MIN)));
}

unsigned int doubleToUnsigned(double d) {
    if (std::isnan(d)) {
        return 0;
    }
    if (d >= static_cast<double>(UINT_MAX)) {
        return UINT_MAX;
    }
    if (d <= static_cast<double>(INT_MIN)) {
        return static_cast<unsigned int>(INT_MIN);
    }
    // The tests above leave only values that fit a long long, so this cast is defined. It
    // truncates before the wrap: -1.5 becomes -1, then 4294967295.
    return longToUnsigned(static_cast<long long>(d));
}

// Doubles beyond the float range turn into infinities explicitly, so 1e39 gives positive infinity.
// NaN fails both comparisons and passes through the cast as NaN.
float doubleToFloat(double d) {
    if (d > static_cast<double>(FLT_MAX)) {
        return HUGE_VALF;
    }
    if (d < -static_cast<double>(FLT_MAX)) {
        return -HUGE_VALF;
    }
    return static_cast<float>(d);
}

// Kept as a template so that a float is formatted as a float: 0.1F gives "0.1", whereas widening
// it to double first would print the extra digits of its binary approximation. The shortest form
// of either type fits well within the 64 bytes.
template <typename T>
std::string shortestDecimal(T v) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

// Only `a` is folded to lower case, so `b` must already be lower case. Folding covers ASCII
// letters alone and does not depend on the locale.
bool equalsIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        const char ca = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (ca != b[i]) {
            return false;
        }
    }
    return i == a.size() && b[i] == '\0';
}

// Appends to `out` without indenting its own first line, since the caller has already written the
// padding or the key in front of it. A vector of 1 and 2 at indent 0 gives "[", then "  1" and "
// 2" on their own lines, then "]".
void describe(const Value& value, int indent, std::string& out) {
    const std::string pad(static_cast<size_t>(indent) * 2, ' ');
    switch (value.getType()) {
        case Value::Type::NONE:
            out += "null";
            break;
        case Value::Type::STRING:
            out += '"' + value.asString() + '"';
            break;
        case Value::Type::VECTOR: {
            out += "[\n";
            for (const Value& item : value.asValueVector()) {
                out += pad + "  ";
                describe(item, indent + 1, out);
                out += "\n";
            }
            out += pad + "]";
            break;
        }
        case Value::Type::MAP: {
            std::vector<const ValueMap::value_type*> entries;
            for (const auto& entry : value.asValueMap()) {
                entries.push_back(&entry);
            }
            // Hash map order is unspecified, so sorting is what makes two dumps of equal maps
            // comparable. Sorting pointers to the entries avoids copying the values.
            std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
            out += "{\n";
            for (const auto* entry : entries) {
                out += pad + "  " + entry->first + ": ";
                describe(entry->second, indent + 1, out);
                out += "\n";
            }
            out += pad + "}";
            break;
        }
        case Value::Type::INT_KEY_MAP: {
            std::vector<const ValueMapIntKey::value_type*> entries;
            for (const auto& entry : value.asIntKeyMap()) {
                entries.push_back(&entry);
            }
            std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
            out += "{\n";
            for (const auto* entry : entries) {
                out += pad + "  " + std::to_string(entry->first) + ": ";
                describe(entry->second, indent + 1, out);
                out += "\n";
            }
            out += pad + "}";
            break;
        }
        default:
            out += value.asString();
            break;
    }
}

}  // namespace

const Value Value::Null;

Value::Value() = default;

// Each scalar constructor writes the union member that its tag names; readers must check type_
// before touching scalar_.
Value::Value(bool v) : type_(Type::BOOLEAN) { scalar_.boolValue = v; }
Value::Value(int v) : type_(Type::INTEGER) { scalar_.intValue = v; }
Value::Value(unsigned int v) : type_(Type::UNSIGNED) { scalar_.unsignedValue = v; }
Value::Value(float v) : type_(Type::FLOAT) { scalar_.floatValue = v; }
Value::Value(double v) : type_(Type::DOUBLE) { scalar_.doubleValue = v; }
Value::Value(const char* v) : type_(Type::STRING), string_(v ? v : "") {}
Value::Value(std::string v) : type_(Type::STRING), string_(std::move(v)) {}
Value::Value(const ValueVector& v) : type_(Type::VECTOR), vector_(std::make_unique<ValueVector>(v)) {}
Value::Value(ValueVector&& v) : type_(Type::VECTOR), vector_(std::make_unique<ValueVector>(std::move(v))) {}
Value::Value(const ValueMap& v) : type_(Type::MAP), map_(std::make_unique<ValueMap>(v)) {}
Value::Value(ValueMap&& v) : type_(Type::MAP), map_(std::make_unique<ValueMap>(std::move(v))) {}
Value::Value(const ValueMapIntKey& v)
    : type_(Type::INT_KEY_MAP), intKeyMap_(std::make_unique<ValueMapIntKey>(v)) {}
Value::Value(ValueMapIntKey&& v)
    : type_(Type::INT_KEY_MAP), intKeyMap_(std::make_unique<ValueMapIntKey>(std::move(v))) {}

Value::Value(const Value& other) { copyFrom(other); }

Value::Value(Value&& other) noexcept { moveFrom(other); }

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // Copy first: `other` may live inside this value's own container.
        Value copy(other);
        // Clearing destroys the containers, and `other` with them if it was nested inside, so from
        // here on only `copy` may be read.
        clear();
        moveFrom(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        // The content is moved out before clear() for the same reason: `other` may sit in a
        // container that clear() destroys.
        Value taken(std::move(other));
        clear();
        moveFrom(taken);
    }
    return *this;
}

Value::~Value() = default;

// These assignments build a temporary and move it in, so whatever the value held before, such as
// text or a container, is dropped along with its old tag.
Value& Value::operator=(bool v) { return *this = Value(v); }
Value& Value::operator=(int v) { return *this = Value(v); }
Value& Value::operator=(unsigned int v) { return *this = Value(v); }
Value& Value::operator=(float v) { return *this = Value(v); }
Value& Value::operator=(double v) { return *this = Value(v); }
Value& Value::operator=(const char* v) { return *this = Value(v); }
Value& Value::operator=(std::string v) { return *this = Value(std::move(v)); }
Value& Value::operator=(ValueVector v) { return *this = Value(std::move(v)); }
Value& Value::operator=(ValueMap v) { return *this = Value(std::move(v)); }
Value& Value::operator=(ValueMapIntKey v) { return *this = Value(std::move(v)); }

void Value::clear() {
    type_ = Type::NONE;
    scalar_.doubleValue = 0.0;
    string_.clear();
    vector_.reset();
    map_.reset();
    intKeyMap_.reset();
}

// Copies containers deeply, but leaves a pointer alone when `other` has none. It therefore expects
// a freshly constructed target; on a used one, an old container would stay behind.
void Value::copyFrom(const Value& other) {
    type_ = other.type_;
    scalar_ = other.scalar_;
    string_ = other.string_;
    if (other.vector_) {
        vector_ = std::make_unique<ValueVector>(*other.vector_);
    }
    if (other.map_) {
        map_ = std::make_unique<ValueMap>(*other.map_);
    }
    if (other.intKeyMap_) {
        intKeyMap_ = std::make_unique<ValueMapIntKey>(*other.intKeyMap_);
    }
}

void Value::moveFrom(Value& other) noexcept {
    type_ = other.type_;
    scalar_ = other.scalar_;
    string_ = std::move(other.string_);
    vector_ = std::move(other.vector_);
    map_ = std::move(other.map_);
    intKeyMap_ = std::move(other.intKeyMap_);
    // Moving leaves the source's tag and scalar in place and its string unspecified. Without this
    // the source could still claim to be a vector while its pointer is null, and operator== would
    // dereference it.
    other.clear();
}

bool Value::operator==(const Value& other) const {
    if (type_ != other.type_) {
        return false;
    }
    switch (type_) {
        case Type::NONE:
            return true;
        case Type::BOOLEAN:
            return scalar_.boolValue == other.scalar_.boolValue;
        case Type::INTEGER:
            return scalar_.intValue == other.scalar_.intValue;
        case Type::UNSIGNED:
            return scalar_.unsignedValue == other.scalar_.unsignedValue;
        case Type::FLOAT:
            return scalar_.floatValue == other.scalar_.floatValue;
        case Type::DOUBLE:
            return scalar_.doubleValue == other.scalar_.doubleValue;
        case Type::STRING:
            return string_ == other.string_;
        case Type::VECTOR:
            // Safe to dereference because the tags match and a container tag comes with a non-null
            // pointer. Elements are compared with this same operator, so nesting is followed all
            // the way down.
            return *vector_ == *other.vector_;
        case Type::MAP:
            return *map_ == *other.map_;
        case Type::INT_KEY_MAP:
            return *intKeyMap_ == *other.intKeyMap_;
    }
    return false;
}

int Value::asInt() const {
    switch (type_) {
        case Type::BOOLEAN:
            return scalar_.boolValue ? 1 : 0;
        case Type::INTEGER:
            return scalar_.intValue;
        case Type::UNSIGNED:
            // Wraps, unlike text and floating values: an unsigned 4294967295 gives -1, while the
            // text "4294967295" gives 2147483647.
            return static_cast<int>(scalar_.unsignedValue);
        case Type::FLOAT:
            return doubleToInt(scalar_.floatValue);
        case Type::DOUBLE:
            return doubleToInt(scalar_.doubleValue);
        case Type::STRING: {
            const ParsedNumber n = parseNumber(string_);
            return n.integral ? saturateToInt(n.integer) : doubleToInt(n.real);
        }
        default:
            return 0;
    }
}

unsigned int Value::asUnsignedInt() const {
    switch (type_) {
        case Type::BOOLEAN:
            return scalar_.boolValue ? 1U : 0U;
        case Type::INTEGER:
            return static_cast<unsigned int>(scalar_.intValue);
        case Type::UNSIGNED:
            return scalar_.unsignedValue;
        case Type::FLOAT:
            return doubleToUnsigned(scalar_.floatValue);
        case Type::DOUBLE:
            return doubleToUnsigned(scalar_.doubleValue);
        case Type::STRING: {
            const ParsedNumber n = parseNumber(string_);
            return n.integral ? longToUnsigned(n.integer) : doubleToUnsigned(n.real);
        }
        default:
            return 0U;
    }
}

float Value::asFloat() const {
    if (type_ == Type::FLOAT) {
        return scalar_.floatValue;
    }
    // Goes through double so that integers and text are rounded once, when narrowing: the int
    // 16777217 is exact as a double and becomes 16777216 as a float.
    return doubleToFloat(asDouble());
}

double Value::asDouble() const {
    switch (type_) {
        case Type::BOOLEAN:
            return scalar_.boolValue ? 1.0 : 0.0;
        case Type::INTEGER:
            return scalar_.intValue;
        case Type::UNSIGNED:
            return scalar_.unsignedValue;
        case Type::FLOAT:
            return scalar_.floatValue;
        case Type::DOUBLE:
            return scalar_.doubleValue;
        case Type::STRING: {
            const ParsedNumber n = parseNumber(string_);
            return n.integral ? static_cast<double>(n.integer) : n.real;
        }
        default:
            return 0.0;
    }
}

bool Value::asBool() const {
    switch (type_) {
        case Type::BOOLEAN:
            return scalar_.boolValue;
        case Type::INTEGER:
            return scalar_.intValue != 0;
        case Type::UNSIGNED:
            return scalar_.unsignedValue != 0;
        case Type::FLOAT:
            return scalar_.floatValue != 0.0F;
        case Type::DOUBLE:
            return scalar_.doubleValue != 0.0;
        case Type::STRING: {
            size_t first = 0;
            size_t last = string_.size();
            while (first < last && isBlank(string_[first])) {
                ++first;
            }
            while (last > first && isBlank(string_[last - 1])) {
                --last;
            }
            const std::string word = string_.substr(first, last - first);
            // The trimmed word is compared, not parsed, so " FALSE " and "0" are false, but "0.0"
            // is true even though asDouble gives 0 for it.
            return !(word.empty() || word == "0" || equalsIgnoringCase(word, "false"));
        }
        default:
            return false;
    }
}

std::string Value::asString() const {
    switch (type_) {
        case Type::BOOLEAN:
            return scalar_.boolValue ? "true" : "false";
        case Type::INTEGER:
            return std::to_string(scalar_.intValue);
        case Type::UNSIGNED:
            return std::to_string(scalar_.unsignedValue);
        case Type::FLOAT:
            return shortestDecimal(scalar_.floatValue);
        case Type::DOUBLE:
            return shortestDecimal(scalar_.doubleValue);
        case Type::STRING:
            return string_;
        default:
            return std::string();
    }
}

// The reference points into this value, so it stops being valid once the value is reassigned,
// moved from or destroyed.
const ValueVector& Value::asValueVector() const { return vector_ ? *vector_ : kEmptyVector; }

const ValueMap& Value::asValueMap() const { return map_ ? *map_ : kEmptyMap; }

const ValueMapIntKey& Value::asIntKeyMap() const { return intKeyMap_ ? *intKeyMap_ : kEmptyIntKeyMap; }

std::string Value::getDescription() const {
    std::string out;
    describe(*this, 0, out);
    return out;
}

}  // namespace engine
