// The profile-picture address: only social-network ids (1 to 32 ASCII digits) make one.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <fortara/BuildSettings.h>
#include <gtest/gtest.h>

#include <string>

#include "managers/FacebookUser.h"

namespace {

using fortara::FacebookUser;

TEST(FacebookUserTest, PictureAddressOnlyForDigitIds) {
    const std::string base = fortara::settings::FORTARA_PICTURE_BASE_URL;
    struct Case {
        std::string id;
        std::string url;
    };
    // The lengths sit on both sides of the limit: 32 digits pass, 33 do not. The id with a zero
    // byte is given its length of 3, as it would otherwise end after the "4" and pass as a good
    // id.
    const Case cases[] = {
        {"42", base + "/42/picture?type=square"},
        {std::string(32, '9'), base + "/" + std::string(32, '9') + "/picture?type=square"},
        {"", ""},
        {"4a", ""},
        {"../x", ""},
        {"1 2", ""},
        {"%s%n", ""},
        {std::string("4\0"
                     "2",
                     3),
         ""},
        {"\xd9\xa4\xd9\xa2", ""},  // Arabic-Indic digits are not ASCII
        {std::string(33, '1'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        android::ScopedLogCapture log(false);
        EXPECT_EQ(FacebookUser::getPictureUrl(c.id), c.url);
        EXPECT_EQ(FacebookUser::getPictureUrl(c.id), c.url) << "the same id, the same text";
        // Each case asks twice, so a refused id must warn both times, not only at first; an
        // accepted id logs no warning.
        EXPECT_EQ(log.entries(ANDROID_LOG_WARN).size(), c.url.empty() ? 2u : 0u);
    }
}

}  // namespace
