// When each player last had the daily gift, by the server's clock, keyed by uid. Held in
// memory; with a file named, read at start and written again after every grant, so a
// restarted server still knows who has had today's gift. A fresh guest's uid never comes
// back, so its gift is kept for its session only and never written.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace gameserver {

class DailyGifts {
public:
    // A gift is due once more than this many seconds have passed since the last one: a
    // full day of 86,400 s, the rule the clients apply to the same two times.
    static constexpr std::int64_t kMinSecondsBetweenGifts = 86399;

    struct Claim {
        bool granted = false;
        std::int64_t last = 0;  // the last gift after the claim; 0 when never had
    };

    // Reads the file when it exists (none is an empty book). False, with a reason that names
    // the entry, when it cannot be read or is not a book of gift times; the file is then
    // left as it is.
    bool load(const std::string& path, std::string& reason);

    // The player's last gift; 0 when never had.
    std::int64_t lastOf(const std::string& uid) const;
    // Grants the gift when it is due at now, which then becomes the last gift; a clock that
    // went back grants nothing. False in saved means the grant could not be written to the
    // file (it holds in memory all the same).
    Claim claim(const std::string& uid, std::int64_t now, bool& saved);
    // The session of the uid has ended: a gift kept for that session only goes.
    void forget(const std::string& uid) { sessionOnly_.erase(uid); }

private:
    bool save(std::string& reason) const;

    std::string path_;  // empty: memory only
    std::map<std::string, std::int64_t> last_;
    std::map<std::string, std::int64_t> sessionOnly_;  // fresh guests'
};

}  // namespace gameserver
