#include "qv/stagekit/QVDataHandler.h"

#include <limits>
#include <locale>
#include <map>
#include <sstream>
#include <unordered_set>

#include <boost/container/small_vector.hpp>

#include "qv/core/Assert.h"

namespace qv {

namespace {
struct Chain {
    std::map<int, std::unordered_set<DataHandler*>> handlers;
    int dispatchDepth = 0;
    int modificationDepth = 0;
};

Chain& chain() {
    static Chain instance;
    return instance;
}

// Raises a depth for the length of a scope, also when a callback throws.
struct DepthGuard {
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    int& depth_;
};

template <class T>
std::string shortestRoundTrip(T value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());  // "0.5", never "0,5", whatever the user's locale
    out.precision(std::numeric_limits<T>::max_digits10);
    out << value;
    return out.str();
}
}  // namespace

std::string DataTraits<float>::store(float value) { return shortestRoundTrip(value); }
std::string DataTraits<double>::store(double value) { return shortestRoundTrip(value); }

DataHandler::DataHandler(int priority) : priority_(priority) { insertHandler(); }

DataHandler::~DataHandler() { eraseHandler(); }

DataHandler& DataHandler::setPriority(int priority) {
    eraseHandler();
    priority_ = priority;
    insertHandler();
    return *this;
}

DataHandler& DataHandler::setCallback(SetCallback callback) {
    set_ = std::move(callback);
    return *this;
}

DataHandler& DataHandler::setCallback(GetCallback callback) {
    get_ = std::move(callback);
    return *this;
}

DataHandler& DataHandler::setCallback(RemoveCallback callback) {
    remove_ = std::move(callback);
    return *this;
}

DataHandler& DataHandler::setDefaultCallback(GetCallback callback) {
    default_ = std::move(callback);
    return *this;
}

void DataHandler::insertHandler() {
    Chain& c = chain();
    QV_ASSERT(c.dispatchDepth == 0);
    DepthGuard guard(c.modificationDepth);
    auto& set = c.handlers[priority_];
    QV_ASSERT(set.count(this) == 0);
    set.insert(this);
}

void DataHandler::eraseHandler() {
    Chain& c = chain();
    QV_ASSERT(c.dispatchDepth == 0);
    DepthGuard guard(c.modificationDepth);
    auto it = c.handlers.find(priority_);
    if (it != c.handlers.end()) {
        it->second.erase(this);
    }
}

// Walks the chain in priority order until `visit` answers true. Each priority's set is copied
// first: a handler that (wrongly) enters or leaves from inside a callback is reported by the
// entry and exit checks, and the pass goes on over what it started with. The copy is inline:
// a battle step reads saved values, and a read should cost no allocation.
template <class Visit>
bool walkChain(Visit&& visit) {
    Chain& c = chain();
    DepthGuard guard(c.dispatchDepth);
    for (auto& [priority, handlers] : c.handlers) {
        const boost::container::small_vector<DataHandler*, 8> snapshot(handlers.begin(), handlers.end());
        for (DataHandler* handler : snapshot) {
            if (handlers.count(handler) && visit(*handler)) {
                return true;
            }
        }
    }
    return false;
}

void dispatchSet(DataId dataId, const std::string& keySuffix, const std::string& value) {
    QV_ASSERT(chain().modificationDepth == 0);
    walkChain([&](DataHandler& handler) {
        if (handler.set_) {
            handler.set_(dataId, keySuffix, value);
        }
        return false;
    });
}

bool dispatchGet(DataId dataId, const std::string& keySuffix, std::string& value, bool defaults) {
    QV_ASSERT(chain().modificationDepth == 0);
    return walkChain([&](DataHandler& handler) {
        auto& callback = defaults ? handler.default_ : handler.get_;
        return callback && callback(dataId, keySuffix, value);
    });
}

void dispatchRemove(DataId dataId, const std::string& keySuffix) {
    QV_ASSERT(chain().modificationDepth == 0);
    walkChain([&](DataHandler& handler) {
        if (handler.remove_) {
            handler.remove_(dataId, keySuffix);
        }
        return false;
    });
}

namespace detail {

void set0(DataId dataId, const std::string& keySuffix, const std::string& value) {
    dispatchSet(dataId, keySuffix, value);
}

bool get0(DataId dataId, const std::string& keySuffix, std::string& value) {
    return dispatchGet(dataId, keySuffix, value, false);
}

void remove0(DataId dataId, const std::string& keySuffix) { dispatchRemove(dataId, keySuffix); }

bool default0(DataId dataId, const std::string& keySuffix, std::string& value) {
    return dispatchGet(dataId, keySuffix, value, true);
}

void logUnreadableValue(DataId dataId, const std::string& keySuffix, const std::string& value, const char* why) {
    // The value itself may be huge or private: its key and length are enough to find it.
    core::Logger::getSystemLogger().error("%s: saved value %zu%s (%zu bytes) is unreadable (%s); using its default",
                                          __PRETTY_FUNCTION__, dataId, keySuffix.c_str(), value.size(), why);
}

}  // namespace detail
}  // namespace qv
