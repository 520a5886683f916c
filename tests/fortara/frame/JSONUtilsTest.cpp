// The JSON helpers: typed reads with defaults (a member of another kind reads as the default,
// never as RapidJSON's assertion), adding and replacing members, compact text, conversion into
// the engine's value, and files that are missing, empty, broken, not objects or nested too deep.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "JSONUtils.h"
#include "engine/base/Log.h"
#include "fixtures/engine/EngineFixture.h"

namespace fortara_test {
namespace {

rapidjson::Document parse(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str());
    EXPECT_FALSE(document.HasParseError()) << text;
    return document;
}

// Every kind once, a text with a zero byte in it and two members of one name.
const char* const kMembers = R"({"int": 7, "negative": -3, "unsigned": 4294967295, "wide": 10000000000,
    "double": 2.5, "three": 3, "true": true, "false": false, "one": 1, "trueText": "true", "text": "tank",
    "zero": "a\u0000b", "object": {"int": 1}, "array": [1], "null": null, "twice": 1, "twice": 2})";

// The fallbacks, such as 42 and -1.5, are values that no member has, so a default cannot pass for
// a read value. A number must fit an int to be read as one: 4294967295 and 2.5 both give 42. Of
// two members with one name, the first answers.
TEST(JSONUtilsReads, AnswerTheMemberOrTheDefaultForAMissingMemberOrOneOfAnotherKind) {
    const rapidjson::Document object = parse(kMembers);
    const struct {
        const char* name;
        int fallback;
        int expected;
    } ints[] = {
        {"int", 42, 7},      {"negative", 42, -3}, {"twice", 42, 1},  {"missing", 42, 42}, {"text", 42, 42},
        {"double", 42, 42},  {"unsigned", 42, 42}, {"wide", 42, 42},  {"true", 42, 42},    {"object", 42, 42},
        {"array", 42, 42},   {"null", 42, 42},
    };
    for (const auto& c : ints) {
        EXPECT_EQ(JSONUtils::getIntMember(c.name, object, c.fallback), c.expected) << c.name;
    }

    const struct {
        const char* name;
        bool fallback;
        bool expected;
    } bools[] = {
        {"true", false, true},     {"false", true, false},    {"missing", true, true},  {"missing", false, false},
        {"one", false, false},     {"trueText", false, false}, {"one", true, true},     {"trueText", true, true},
        {"object", true, true},    {"null", true, true},
    };
    // A member of another kind is asked for with both fallbacks: with one alone, a 1 taken as true
    // or as false could happen to match the default.
    for (const auto& c : bools) {
        EXPECT_EQ(JSONUtils::getBoolMember(c.name, object, c.fallback), c.expected) << c.name << " " << c.fallback;
    }

    const struct {
        const char* name;
        double expected;
    } doubles[] = {
        {"double", 2.5},  {"three", 3.0},  {"negative", -3.0}, {"unsigned", 4294967295.0}, {"wide", 1e10},
        {"text", -1.5},   {"true", -1.5},  {"array", -1.5},    {"missing", -1.5},
    };
    // Whole numbers count as doubles here, including those too large for an int, but texts and
    // booleans do not.
    for (const auto& c : doubles) {
        EXPECT_DOUBLE_EQ(JSONUtils::getDoubleMember(c.name, object, -1.5), c.expected) << c.name;
    }

    const struct {
        const char* name;
        const char* expected;
    } texts[] = {
        {"text", "tank"}, {"zero", "a"}, {"int", "none"}, {"true", "none"}, {"object", "none"}, {"missing", "none"},
    };
    for (const auto& c : texts) {
        EXPECT_EQ(JSONUtils::getStringMember(c.name, object, "none"), c.expected) << c.name;
    }

    // A reference to the member's own text, up to its first zero byte.
    const rapidjson::Value text = JSONUtils::getValueMember("text", object);
    ASSERT_TRUE(text.IsString());
    // Compares the two addresses, not the characters. The value points into the document, so it
    // must not outlive it.
    EXPECT_EQ(text.GetString(), object["text"].GetString());
    const rapidjson::Value zero = JSONUtils::getValueMember("zero", object);
    ASSERT_TRUE(zero.IsString());
    // The member holds three characters, a, zero and b, and the returned text ends before the
    // zero.
    EXPECT_EQ(zero.GetStringLength(), 1u);
    for (const char* name : {"int", "object", "null", "missing"}) {
        EXPECT_TRUE(JSONUtils::getValueMember(name, object).IsNull()) << name;
    }

    // A name is used up to its first zero byte.
    EXPECT_EQ(JSONUtils::getIntMember(std::string("int\0ignored", 11), object, 0), 7);

    // Reads of something that is not an object answer the default too.
    const rapidjson::Document list = parse("[1, 2]");
    EXPECT_EQ(JSONUtils::getIntMember("int", list, 5), 5);
    EXPECT_EQ(JSONUtils::getStringMember("int", object["int"], "none"), "none");
    EXPECT_TRUE(JSONUtils::getValueMember("int", list).IsNull());
}

