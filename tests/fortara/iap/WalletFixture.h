// A wallet of the test's own in a writable folder of its own, on the engine's manual clock, with
// a recorder of every balance notice.
#pragma once

#include <android/log.h>
#include <android/log/LogCapture.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "fixtures/engine/EngineFixture.h"
#include "iap/IAPManager.h"
#include "iap/StoreEventListener.h"

namespace fortara_test {

constexpr const char* kCoin = "coin_currency_item_id_key";
constexpr const char* kDollar = "dollar_currency_item_id_key";

using Balances = std::map<std::string, std::int64_t>;

// One balance notice as a listener heard it.
struct Notice {
    bool currency;
    std::string itemId;
    std::int32_t balance;
    std::int32_t added;
    bool operator==(const Notice& o) const {
        return currency == o.currency && itemId == o.itemId && balance == o.balance && added == o.added;
    }
};
inline std::ostream& operator<<(std::ostream& out, const Notice& n) {
    return out << (n.currency ? "currency(" : "good(") << n.itemId << ", " << n.balance << ", " << n.added << ")";
}
inline Notice coinNotice(std::int32_t balance, std::int32_t added) {
    return {true, kCoin, balance, added};
}
inline Notice goodNotice(const std::string& id, std::int32_t balance, std::int32_t added) {
    return {false, id, balance, added};
}

// A listener with both callbacks that writes down what it hears.
class NoticeRecorder {
public:
    NoticeRecorder() {
        listener_.setCurrencyBalanceChangedCallback(
            [this](const std::string& id, std::int32_t b, std::int32_t a) { heard.push_back({true, id, b, a}); });
        listener_.setGoodBalanceChangedCallback(
            [this](const std::string& id, std::int32_t b, std::int32_t a) { heard.push_back({false, id, b, a}); });
    }
    std::vector<Notice> heard;

private:
    store::StoreEventListener listener_;
};

inline std::size_t assertionLines(const android::ScopedLogCapture& capture) {
    std::size_t count = 0;
    for (const auto& entry : capture.entries(ANDROID_LOG_ERROR)) {
        count += entry.text.find("assertion failed") != std::string::npos ? 1 : 0;
    }
    return count;
}

class WalletTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        namespace fs = std::filesystem;
        folder_ = fs::temp_directory_path() /
                  ("fortara-wallet-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        engine::FileUtils::getInstance()->setWritablePath(folder_.string() + "/");
        path_ = (folder_ / "tank_game_wallet.json").string();
    }
    void TearDown() override {
        wallet_.reset();
        engine::FileUtils::getInstance()->setWriteFailureAfterBytesForTesting(std::nullopt);
        engine::FileUtils::getInstance()->setWritablePath("");
        std::filesystem::remove_all(folder_);
        EngineTest::TearDown();
    }

    // A new launch: the last wallet goes (writing what it still holds), a new one opens.
    fortara::IAPManager& launch() {
        wallet_.reset();
        wallet_ = std::make_unique<fortara::IAPManager>();
        wallet_->initialize();
        return *wallet_;
    }
    // The wallet file as a previous run left it.
    void leaveFile(const std::string& text, const std::string& path = {}) {
        wallet_.reset();  // it would write its own balances over the file when it goes
        engine::FileUtils::getInstance()->writeStringToFile(text, path.empty() ? path_ : path);
    }
    void leaveBalances(const Balances& balances) { leaveFile(nlohmann::json(balances).dump()); }
    std::string fileText() const { return engine::FileUtils::getInstance()->getStringFromFile(path_); }
    bool fileExists() const { return std::filesystem::exists(path_); }
    void frame() { frames(1); }

    std::filesystem::path folder_;
    std::string path_;
    std::unique_ptr<fortara::IAPManager> wallet_;
};

}  // namespace fortara_test
