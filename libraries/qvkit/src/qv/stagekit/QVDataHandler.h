// The typed saved-data layer: numbered values with key arguments, read and written through
// `qv::get` and `qv::set`, handed as texts to a process-wide chain of handlers ordered by
// priority. The key-value store is the handler of priority 0; screens listen at the lowest
// priority to hear of every write after the store took it. Engine thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "qv/core/Logger.h"
#include "qv/core/StringUtils.h"

namespace qv {

using DataId = std::size_t;

class DataHandler {
public:
    // The last in the chain.
    static constexpr int LowestPriority = 2147483647;

    using SetCallback = std::function<void(DataId, const std::string& keySuffix, const std::string& value)>;
    using GetCallback = std::function<bool(DataId, const std::string& keySuffix, std::string& value)>;
    using RemoveCallback = std::function<void(DataId, const std::string& keySuffix)>;

    explicit DataHandler(int priority);
    ~DataHandler();
    DataHandler(const DataHandler&) = delete;
    DataHandler& operator=(const DataHandler&) = delete;

    int getPriority() const { return priority_; }
    DataHandler& setPriority(int priority);
    DataHandler& setCallback(SetCallback callback);
    DataHandler& setCallback(GetCallback callback);
    DataHandler& setCallback(RemoveCallback callback);
    // Asked for the default of a value whose stored text does not parse, so the reader gets
    // that default rather than an error.
    DataHandler& setDefaultCallback(GetCallback callback);

private:
    friend void dispatchSet(DataId, const std::string&, const std::string&);
    friend bool dispatchGet(DataId, const std::string&, std::string&, bool);
    friend void dispatchRemove(DataId, const std::string&);
    void insertHandler();
    void eraseHandler();

    int priority_;
    SetCallback set_;
    GetCallback get_;
    RemoveCallback remove_;
    GetCallback default_;
};

// Value texts of each value type.
template <class T, class Enable = void>
struct DataTraits;

template <>
struct DataTraits<bool> {
    static std::string store(bool value) { return value ? "1" : "0"; }
    static bool load(const std::string& text) {
        if (text == "1") return true;
        if (text == "0") return false;
        throw std::invalid_argument("DataTraits<bool>");
    }
};

template <>
struct DataTraits<int> {
    static std::string store(int value) { return std::to_string(value); }
    static int load(const std::string& text) { return std::stoi(text); }
};

template <>
struct DataTraits<long> {
    static std::string store(long value) { return std::to_string(value); }
    static long load(const std::string& text) { return std::stol(text); }
};

template <>
struct DataTraits<long long> {
    static std::string store(long long value) { return std::to_string(value); }
    static long long load(const std::string& text) { return std::stoll(text); }
};

template <>
struct DataTraits<unsigned int> {
    static std::string store(unsigned int value) { return std::to_string(value); }
    static unsigned int load(const std::string& text) {
        const unsigned long long value = std::stoull(text);
        if (value > 4294967295ull) {
            throw std::out_of_range("data_traits_unsigned_int");
        }
        return static_cast<unsigned int>(value);
    }
};

template <>
struct DataTraits<unsigned long> {
    static std::string store(unsigned long value) { return std::to_string(value); }
    static unsigned long load(const std::string& text) { return std::stoul(text); }
};

template <>
struct DataTraits<unsigned long long> {
    static std::string store(unsigned long long value) { return std::to_string(value); }
    static unsigned long long load(const std::string& text) { return std::stoull(text); }
};

template <>
struct DataTraits<float> {
    static std::string store(float value);
    static float load(const std::string& text) { return std::stof(text); }
};

template <>
struct DataTraits<double> {
    static std::string store(double value);
    static double load(const std::string& text) { return std::stod(text); }
};

template <>
struct DataTraits<std::string> {
    static std::string store(const std::string& value) { return value; }
    static std::string load(const std::string& text) { return text; }
};

template <class E>
struct DataTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string store(E value) {
        return std::to_string(static_cast<long long>(static_cast<std::underlying_type_t<E>>(value)));
    }
    static E load(const std::string& text) { return static_cast<E>(std::stoi(text)); }
};

// Key suffixes: "___" and the argument's decimal text, per key argument.
template <class... Keys>
struct DataFormat {
    template <class... Args>
    static std::string createKey(Args&&... args) {
        static_assert(sizeof...(Args) == sizeof...(Keys), "as many key arguments as the descriptor declares");
        std::string suffix;
        (suffix.append("___").append(piece(static_cast<Keys>(args))), ...);
        return suffix;
    }

private:
    // Storage keys must not depend on the user's locale (a grouping one would give "___1,234").
    template <class K>
    static std::string piece(K key) {
        if constexpr (std::is_enum_v<K>) {
            return std::to_string(static_cast<long long>(static_cast<std::underlying_type_t<K>>(key)));
        } else if constexpr (std::is_integral_v<K>) {
            return std::to_string(key);
        } else {
            std::ostringstream out;
            out.imbue(std::locale::classic());
            out << key;
            return out.str();
        }
    }
};

// A saved value's descriptor: its id, value type and key types.
template <DataId Id, class Value, class... Keys>
struct DataInfo {
    static constexpr DataId id = Id;
    using ValueType = Value;
    using Format = DataFormat<Keys...>;
};

namespace detail {
void set0(DataId dataId, const std::string& keySuffix, const std::string& value);
bool get0(DataId dataId, const std::string& keySuffix, std::string& value);
void remove0(DataId dataId, const std::string& keySuffix);
// Asks the chain for the default of a value (see DataHandler::setDefaultCallback).
bool default0(DataId dataId, const std::string& keySuffix, std::string& value);
void logUnreadableValue(DataId dataId, const std::string& keySuffix, const std::string& value, const char* why);
}  // namespace detail

template <class Info, class... Args>
typename Info::ValueType get(Args&&... keys) {
    using Value = typename Info::ValueType;
    const std::string suffix = Info::Format::createKey(std::forward<Args>(keys)...);
    std::string text;
    detail::get0(Info::id, suffix, text);
    try {
        return DataTraits<Value>::load(text);
    } catch (const std::logic_error& error) {
        // A damaged number must not stop the game: the value counts as absent, and the
        // next save of it repairs the file.
        detail::logUnreadableValue(Info::id, suffix, text, error.what());
        std::string fallback;
        if (detail::default0(Info::id, suffix, fallback)) {
            try {
                return DataTraits<Value>::load(fallback);
            } catch (const std::logic_error&) {
            }
        }
        return Value{};
    }
}

template <class Info, class V, class... Args>
void set(V&& value, Args&&... keys) {
    using Value = typename Info::ValueType;
    const std::string suffix = Info::Format::createKey(std::forward<Args>(keys)...);
    detail::set0(Info::id, suffix, DataTraits<Value>::store(static_cast<Value>(std::forward<V>(value))));
}

}  // namespace qv