// Adding never looks for an existing name, so "n" appears twice; putting changes the first match
// and keeps its position. The source string and the source document are altered after the calls to
// show that the results do not depend on them.
TEST(JSONUtilsWrites, AddAppendsPutReplacesInPlaceAndBothCopyWhatTheyAreGiven) {
    rapidjson::Document document;
    document.SetObject();
    std::string text = "first";
    JSONUtils::addMember("n", 1, document);
    JSONUtils::addMember("n", 2, document);
    JSONUtils::addMember("text", text, document);
    JSONUtils::addMember("literal", "x", document);
    JSONUtils::addMember("flag", true, document);
    JSONUtils::addMember("half", 0.5, document);
    text = "changed";
    EXPECT_EQ(JSONUtils::toString(document), R"({"n":1,"n":2,"text":"first","literal":"x","flag":true,"half":0.5})");

    // The first of the two is replaced where it stands; a name not there is appended.
    JSONUtils::putMember("n", 5, document);
    JSONUtils::putMember("p", std::string("a"), document);
    JSONUtils::putMember("p", std::string("b"), document);
    EXPECT_EQ(JSONUtils::toString(document),
              R"({"n":5,"n":2,"text":"first","literal":"x","flag":true,"half":0.5,"p":"b"})");

    // Values are copied deeply; a constant text reference stays a reference.
    rapidjson::Document source = parse(R"({"inner": {"k": "v"}, "list": [1, {"d": true}]})");
    static const char kConstant[] = "constant";
    rapidjson::Value reference(rapidjson::StringRef(kConstant));
    rapidjson::Value object(rapidjson::kObjectType);
    JSONUtils::addMember("copy", source, object, document.GetAllocator());
    JSONUtils::addMember("reference", reference, object, document.GetAllocator());
    // Both a text deep inside and the length of an array are changed, which a shallow copy would
    // show.
    source["inner"]["k"].SetString("changed", source.GetAllocator());
    source["list"].PushBack(2, source.GetAllocator());
    EXPECT_EQ(JSONUtils::toString(object), R"({"copy":{"inner":{"k":"v"},"list":[1,{"d":true}]},"reference":"constant"})");
    // An address comparison: the characters were not copied, so text passed by reference has to
    // live as long as the object. The static array does.
    EXPECT_EQ(object["reference"].GetString(), kConstant);

    // A member replaced by a part of itself.
    JSONUtils::putMember("copy", object["copy"]["list"], object, document.GetAllocator());
    EXPECT_EQ(JSONUtils::toString(object["copy"]), R"([1,{"d":true}])");
    // The added value is itself a member of the object that grows, so the source and the target
    // are the same object.
    JSONUtils::addMember("again", object["copy"], object, document.GetAllocator());
    EXPECT_EQ(JSONUtils::toString(object["again"]), R"([1,{"d":true}])");

    // The explicit length of 8 keeps the zero byte and the tail in the string; built from the bare
    // literal, it would end at "key".
    rapidjson::Value key = JSONUtils::makeKey(std::string("key\0tail", 8), document.GetAllocator());
    text = "key";
    ASSERT_TRUE(key.IsString());
    EXPECT_STREQ(key.GetString(), "key");
}

