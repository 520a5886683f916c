// The toolkit's persistent key-value store: text keys to text values, in memory and in one
// JSON file of the writable folder, plugged into the data chain as its priority-0 handler.
//
// The file is rewritten whole at the frame step after any save. A write first makes the backup
// ("<file>.bak") a hard link of the current file, then the engine's atomic write puts the new
// content in its one temporary file, syncs it and renames it over the file: a complete main
// file is present at every moment, and it always holds the newest complete state. At start,
// temporary files left by a killed writer are removed, and a file that does not parse is moved
// aside ("<file>.corrupt-<time>[-<n>]") and the backup is read instead. Saves not yet written
// are written when the store is destroyed or flushed; saves made before initialisation are kept
// in memory and written at the first frame step after it. A derived store may hand each write's
// content elsewhere (writeContent), to commit it together with another file.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "qv/stagekit/QVDataHandler.h"

namespace qv {

class Preferences {
public:
    // How one stored entry guards against editing.
    enum class Encryption {
        None = 0,         // the value itself
        TagValue = 1,     // value + "_" + hash(value)
        TagKeyValue = 2,  // value + "_" + hash(key + value)
    };
    using TextMap = std::unordered_map<std::string, std::string>;

    // Schedules the frame step ("update__", every frame).
    Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // Once only: joins the data chain and reads the file `name` of the writable folder.
    void initializeWithFilename(const std::string& name);

    void save(const std::string& key, const std::string& value, Encryption mode);
    // False when the entry is missing or, in the tagged modes, does not verify.
    bool load(const std::string& key, std::string& value, Encryption mode) const;
    std::string encrypt(const std::string& value) const { return encrypt(std::string(), value); }
    std::string encrypt(const std::string& key, const std::string& value) const;
    bool decrypt(const std::string& tagged, std::string& value) const { return decrypt(tagged, std::string(), value); }
    bool decrypt(const std::string& tagged, const std::string& key, std::string& value) const;

    // Moves the pending saves into the loaded map; false when there were none.
    bool merge() { return merge(pending_); }
    bool merge(TextMap& entries);
    // Re-reads the file over what is in memory and writes the result back.
    void forceLoadData();
    // The frame step: writes the file when something was saved since the last one.
    void updateData();
    // Writes now what is not written yet (the background handler calls it).
    void flush();
    // Something saved is not in the file yet (a save since the last write, or a failed write).
    bool hasUnwritten() const { return initialized_ && (!pending_.empty() || unwritten_); }

    const std::string& getFilePath() const { return filePath_; }
    std::string getBackupPath() const { return filePath_ + ".bak"; }

protected:
    // Writes what is pending; leaves the chain. Never destroyed through this class.
    ~Preferences();

    virtual void onSaving(DataId dataId, const std::string& keySuffix, const std::string& value) = 0;
    virtual bool onLoading(DataId dataId, const std::string& keySuffix, std::string& value) = 0;
    virtual std::string getDefaultValue(DataId dataId, const std::string& keySuffix) const = 0;
    virtual std::string calculateHash(const std::string& text) const = 0;
    // Every write of the whole content goes through here; false leaves it unwritten, to be tried
    // again at the next save or flush. The store's own: writeOwnFile.
    virtual bool writeContent(const std::string& content) { return writeOwnFile(content); }
    // The backup made, then the content written atomically over the file; false when the
    // write failed (the store says so).
    bool writeOwnFile(const std::string& content) const;

    bool isInitialized() const { return initialized_; }

private:
    TextMap readFile();
    bool writeFile();
    void keepBackup() const;
    void removeLeftoverTemporaries() const;
    std::string asideName() const;

    std::string filePath_;
    bool initialized_ = false;
    // The last write failed (a full disk): try again at the next save or flush, not every frame.
    bool unwritten_ = false;
    TextMap pending_;
    TextMap loaded_;
    std::unique_ptr<DataHandler> handler_;
};

// Parses the saved-data text (one JSON object of strings). False for anything else; members
// whose value is not a string are skipped.
bool parseSavedData(const std::string& text, Preferences::TextMap& entries);
// The compact JSON object of the entries.
std::string serializeSavedData(const Preferences::TextMap& entries);

}  // namespace qv
