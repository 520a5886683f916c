// A tagged value for loosely typed data (property lists, layout properties, string tables):
// null, bool, int, unsigned, float, double, text, a vector of values or a map of values.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Value;

using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

class Value {
public:
    enum class Type {
        NONE,
        BOOLEAN,
        INTEGER,
        UNSIGNED,
        FLOAT,
        DOUBLE,
        STRING,
        VECTOR,
        MAP,
        INT_KEY_MAP,
    };

    // The shared null value (what lookups of absent entries can hand back by reference).
    static const Value Null;

    Value();
    explicit Value(bool v);
    explicit Value(int v);
    explicit Value(unsigned int v);
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(const char* v);  // nullptr gives an empty text
    explicit Value(std::string v);
    explicit Value(const ValueVector& v);
    explicit Value(ValueVector&& v);
    explicit Value(const ValueMap& v);
    explicit Value(ValueMap&& v);
    explicit Value(const ValueMapIntKey& v);
    explicit Value(ValueMapIntKey&& v);

    Value(const Value& other);
    // A moved-from value is null.
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    Value& operator=(bool v);
    Value& operator=(int v);
    Value& operator=(unsigned int v);
    Value& operator=(float v);
    Value& operator=(double v);
    Value& operator=(const char* v);
    Value& operator=(std::string v);
    Value& operator=(ValueVector v);
    Value& operator=(ValueMap v);
    Value& operator=(ValueMapIntKey v);

    // Same type and same content (an int 1 and an unsigned 1 differ; NaN equals nothing).
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::NONE; }

    // conversions: numbers convert between each other (floating values truncate toward zero and
    // saturate at the int range; NaN gives 0), bool is 0 or 1, text is parsed as a number
    // (leading and trailing blanks allowed, a leading number is taken, anything else gives 0).
    // Null, vectors and maps give 0.
    int asInt() const;
    // Negative numbers wrap as an unsigned cast does ("-1" and -1 give 4294967295).
    unsigned int asUnsignedInt() const;
    float asFloat() const;
    double asDouble() const;
    // Numbers: not zero. Text: false for "", "0" and "false" (any case), true otherwise.
    // Null, vectors and maps: false.
    bool asBool() const;
    // Null gives "", bool "true"/"false", numbers their shortest decimal form that reads back
    // as the same number ("1.5", "3", "0.1"), vectors and maps "".
    std::string asString() const;
    // The held container, or an empty one when the value holds something else.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    const ValueMapIntKey& asIntKeyMap() const;

    // A readable dump for logs and test failures (nested containers indented, map keys sorted).
    std::string getDescription() const;

private:
    void clear();
    void copyFrom(const Value& other);
    void moveFrom(Value& other) noexcept;

    Type type_ = Type::NONE;
    union {
        bool boolValue;
        int intValue;
        unsigned int unsignedValue;
        float floatValue;
        double doubleValue;
    } scalar_{};
    std::string string_;
    std::unique_ptr<ValueVector> vector_;
    std::unique_ptr<ValueMap> map_;
    std::unique_ptr<ValueMapIntKey> intKeyMap_;
};

}  // namespace engine