// A write to a root that is null or an array is refused with one error line each, and a null root
// is not turned into an object.
TEST(JSONUtilsWrites, ToSomethingThatIsNotAnObjectChangeNothingAndSaySo) {
    android::ScopedLogCapture capture(false);
    rapidjson::Document empty;  // a new document's root is null
    JSONUtils::addMember("n", 1, empty);
    JSONUtils::putMember("n", "x", empty);
    EXPECT_TRUE(empty.IsNull());
    rapidjson::Document list = parse("[1]");
    JSONUtils::addMember("n", list, list, list.GetAllocator());
    EXPECT_EQ(JSONUtils::toString(list), "[1]");
    // One line for each of the two writes to the null root and one for the write to the array.
    EXPECT_EQ(capture.entries(ANDROID_LOG_ERROR).size(), 3u);

    // JSON has no NaN: no half-written text.
    rapidjson::Document object;
    object.SetObject();
    JSONUtils::addMember("nan", std::nan(""), object);
    // RapidJSON's writer stops at the NaN, when the brace and the name are already out. The result
    // is an empty text instead of that beginning. The capture goes on counting, so this error is
    // the fourth.
    EXPECT_EQ(JSONUtils::toString(object), "");
    EXPECT_EQ(capture.entries(ANDROID_LOG_ERROR).size(), 4u);
}

// A whole number that fits 32 bits without a sign is kept by its bits, so 2147483648 becomes
// -2147483648 and 4294967295 becomes -1. Anything wider, such as 4294967296, becomes null. For a
// repeated key the last member wins, so "k" is 2, whereas getIntMember answers with the first.
TEST(JSONUtilsConversion, GivesTheEnginesValueOfEachKind) {
    using engine::Value;
    const struct {
        const char* json;
        Value expected;
    } cases[] = {
        {"null", Value()},
        {"true", Value(true)},
        {"false", Value(false)},
        {"3", Value(3)},
        {"-2147483648", Value(-2147483647 - 1)},
        {"2147483648", Value(-2147483647 - 1)},
        {"4294967295", Value(-1)},
        {"4294967296", Value()},
        {"10000000000", Value()},
        {"-10000000000", Value()},
        {"2.5", Value(2.5)},
        {"3.0", Value(3.0)},
        {R"("a\u0000b")", Value(std::string("a\0b", 3))},
        {R"([1, "x", null, [2.5]])", Value(engine::ValueVector{Value(1), Value("x"), Value(), Value(engine::ValueVector{Value(2.5)})})},
        {R"({"k": 1, "m": {"n": true}, "k": 2})",
         Value(engine::ValueMap{{"k", Value(2)}, {"m", Value(engine::ValueMap{{"n", Value(true)}})}})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JSONUtils::parseValueFromJsonValue(parse(c.json)), c.expected) << c.json;
    }
}

// Gives each test a folder of its own process and collects the engine's log lines. The sink holds
// a pointer to the test object, so it must be taken away before that object is destroyed.
class JSONUtilsFiles : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's files.
        folder_ = std::filesystem::temp_directory_path() / ("fortara-json-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        engine::setLogSink([this](bool, const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            engineLines_.push_back(line);
        });
    }
    void TearDown() override {
        // Removed first, so nothing logged during the rest of the teardown reaches this object.
        engine::setLogSink({});
        std::filesystem::remove_all(folder_);
        EngineTest::TearDown();
    }
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = (folder_ / name).string();
        // The stream is a temporary and closes at the end of the statement, so the whole text is
        // in the file before the path is returned. Binary mode keeps the bytes as given.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::vector<std::string> takeLines() {
        std::lock_guard<std::mutex> lock(mutex_);
        // Hands out the lines and leaves the list empty in one step, so each check sees what was
        // logged since the one before.
        return std::exchange(engineLines_, {});
    }

    std::filesystem::path folder_;
    std::mutex mutex_;
    std::vector<std::string> engineLines_;
};

