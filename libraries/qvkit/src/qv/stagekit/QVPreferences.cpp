/*
 * Keeps text entries in two maps and one JSON file. A save lands in pending_; the scheduled
 * updateData merges it into loaded_ and writes that whole map out, while load looks in both and so
 * sees a save before it reaches the disk. The data chain comes in through callbacks set by
 * initializeWithFilename, which lead to the derived class's hooks. Reading falls back from the
 * main file to the backup that writing renews.
 */
#include "qv/stagekit/QVPreferences.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "qv/core/Assert.h"
#include "qv/core/Logger.h"

namespace qv {

namespace {
const char* const kFrameStepKey = "update__";
// Temporary files a killed writer leaves: the engine's atomic write names its own
// "<file>.tmp-<pid>-<n>"; earlier versions of the store wrote "<file>.tmp" through it.
const char* const kTemporaryMark = ".tmp";

const core::Logger& logger() { return core::Logger::getSystemLogger(); }

// A missing file and one that does not parse both give false; present tells them apart, so that
// readFile moves aside only the second.
bool readEntries(const std::string& path, Preferences::TextMap& entries, bool& present) {
    auto* files = engine::FileUtils::getInstance();
    present = files->isFileExist(path);
    if (!present) {
        return false;
    }
    return parseSavedData(files->getStringFromFile(path), entries);
}
}  // namespace

// Adds to entries only after the whole text has parsed, so a failure leaves them as they were.
// "{}" gives true with no entries, but empty text gives false: a file cut to nothing counts as
// damaged.
bool parseSavedData(const std::string& text, Preferences::TextMap& entries) {
    if (text.empty()) {
        return false;
    }
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    if (document.HasParseError() || !document.IsObject()) {
        return false;
    }
    for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it) {
        if (it->name.IsString() && it->value.IsString()) {
            entries[std::string(it->name.GetString(), it->name.GetStringLength())] =
                std::string(it->value.GetString(), it->value.GetStringLength());
        }
    }
    return true;
}

