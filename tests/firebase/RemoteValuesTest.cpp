/*
 * Checks how remote values are read from JSON text and from a file. Each read gives a result, a
 * map of Variants and a problem text, and a refused text must leave the map empty and the problem
 * filled. The last test sets an environment variable for the whole process and so has to clear it
 * again.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "firebase/remote_config/RemoteValues.h"

namespace {

using firebase::Variant;
using firebase::remote_config::detail::parseRemoteValues;
using firebase::remote_config::detail::readRemoteValues;
using Result = firebase::remote_config::detail::RemoteValues::Result;

TEST(RemoteValuesTest, MembersKeepTheirKind) {
    const auto read = parseRemoteValues(
        R"({"lives": 3, "speed": 1.75, "order": "UNITY,ADMOB", "flag": true, "big": 9223372036854775807})");
    ASSERT_EQ(read.result, Result::Read);
    EXPECT_EQ(read.values.at("lives"), Variant(3));
    EXPECT_EQ(read.values.at("speed"), Variant(1.75));
    EXPECT_EQ(read.values.at("order"), Variant("UNITY,ADMOB"));
    EXPECT_EQ(read.values.at("flag"), Variant(true));
    // This is 2^63 - 1; a read that went through a double would round it to 2^63.
    EXPECT_EQ(read.values.at("big").asInt64(), INT64_MAX);
    EXPECT_EQ(parseRemoteValues("{}").result, Result::Read);
}

TEST(RemoteValuesTest, AnythingButAnObjectOfTextsNumbersAndBooleansIsRefused) {
    const char* const refused[] = {
        "",
        "{\"lives\": 3",
        "[1, 2]",
        "\"text\"",
        R"({"lives": null})",
        R"({"lives": [3]})",
        R"({"lives": {"value": 3}})",
        R"({"lives": 18446744073709551615})",
        "{\"lives\": 3} trailing",
    };
    for (const char* text : refused) {
        const auto read = parseRemoteValues(text);
        EXPECT_EQ(read.result, Result::Malformed) << text;
        EXPECT_TRUE(read.values.empty()) << text;
        EXPECT_FALSE(read.problem.empty()) << text;
    }
}

TEST(RemoteValuesTest, MissingFileIsNoValuesAndTheVariableNamesTheFile) {
    EXPECT_EQ(readRemoteValues("/nonexistent/remote_config.json").result, Result::Missing);

    // mkstemp writes the chosen name over the X's, so this has to be a writable array.
    char path[] = "/tmp/remote_values_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_NE(fd, -1);
    const std::string text = R"({"player_lives": 5})";
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    setenv("FORTARA_REMOTE_CONFIG", path, 1);
    EXPECT_EQ(firebase::remote_config::detail::remoteValuesPath(), path);
    const auto read = readRemoteValues(path);
    // Cleaned up before the ASSERT below, which leaves the test on failure and would skip this.
    unsetenv("FORTARA_REMOTE_CONFIG");
    std::remove(path);
    ASSERT_EQ(read.result, Result::Read);
    EXPECT_EQ(read.values.at("player_lives"), Variant(5));
}

}  // namespace
