// Where the wallet keeps its balances: one JSON object from item id to balance in a file of the
// writable folder, written whole through the engine's atomic write. Before each write the
// current file becomes the backup ("<file>.bak"); at start, temporary files a killed writer left
// are removed, and a file that does not parse is moved aside ("<file>.corrupt-<time>[-<n>]")
// and the backup is read instead.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace fortara {

class WalletFile {
public:
    using Balances = std::map<std::string, std::int32_t>;
    // The wallet's file in the writable folder.
    static constexpr const char* kFileName = "tank_game_wallet.json";

    // `fullPath`: the file in the writable folder.
    explicit WalletFile(std::string fullPath);

    // The balances kept, as they are in the file: every member whose value is a number, clamped
    // to 0 .. 2^31 - 1; any other value reads as 0. Which ids count is the caller's business.
    Balances read() const;
    // False (one error line) when the write failed; the previous file is then left whole.
    bool write(const Balances& balances) const { return writeText(serialize(balances)); }
    // The same for a text serialize made.
    bool writeText(const std::string& text) const;

    const std::string& getPath() const { return path_; }
    std::string getBackupPath() const { return path_ + ".bak"; }

    // The balances of a wallet text; false for a text that is not one JSON object.
    static bool parse(const std::string& text, Balances& balances);
    // The file's text for the balances.
    static std::string serialize(const Balances& balances);

private:
    bool readOne(const std::string& path, Balances& balances, bool& present) const;
    void keepBackup() const;
    void removeLeftoverTemporaries() const;
    std::string asideName() const;

    std::string path_;
};

}  // namespace fortara
