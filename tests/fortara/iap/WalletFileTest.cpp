// Keeping the balances: across launches, when the file is written, damaged files and backups,
// failed writes and stored values that are not balances.
#include <gtest/gtest.h>

#include <limits>

#include "WalletFixture.h"
#include "iap/WalletFile.h"

namespace fortara_test {
namespace {

// Runs a wallet over a real file in the test's folder and checks both what the wallet reports and
// what lies on disk. A typical test launches a wallet, changes balances, ends a frame or flushes,
// then reads the JSON back through parsed(). launch() and leaveFile() both destroy the current
// wallet, so a reference from an earlier launch() must not be used after either. Damaged files are
// recognised by ".corrupt-" in their names, which this function collects in no particular order.
std::vector<std::string> asideFiles(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".corrupt-") != std::string::npos) {
            names.push_back(name);
        }
    }
    return names;
}

// Exceptions are off, so text that is not JSON gives a discarded value, for which is_object() is
// false.
nlohmann::json parsed(const std::string& text) {
    return nlohmann::json::parse(text, nullptr, false);
}

TEST_F(WalletTest, BalancesSurviveARestart) {
    fortara::IAPManager& wallet = launch();
    wallet.giveItemBalance(kCoin, 120);
    wallet.giveItemBalance("crate_diamond_id", 2);
    // All three changes fall in one frame, so the file is expected to hold their sum: 120 - 20 =
    // 100 coins.
    wallet.takeItemBalance(kCoin, 20);
    frame();
    // Every catalogue item, keys in byte order, compact.
    const nlohmann::json file = parsed(fileText());
    ASSERT_TRUE(file.is_object()) << fileText();
    EXPECT_EQ(file.size(), 26u);
    EXPECT_EQ(file[kCoin], 100);
    // The parsed object keeps its keys sorted and dump() adds no spaces, so equal text proves both
    // the key order and the compact form.
    EXPECT_EQ(fileText(), file.dump());

    fortara::IAPManager& next = launch();
    EXPECT_EQ(next.getItemBalance(kCoin), 100);
    EXPECT_EQ(next.getItemBalance("crate_diamond_id"), 2);
    EXPECT_EQ(next.getItemBalance(kDollar), 0);
}

TEST_F(WalletTest, TheFileIsWrittenAtTheEndOfAFrameWithAChangeOnly) {
    fortara::IAPManager& wallet = launch();
    frames(3);
    EXPECT_FALSE(fileExists()) << "nothing changed yet";

    wallet.giveItemBalance(kCoin, 5);
    EXPECT_FALSE(fileExists()) << "not before the frame ends";
    frame();
    ASSERT_TRUE(fileExists());

    // Removed behind the wallet's back: only a change brings it back.
    std::filesystem::remove(path_);
    frames(3);
    // Taking 9 from 5 stops at 0 instead of going to -4.
    wallet.takeItemBalance(kCoin, 9);  // 5 to 0: a change
    wallet.takeItemBalance(kCoin, 9);  // 0 stays 0: none
    frame();
    ASSERT_TRUE(fileExists());
    EXPECT_EQ(parsed(fileText())[kCoin], 0);

    std::filesystem::remove(path_);
    wallet.takeItemBalance(kCoin, 9);
    wallet.giveItemBalance(kCoin, 0);
    frames(2);
    EXPECT_FALSE(fileExists()) << "notices without a change write nothing";
    wallet.flush();
    EXPECT_FALSE(fileExists()) << "nor does a flush with nothing unwritten";

    wallet.giveItemBalance(kCoin, 4);
    wallet.flush();
    ASSERT_TRUE(fileExists()) << "a flush writes at once";
    EXPECT_EQ(parsed(fileText())[kCoin], 4);

    wallet.giveItemBalance(kCoin, 4);
    // No frame or flush follows the last gift, so only the wallet's destruction can write 4 + 4 =
    // 8.
    wallet_.reset();
    EXPECT_EQ(parsed(fileText())[kCoin], 8) << "the wallet writes what is left when it goes";
}

