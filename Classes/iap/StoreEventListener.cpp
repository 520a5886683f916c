#include "iap/StoreEventListener.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "qv/core/Assert.h"
#include "qv/core/Logger.h"

namespace store {

namespace {

struct Registration {
    std::uint64_t serial;
    StoreEventListener::Kind kind;
    // Shared with a running pass, so a callback that clears its own listener does not destroy
    // the function it is running.
    std::shared_ptr<StoreEventListener::BalanceChangedCallback> callback;
};

struct Table {
    std::uint64_t nextSerial = 1;
    // In registration order.
    std::vector<Registration> registrations;

    bool contains(std::uint64_t serial) const {
        return std::any_of(registrations.begin(), registrations.end(),
                           [serial](const Registration& r) { return r.serial == serial; });
    }
};

// Never destroyed: a listener kept in a static object may end after every other static.
Table& table() {
    static Table* instance = new Table;
    return *instance;
}

const qv::core::Logger& logger() {
    return qv::core::Logger::getSystemLogger();
}

}  // namespace

StoreEventListener::StoreEventListener() = default;

StoreEventListener::~StoreEventListener() {
    clear();
}

void StoreEventListener::setCurrencyBalanceChangedCallback(BalanceChangedCallback callback) {
    set(Kind::CurrencyBalanceChanged, std::move(callback));
}

void StoreEventListener::setGoodBalanceChangedCallback(BalanceChangedCallback callback) {
    set(Kind::GoodBalanceChanged, std::move(callback));
}

void StoreEventListener::set(Kind kind, BalanceChangedCallback callback) {
    if (registrations_.count(kind) != 0) {
        QV_ASSERT_FAILED();  // one callback per kind; the first stays
        return;
    }
    Table& t = table();
    const std::uint64_t serial = t.nextSerial++;
    t.registrations.push_back(
        {serial, kind, std::make_shared<BalanceChangedCallback>(std::move(callback))});
    registrations_[kind] = serial;
}

void StoreEventListener::clear() {
    Table& t = table();
    for (const auto& [kind, serial] : registrations_) {
        const std::uint64_t mine = serial;
        t.registrations.erase(std::remove_if(t.registrations.begin(), t.registrations.end(),
                                             [mine](const Registration& r) { return r.serial == mine; }),
                              t.registrations.end());
    }
    registrations_.clear();
}

void StoreEventListener::announce(Kind kind, const std::string& itemId, std::int32_t balance,
                                  std::int32_t amountAdded) {
    // A snapshot: callbacks may add or remove registrations while the pass runs.
    std::vector<Registration> pass;
    for (const Registration& r : table().registrations) {
        if (r.kind == kind) {
            pass.push_back(r);
        }
    }
    for (const Registration& r : pass) {
        if (!table().contains(r.serial) || !*r.callback) {
            continue;
        }
        try {
            (*r.callback)(itemId, balance, amountAdded);
        } catch (const std::exception& e) {
            logger().error("%s: a balance listener of %s threw: %s", __PRETTY_FUNCTION__, itemId.c_str(), e.what());
        } catch (...) {
            logger().error("%s: a balance listener of %s threw", __PRETTY_FUNCTION__, itemId.c_str());
        }
    }
}

}  // namespace store
