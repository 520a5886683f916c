/*
 * Turns balances into JSON text and back, and keeps one earlier copy of the file to fall back on.
 * Reading first removes leftover temporaries, then tries the main file and after it the backup;
 * with neither usable it returns an empty map. Writing makes the current file the backup and then
 * replaces it through FileUtils. The object itself holds only the path, so what one call leaves
 * for the next is in the folder.
 */
#include "iap/WalletFile.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "qv/core/Logger.h"

namespace fortara {

namespace {

// The engine's atomic write names its temporary "<file>.tmp-<pid>-<n>".
constexpr const char* kTemporaryMark = ".tmp";
constexpr std::int32_t kLargestBalance = std::numeric_limits<std::int32_t>::max();

const qv::core::Logger& logger() {
    return qv::core::Logger::getSystemLogger();
}

// A balance as stored: numbers clamped into 0 .. 2^31 - 1, anything else 0.
std::int32_t balanceOf(const nlohmann::json& value) {
    // Must come before the signed test, which is true for unsigned numbers as well: read as
    // signed, 18446744073709551615 would become -1 and count as 0.
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        return n > static_cast<std::uint64_t>(kLargestBalance) ? kLargestBalance : static_cast<std::int32_t>(n);
    }
    if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        return n < 0 ? 0 : n > kLargestBalance ? kLargestBalance : static_cast<std::int32_t>(n);
    }
    if (value.is_number_float()) {
        const double n = value.get<double>();
        // Negated so that NaN ends here too and never reaches the cast.
        if (!(n > 0)) {
            return 0;
        }
        // The limit is tested before the cast, which is undefined for a value that does not fit.
        // 12.9 becomes 12, and 3e9 becomes 2147483647.
        return n >= kLargestBalance ? kLargestBalance : static_cast<std::int32_t>(n);
    }
    return 0;
}

}  // namespace

WalletFile::WalletFile(std::string fullPath) : path_(std::move(fullPath)) {}

bool WalletFile::parse(const std::string& text, Balances& balances) {
    // With exceptions turned off, broken text gives a discarded value, which is not an object and
    // so fails the next test.
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_object()) {
        return false;
    }
    for (const auto& [id, value] : parsed.items()) {
        balances[id] = balanceOf(value);
    }
    return true;
}

bool WalletFile::readOne(const std::string& path, Balances& balances, bool& present) const {
    auto* files = engine::FileUtils::getInstance();
    // Reported apart from the result, so that read() can tell a missing file from one that does
    // not parse.
    present = files->isFileExist(path);
    return present && parse(files->getStringFromFile(path), balances);
}

WalletFile::Balances WalletFile::read() const {
    removeLeftoverTemporaries();
    Balances balances;
    bool present = false;
    if (readOne(path_, balances, present)) {
        return balances;
    }
    if (present) {
        // Kept for whoever wants to look at it; the next write must not overwrite it.
        const std::string aside = asideName();
        // Moving it also protects the backup: keepBackup() would otherwise put the broken file in
        // its place at the next write.
        engine::FileUtils::getInstance()->renameFile(path_, aside);
        logger().error("%s: %s does not parse; moved to %s, reading the backup", __PRETTY_FUNCTION__,
                       path_.c_str(), aside.c_str());
    }
    balances.clear();
    bool backupPresent = false;
    if (readOne(getBackupPath(), balances, backupPresent)) {
        if (!present) {
            logger().error("%s: %s is missing; reading the backup", __PRETTY_FUNCTION__, path_.c_str());
        }
        return balances;
    }
    // When neither file exists, as on a first launch, nothing is logged.
    if (backupPresent) {
        logger().error("%s: the backup %s does not parse either; every balance starts at 0", __PRETTY_FUNCTION__,
                       getBackupPath().c_str());
    }
    return {};
}

std::string WalletFile::serialize(const Balances& balances) {
    // A default json value is null, which parse() refuses; an empty map has to give an empty
    // object.
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [id, balance] : balances) {
        object[id] = balance;
    }
    // Invalid UTF-8 in an id is replaced, where the default handler would throw.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool WalletFile::writeText(const std::string& text) const {
    // A backup that cannot be made is logged but does not stop the write.
    keepBackup();
    if (!engine::FileUtils::getInstance()->writeStringToFile(text, path_)) {
        logger().error("%s: could not write %s", __PRETTY_FUNCTION__, path_.c_str());
        return false;
    }
    return true;
}

void WalletFile::keepBackup() const {
    namespace fs = std::filesystem;
    std::error_code error;
    // Without a main file the old backup stays, for example after read() moved a broken file aside
    // and took the balances from the backup.
    if (!fs::is_regular_file(path_, error)) {
        return;
    }
    // A link, not a rename: the main file stays in place until the new one replaces it.
    fs::remove(getBackupPath(), error);
    // Needs the name free, hence the removal before it. Both names share one content until the
    // atomic write puts a new file under the main name. Where linking fails, a copy is made
    // instead.
    fs::create_hard_link(path_, getBackupPath(), error);
    if (!error) {
        return;
    }
    error.clear();
    fs::copy_file(path_, getBackupPath(), fs::copy_options::overwrite_existing, error);
    if (error) {
        logger().error("%s: could not keep the backup %s: %s", __PRETTY_FUNCTION__, getBackupPath().c_str(),
                       error.message().c_str());
    }
}

void WalletFile::removeLeftoverTemporaries() const {
    namespace fs = std::filesystem;
    const fs::path main(path_);
    const std::string prefix = main.filename().string() + kTemporaryMark;
    std::error_code error;
    std::vector<fs::path> leftovers;  // removed after the walk, not during it
    for (fs::directory_iterator it(main.parent_path(), error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code kind;
        // The prefix matches "tank_game_wallet.json.tmp-812-3" but neither the backup nor a file
        // moved aside. The separate error code keeps one unreadable entry from ending the walk.
        if (name.compare(0, prefix.size(), prefix) == 0 && it->is_regular_file(kind)) {
            leftovers.push_back(it->path());
        }
    }
    for (const fs::path& leftover : leftovers) {
        fs::remove(leftover, error);
    }
}

std::string WalletFile::asideName() const {
    auto* files = engine::FileUtils::getInstance();
    // Whole seconds: 1700000000123456 microseconds give ".corrupt-1700000000". If that name is
    // taken, "-1", "-2" and so on are tried, so an earlier file moved aside is not replaced.
    const std::string stem = path_ + ".corrupt-" + std::to_string(engine::Clock::get().wallClockMicros() / 1000000);
    std::string aside = stem;
    for (int n = 1; files->isFileExist(aside); ++n) {
        aside = stem + "-" + std::to_string(n);
    }
    return aside;
}

}  // namespace fortara