TEST_F(WalletTest, ADamagedFileFallsBackToTheBackup) {
    fortara::IAPManager& wallet = launch();
    wallet.giveItemBalance(kCoin, 30);
    frame();
    wallet.giveItemBalance(kCoin, 12);
    frame();  // the file holds 42, the backup 30
    // Each write keeps the file it replaces as the backup, so the backup is one write behind.
    EXPECT_EQ(parsed(engine::FileUtils::getInstance()->getStringFromFile(path_ + ".bak"))[kCoin], 30);

    // Cut-off JSON, an empty file, valid JSON that is not an object, and bytes that are no text at
    // all.
    for (const char* damaged : {R"({"coin_currency_item_id_key":4)", "", "[42]", "\x01\x02"}) {
        SCOPED_TRACE(damaged);
        // Each case starts from an empty folder, or files set aside by earlier cases would break
        // the count of one below.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        leaveBalances({{kCoin, 30}});
        // The good balances become the backup, which frees the main path for the damaged text.
        std::filesystem::rename(path_, path_ + ".bak");
        leaveFile(damaged);
        android::ScopedLogCapture capture(false);
        EXPECT_EQ(launch().getItemBalance(kCoin), 30);
        EXPECT_EQ(capture.entries(ANDROID_LOG_ERROR).size(), 1u);
        EXPECT_FALSE(fileExists()) << "moved aside";
        const std::vector<std::string> aside = asideFiles(folder_);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile((folder_ / aside[0]).string()), damaged);
    }

    // Both damaged: an empty wallet, and the next write keeps the damaged file aside.
    leaveFile("{", path_ + ".bak");
    // The folder is not emptied here: the file set aside by the last loop case is still in it,
    // which is why two are counted at the end.
    leaveFile("{");
    fortara::IAPManager& empty = launch();
    EXPECT_EQ(empty.getItemBalance(kCoin), 0);
    empty.giveItemBalance(kCoin, 1);
    frame();
    EXPECT_EQ(parsed(fileText())[kCoin], 1);
    EXPECT_EQ(asideFiles(folder_).size(), 2u);
}

TEST_F(WalletTest, AWriteThatFailsPartWayLeavesThePreviousFile) {
    fortara::IAPManager& wallet = launch();
    wallet.giveItemBalance(kCoin, 70);
    frame();
    const std::string before = fileText();

    // The failure stays set until it is cleared below, so the three later frames could not have
    // written the file either.
    engine::FileUtils::getInstance()->setWriteFailureAfterBytesForTesting(10);
    wallet.giveItemBalance(kCoin, 5);
    android::ScopedLogCapture capture(false);
    frame();
    EXPECT_FALSE(capture.entries(ANDROID_LOG_ERROR).empty());
    EXPECT_EQ(fileText(), before);
    frames(3);
    EXPECT_EQ(fileText(), before);
    EXPECT_EQ(wallet.getItemBalance(kCoin), 75) << "the balance stays in memory";

    // The next flush (the background handler) tries again.
    engine::FileUtils::getInstance()->setWriteFailureAfterBytesForTesting(std::nullopt);
    wallet.flush();
    EXPECT_EQ(parsed(fileText())[kCoin], 75);
    EXPECT_EQ(launch().getItemBalance(kCoin), 75);
}

TEST_F(WalletTest, StoredValuesThatAreNotBalances) {
    constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();
    const struct {
        const char* stored;
        // What getItemBalance() must return: fractions are cut towards zero, negatives become 0
        // and large values stop at the 32-bit maximum. 4294967296 is 2^32, which plain narrowing
        // would turn into 0, so that row tells a limit from a wrap.
        std::int32_t reads;
    } cases[] = {
        {"12", 12},           {"-3", 0},           {"\"12\"", 0},       {"true", 0},         {"null", 0},
        {"[1]", 0},           {"2.9", 2},          {"-0.5", 0},         {"4294967296", kLargest},
        {"18446744073709551615", kLargest},        {"1e300", kLargest}, {"-1e300", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The stored text is pasted in unquoted so that it keeps its own JSON type: 2.9 arrives as
        // a number, "12" with its quotes as a string.
        leaveFile(std::string(R"({"gem_id":9,"coin_currency_item_id_key":)") + c.stored + "}");
        fortara::IAPManager& wallet = launch();
        EXPECT_EQ(wallet.getItemBalance(kCoin), c.reads);
        EXPECT_EQ(wallet.getItemBalance("gem_id"), 0) << "ids outside the catalogue are ignored";
        // Reading alone changes nothing and so writes nothing; this gift makes the wallet rewrite
        // the file with the corrected coin value and without the unknown id.
        wallet.giveItemBalance(kDollar, 1);
        frame();
        const nlohmann::json file = parsed(fileText());
        EXPECT_EQ(file[kCoin], c.reads);
        EXPECT_EQ(file.count("gem_id"), 0u);
    }
}

}  // namespace
}  // namespace fortara_test