TEST_F(JSONUtilsFiles, ReadIntoAValueOrAMapWithTheParseErrorLogged) {
    using engine::Value;
    // The number in a log line is RapidJSON's parse error code: 1 for an empty document, 2 for
    // text after the root and 3 for an invalid value. A missing file reads like an empty one. A
    // list or a bare number is a valid value but gives an empty map.
    const struct {
        const char* name;
        const char* text;  // none: no file
        Value value;
        const char* line;  // the engine's log line, or none
        engine::ValueMap map;
    } cases[] = {
        {"object.json", R"({"a": 1, "b": [true]})", Value(engine::ValueMap{{"a", Value(1)}, {"b", Value(engine::ValueVector{Value(true)})}}),
         nullptr, {{"a", Value(1)}, {"b", Value(engine::ValueVector{Value(true)})}}},
        {"missing.json", nullptr, Value(), "[engine] GetParseError: 1", {}},
        {"empty.json", "", Value(), "[engine] GetParseError: 1", {}},
        {"broken.json", R"({"a": )", Value(), "[engine] GetParseError: 3", {}},
        {"trailing.json", R"({"a": 1} x)", Value(), "[engine] GetParseError: 2", {}},
        {"list.json", "[1, 2]", Value(engine::ValueVector{Value(1), Value(2)}), nullptr, {}},
        {"number.json", "5", Value(5), nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a text the file is not created, and the path points to nothing in the test's
        // folder.
        const std::string path = c.text ? write(c.name, c.text) : (folder_ / c.name).string();
        EXPECT_EQ(JSONUtils::parseValueFromJsonFile(path), c.value);
        const std::vector<std::string> lines = takeLines();
        if (c.line) {
            EXPECT_EQ(lines, std::vector<std::string>{c.line});
        } else {
            EXPECT_TRUE(lines.empty());
        }
        // The same file is read a second time, after the lines of the first read were taken, so
        // the check below concerns this call alone.
        EXPECT_EQ(JSONUtils::parseValueMapFromJsonFile(path), c.map);
        EXPECT_TRUE(takeLines().empty()) << "the map's read logs nothing";
    }
}

TEST_F(JSONUtilsFiles, NestedWithoutEndIsRefusedWithoutTakingTheStack) {
    // 100000 open brackets would take as many nested calls in a recursive parser, so the reading
    // has to stop by depth long before the end of the text.
    const std::string arrays = write("arrays.json", std::string(100000, '[') + std::string(100000, ']'));
    EXPECT_TRUE(JSONUtils::parseValueFromJsonFile(arrays).isNull());
    // RapidJSON's code for a parse its handler stopped.
    EXPECT_EQ(takeLines(), std::vector<std::string>{"[engine] GetParseError: 16"});
    // The same depth through objects: {"a":{"a": and so on around a single 1. Read whole, it would
    // give a map with the key "a", so an empty map shows that it was refused.
    std::string objects;
    for (int i = 0; i < 100000; ++i) {
        objects += "{\"a\":";
    }
    objects += "1" + std::string(100000, '}');
    EXPECT_TRUE(JSONUtils::parseValueMapFromJsonFile(write("objects.json", objects)).empty());

    // Deep within reason is read whole.
    const std::string deep = write("deep.json", std::string(500, '[') + std::string(500, ']'));
    EXPECT_EQ(JSONUtils::parseValueFromJsonFile(deep).getType(), engine::Value::Type::VECTOR);
    // 500 levels pass and 513 do not, so the deepest accepted nesting lies from 500 to 512. A
    // document past it gives null as a whole, not the part above the limit.
    EXPECT_EQ(JSONUtils::parseValueFromJsonFile(write("deeper.json", std::string(513, '[') + std::string(513, ']'))),
              engine::Value());
}

}  // namespace
}  // namespace fortara_test