std::string serializeSavedData(const Preferences::TextMap& entries) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& [key, value] : entries) {
        writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

Preferences::Preferences() {
    engine::Director::getInstance()->getScheduler()->schedule([this](float) { updateData(); }, this, 0.f,
                                                              engine::kRepeatForever, 0.f, false, kFrameStepKey);
}

// The timer goes first because its callback holds this. The derived part is already gone here, so
// flush reaches this class's writeContent, not an override.
Preferences::~Preferences() {
    engine::Director::getInstance()->getScheduler()->unschedule(kFrameStepKey, this);
    if (initialized_) {
        flush();
    }
}

// A second call is ignored, even with another name. filePath_ must be set before the clean-up and
// the read, which both work from it. Earlier saves stay in pending_ and replace the file's values
// at the next merge.
void Preferences::initializeWithFilename(const std::string& name) {
    if (initialized_) {
        return;
    }
    handler_ = std::make_unique<DataHandler>(0);
    handler_->setCallback(DataHandler::SetCallback(
        [this](DataId id, const std::string& suffix, const std::string& value) { onSaving(id, suffix, value); }));
    handler_->setCallback(DataHandler::GetCallback(
        [this](DataId id, const std::string& suffix, std::string& value) { return onLoading(id, suffix, value); }));
    handler_->setCallback(DataHandler::RemoveCallback([](DataId, const std::string&) { QV_ASSERT_FAILED(); }));
    handler_->setDefaultCallback([this](DataId id, const std::string& suffix, std::string& value) {
        value = getDefaultValue(id, suffix);
        return true;
    });
    filePath_ = engine::FileUtils::getInstance()->getWritablePath() + name;
    removeLeftoverTemporaries();
    loaded_ = readFile();
    initialized_ = true;
}

// Touches memory alone: several saves of one key between two frame steps leave just the last to be
// written.
void Preferences::save(const std::string& key, const std::string& value, Encryption mode) {
    switch (mode) {
        case Encryption::TagKeyValue:
            pending_[key] = encrypt(key, value);
            break;
        case Encryption::TagValue:
            pending_[key] = encrypt(value);
            break;
        default:
            pending_[key] = value;
            break;
    }
}

bool Preferences::load(const std::string& key, std::string& value, Encryption mode) const {
    const std::string* found = nullptr;
    // pending_ comes first because it holds the newer text of a key found in both maps.
    if (auto it = pending_.find(key); it != pending_.end()) {
        found = &it->second;
    } else if (auto jt = loaded_.find(key); jt != loaded_.end()) {
        found = &jt->second;
    }
    if (!found) {
        return false;
    }
    // Set before the check, so after a failed one value holds the raw tagged text; callers must go
    // by the result.
    value = *found;
    if (mode != Encryption::TagValue && mode != Encryption::TagKeyValue) {
        return true;
    }
    std::string plain;
    if (!decrypt(*found, mode == Encryption::TagKeyValue ? key : std::string(), plain)) {
        return false;
    }
    value = plain;
    return true;
}

// For key "gold" and value "5" this gives "5_" and the hash of "gold5", so the same text stored
// under another key does not verify.
std::string Preferences::encrypt(const std::string& key, const std::string& value) const {
    return value + "_" + calculateHash(key + value);
}

bool Preferences::decrypt(const std::string& tagged, const std::string& key, std::string& value) const {
    if (tagged.empty()) {
        return false;
    }
    // The last underscore separates: "a_b_H" gives "a_b" and "H". Values may therefore contain
    // underscores, but the text from calculateHash must not.
    const auto split = tagged.rfind('_');
    if (split == std::string::npos) {
        return false;
    }
    std::string plain = tagged.substr(0, split);
    if (calculateHash(key + plain) != tagged.substr(split + 1)) {
        return false;
    }
    value = std::move(plain);
    return true;
}

bool Preferences::merge(TextMap& entries) {
    if (entries.empty()) {
        return false;
    }
    for (auto& [key, value] : entries) {
        loaded_[key] = std::move(value);
    }
    entries.clear();
    return true;
}

// The file wins over memory, even over a pending save: with a=1 and b=2 in memory and a=5 in the
// file, the result is a=5 and b=2.
void Preferences::forceLoadData() {
    merge();
    TextMap fromFile = readFile();
    merge(fromFile);
    writeFile();
}

void Preferences::updateData() {
    // Before initialisation there is no file: saves wait in memory.
    if (initialized_ && merge()) {
        writeFile();
    }
}

// Unlike updateData, this also retries a failed write when nothing new was saved.
void Preferences::flush() {
    if (initialized_ && (merge() || unwritten_)) {
        writeFile();
    }
}

Preferences::TextMap Preferences::readFile() {
    auto* files = engine::FileUtils::getInstance();
    TextMap entries;
    bool present = false;
    if (readEntries(filePath_, entries, present)) {
        return entries;
    }
    if (present) {
        // Kept for whoever wants to look at it; the next save must not overwrite it.
        const std::string aside = asideName();
        files->renameFile(filePath_, aside);
        logger().error("%s: %s does not parse; moved to %s, reading the backup", __PRETTY_FUNCTION__,
                       filePath_.c_str(), aside.c_str());
    }
    entries.clear();
    bool backupPresent = false;
    if (readEntries(getBackupPath(), entries, backupPresent)) {
        if (!present) {
            logger().error("%s: %s is missing; reading the backup", __PRETTY_FUNCTION__, filePath_.c_str());
        }
        return entries;
    }
    if (backupPresent) {
        logger().error("%s: the backup %s does not parse either; starting empty", __PRETTY_FUNCTION__,
                       getBackupPath().c_str());
    }
    return {};
}

std::string Preferences::asideName() const {
    auto* files = engine::FileUtils::getInstance();
    // The clock's microseconds become whole seconds, so a second file within the same second needs
    // the "-1" added below.
    const std::string stem =
        filePath_ + ".corrupt-" + std::to_string(engine::Clock::get().wallClockMicros() / 1000000);
    std::string aside = stem;
    for (int n = 1; files->isFileExist(aside); ++n) {
        aside = stem + "-" + std::to_string(n);
    }
    return aside;
}

void Preferences::removeLeftoverTemporaries() const {
    namespace fs = std::filesystem;
    const fs::path main(filePath_);
    // For "save.json" this is "save.json.tmp", which matches "save.json.tmp-12-3" but not the main
    // file, its ".bak" or a ".corrupt-" file.
    const std::string prefix = main.filename().string() + kTemporaryMark;
    std::error_code error;
    std::vector<fs::path> leftovers;  // removed after the walk, not during it
    for (fs::directory_iterator it(main.parent_path(), error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code kind;
        if (name.compare(0, prefix.size(), prefix) == 0 && it->is_regular_file(kind)) {
            leftovers.push_back(it->path());
        }
    }
    for (const fs::path& leftover : leftovers) {
        fs::remove(leftover, error);
    }
}

void Preferences::keepBackup() const {
    namespace fs = std::filesystem;
    std::error_code error;
    // With no main file, as after readFile moved it aside, the existing backup stays: it may be
    // the one good copy.
    if (!fs::is_regular_file(filePath_, error)) {
        return;
    }
    // A link, not a rename: the main file stays in place until the new one replaces it.
    fs::remove(getBackupPath(), error);
    // A link cannot be made over an existing name, hence the removal above. It keeps the old
    // content because the engine's write renames a new file into place instead of writing into
    // this one.
    fs::create_hard_link(filePath_, getBackupPath(), error);
    if (!error) {
        return;
    }
    // A folder without hard links: a copy serves as well, only slower.
    error.clear();
    fs::copy_file(filePath_, getBackupPath(), fs::copy_options::overwrite_existing, error);
    if (error) {
        logger().error("%s: could not keep the backup %s: %s", __PRETTY_FUNCTION__, getBackupPath().c_str(),
                       error.message().c_str());
    }
}

bool Preferences::writeOwnFile(const std::string& content) const {
    keepBackup();
    return engine::FileUtils::getInstance()->writeStringToFile(content, filePath_);
}

// After a failure the merged entries remain in loaded_, and as each write carries that whole map,
// the next one that succeeds includes them.
bool Preferences::writeFile() {
    if (!writeContent(serializeSavedData(loaded_))) {
        unwritten_ = true;
        logger().error("%s: could not write %s; the saves stay in memory until the next save or flush",
                       __PRETTY_FUNCTION__, filePath_.c_str());
        return false;
    }
    unwritten_ = false;
    return true;
}

}  // namespace qv
