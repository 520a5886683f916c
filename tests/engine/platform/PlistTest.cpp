/*
 * Exercises reading property lists into Value trees by two routes. Text or files go through
 * FileUtils, which hands back an empty container and logs a line when the input is refused, or
 * straight into PlistParser::parse, which reports through its bool result and an error string.
 * LogCapture swaps in a log sink so a test can count those lines, while kSheet and nested() supply
 * the larger inputs. Expected results are compared as whole Value objects, so the kind of number
 * is checked along with its size.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/PlistParser.h"

namespace {

using engine::FileUtils;
using engine::Value;
using engine::ValueMap;
using enginetest::TempFolder;

// Collects engine log lines for one test.
class LogCapture {
public:
    // The sink keeps a pointer to this object, so the capture must stay in place for as long as
    // the sink is installed.
    LogCapture() {
        engine::setLogSink([this](bool isError, const std::string& line) {
            (isError ? errors : infos).push_back(line);
        });
    }
    // Runs before the two vectors are destroyed, so no later log line can be pushed into dead
    // storage.
    ~LogCapture() { engine::setLogSink(nullptr); }
    std::vector<std::string> errors;
    std::vector<std::string> infos;
};

// Passes the length explicitly, so a NUL byte inside the text reaches the parser instead of ending
// the input early.
ValueMap mapFrom(const std::string& text) {
    return FileUtils::getInstance()->getValueMapFromData(text.data(), text.size());
}

// The literal is split near the end because a raw string cannot spell \r\n as an escape; the
// compiler joins the pieces, giving a real carriage return and line feed between b and c. The
// title key appears twice on purpose.
const char* const kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<!-- made by hand -->
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>tank.png</key>
        <dict>
            <key>frame</key><string>{{2,4},{32,32}}</string>
            <key>rotated</key><false/>
            <key>offsets</key>
            <array>
                <integer>-3</integer>
                <real>0.5</real>
                <array><true/><string/></array>
                <dict/>
            </array>
        </dict>
    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key>   <integer> 3 </integer>
        <key>big</key>      <integer>4294967295</integer>
        <key>bigger</key>   <integer>8589934592</integer>
        <key>ratio</key>    <real>-1.25e2</real>
        <key>created</key>  <date> 2024-01-02T03:04:05Z </date>
        <key>blob</key>     <data>
            aGVs
            bG8=
        </data>
        <key>title</key>    <string>  Tom &amp; Jerry &lt;3 &#x263A; &#65; &nbsp; <![CDATA[<raw> & ]]></string>
        <key>title</key>    <string>second wins</string>
        <key></key>         <string>empty key</string>
        <key>lines</key>    <string>a&#13;b)"
                          "\r\n"
                          R"(c</string>
    </dict>
</dict>
</plist>
)";

TEST(Plist, ReadsNestedStructuresAndEveryType) {
    LogCapture log;
    const ValueMap root = mapFrom(kSheet);
    EXPECT_TRUE(log.errors.empty());
    // Only frames and metadata sit at the top. The fatal form stops the test here, before the at()
    // calls below could throw on a missing key.
    ASSERT_EQ(root.size(), 2U);

    const ValueMap& frame = root.at("frames").asValueMap().at("tank.png").asValueMap();
    EXPECT_EQ(frame.at("frame"), Value("{{2,4},{32,32}}"));
    EXPECT_EQ(frame.at("rotated"), Value(false));
    const auto& offsets = frame.at("offsets").asValueVector();
    ASSERT_EQ(offsets.size(), 4U);
    EXPECT_EQ(offsets[0], Value(-3));
    EXPECT_EQ(offsets[1], Value(0.5));
    // A self-closed string element gives an empty string, not a null value.
    EXPECT_EQ(offsets[2], Value(engine::ValueVector{Value(true), Value("")}));
    EXPECT_EQ(offsets[3], Value(ValueMap{}));

    const ValueMap& meta = root.at("metadata").asValueMap();
    // Blanks around the number are ignored, so " 3 " reads as the integer 3.
    EXPECT_EQ(meta.at("format"), Value(3));
    // 4294967295 is 2^32 - 1: too big for int, so the value becomes unsigned. The next number,
    // 8589934592 or 2^33, no longer fits 32 bits and becomes a double.
    EXPECT_EQ(meta.at("big"), Value(4294967295U));
    EXPECT_EQ(meta.at("bigger"), Value(8589934592.0));
    EXPECT_EQ(meta.at("ratio"), Value(-125.0));
    EXPECT_EQ(meta.at("created"), Value("2024-01-02T03:04:05Z"));
    // Data stays as base64 text with the line breaks and indentation taken out; it is not decoded.
    EXPECT_EQ(meta.at("blob"), Value("aGVsbG8="));
    EXPECT_EQ(meta.at("title"), Value("second wins"));
    EXPECT_EQ(meta.at(""), Value("empty key"));
    // A carriage return written as &#13; survives, while the literal \r\n pair in the text is
    // folded into a single \n.
    EXPECT_EQ(meta.at("lines"), Value("a\rb\nc"));

    // In the map the second title replaced the first, so the first one's text is parsed again here
    // as a root of its own.
    Value first;
    std::string error;
    const std::string text = R"(<string>  Tom &amp; Jerry &lt;3 &#x263A; &#65; &nbsp; <![CDATA[<raw> & ]]></string>)";
    ASSERT_TRUE(engine::PlistParser::parse(text.data(), text.size(), first, error)) << error;
    // Leading blanks stay, &#x263A; turns into its three UTF-8 bytes, &#65; into A, the CDATA
    // content is taken literally, and &nbsp;, which XML does not predefine, is left as written.
    EXPECT_EQ(first, Value("  Tom & Jerry <3 \xE2\x98\xBA A &nbsp; <raw> & "));
}

TEST(Plist, AcceptsABareRootAndAnArrayRoot) {
    EXPECT_EQ(mapFrom("<dict><key>a</key><integer>1</integer></dict>").at("a"), Value(1));

    TempFolder folder;
    const std::string path = folder.put("list.plist", "<plist><array><string>x</string><real>2</real></array></plist>");
    const auto list = FileUtils::getInstance()->getValueVectorFromFile(path);
    // Both sides are wrapped in Value to use its deep comparison. The element <real>2</real> must
    // come back as a double, since an integer 2 would not be equal.
    EXPECT_EQ(Value(list), Value(engine::ValueVector{Value("x"), Value(2.0)}));
}

// Builds depth arrays inside one dict, so the containers go depth + 1 levels deep: nested(2) is a
// dict holding an array holding an array.
std::string nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "<array>";
    }
    for (int i = 0; i < depth; ++i) {
        text += "</array>";
    }
    return "<plist><dict><key>k</key>" + text + "</dict></plist>";
}

TEST(Plist, MalformedInputGivesAnEmptyMapAndOneErrorLine) {
    // The cut falls long before the closing tags, so the outer elements are left open.
    const std::string truncatedSheet = std::string(kSheet).substr(0, 500);
    // kMaxDepth arrays plus the surrounding dict go one level over the limit.
    const std::string deep = nested(engine::PlistParser::kMaxDepth);
    // The length 14 counts 6 characters, the NUL and 7 more; without it the string would end at
    // the NUL.
    const std::string withNul("<dict>\0</dict>", 14);
    // The last two rows are well-formed, but a map read needs a dict at the top, so they are
    // refused as well.
    const struct {
        const char* label;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"blanks only", " \n\t "},
        {"not xml", "hello"},
        {"truncated sheet", truncatedSheet},
        {"unclosed dict", "<plist><dict><key>a</key><string>b</string></plist>"},
        {"mismatched close", "<dict><key>a</key><string>b</integer></dict>"},
        {"key without value", "<dict><key>a</key></dict>"},
        {"value without key", "<dict><string>b</string></dict>"},
        {"two keys in a row", "<dict><key>a</key><key>b</key><string>c</string></dict>"},
        {"unknown element", "<dict><key>a</key><colour>red</colour></dict>"},
        {"element in a string", "<dict><key>a</key><string>x<b>y</b></string></dict>"},
        {"text in a dict", "<dict>stray<key>a</key><true/></dict>"},
        {"bad integer", "<dict><key>a</key><integer>12x</integer></dict>"},
        {"hex integer", "<dict><key>a</key><integer>0x10</integer></dict>"},
        {"empty integer", "<dict><key>a</key><integer/></dict>"},
        {"bad real", "<dict><key>a</key><real>1.2.3</real></dict>"},
        {"real out of range", "<dict><key>a</key><real>1e999</real></dict>"},
        {"text in true", "<dict><key>a</key><true>yes</true></dict>"},
        {"unterminated comment", "<dict><!-- <key>a</key></dict>"},
        {"unterminated cdata", "<dict><key><![CDATA[a</key></dict>"},
        {"unterminated doctype", "<!DOCTYPE plist [ <!ENTITY x 'y'> <dict></dict>"},
        {"unquoted attribute", "<plist version=1.0><dict/></plist>"},
        {"unterminated tag", "<dict"},
        {"two roots", "<dict/><dict/>"},
        {"two values in plist", "<plist><dict/><dict/></plist>"},
        {"empty plist", "<plist></plist>"},
        {"self-closed plist", "<plist/>"},
        {"trailing text", "<dict/>junk"},
        {"close before open", "</dict>"},
        {"nul inside", withNul},
        {"too deep", deep},
        {"array root", "<plist><array/></plist>"},
        {"string root", "<string>x</string>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new capture for each row keeps the count below free of lines from earlier rows.
        LogCapture log;
        EXPECT_TRUE(mapFrom(c.text).empty());
        ASSERT_EQ(log.errors.size(), 1U);
        // rfind with position 0 can match only at the very start, which makes this a prefix test.
        EXPECT_EQ(log.errors[0].rfind("[engine] error: property list", 0), 0U) << log.errors[0];
    }
}

TEST(Plist, DepthLimitIsInclusive) {
    // The dict at the top counts as one level.
    const std::string deepest = nested(engine::PlistParser::kMaxDepth - 1);
    Value root;
    std::string error;
    EXPECT_TRUE(engine::PlistParser::parse(deepest.data(), deepest.size(), root, error)) << error;

    const std::string tooDeep = nested(engine::PlistParser::kMaxDepth);
    EXPECT_FALSE(engine::PlistParser::parse(tooDeep.data(), tooDeep.size(), root, error));
    // The first parse filled root, so this shows that a failed parse leaves null behind rather
    // than the earlier result.
    EXPECT_TRUE(root.isNull());
    EXPECT_NE(error.find("line 1:"), std::string::npos) << error;
}

TEST(Plist, ErrorsNameTheLine) {
    const std::string text = "<plist>\n<dict>\n<key>a</key>\n<integer>x</integer>\n</dict>\n</plist>";
    Value root;
    std::string error;
    EXPECT_FALSE(engine::PlistParser::parse(text.data(), text.size(), root, error));
    // Lines count from 1, and the bad integer stands on the fourth.
    EXPECT_EQ(error.rfind("line 4: ", 0), 0U) << error;
}

TEST(Plist, MissingFileGivesEmptyAndOneErrorLine) {
    LogCapture log;
    EXPECT_TRUE(FileUtils::getInstance()->getValueMapFromFile("no/such/file.plist").empty());
    EXPECT_TRUE(FileUtils::getInstance()->getValueVectorFromFile("no/such/file.plist").empty());
    // One line per failed read: the map read and the vector read each log once.
    EXPECT_EQ(log.errors.size(), 2U);
    // A null pointer gives an empty map even when the size claims 5 bytes.
    EXPECT_TRUE(FileUtils::getInstance()->getValueMapFromData(nullptr, 5).empty());
}

}  // namespace

namespace {

TEST(Plist, RefusedXmlNamesTheLineAndEntitiesFromTheDoctypeAreNeverFetched) {
    Value root;
    std::string error;
    const std::string broken = "<plist>\n<dict>\n<key>a</key><string>b</integer>\n</dict>\n</plist>";
    EXPECT_FALSE(engine::PlistParser::parse(broken.data(), broken.size(), root, error));
    EXPECT_EQ(error.rfind("line 3: ", 0), 0U) << error;

    // The file really exists, so an entity that was fetched would show its content in the parsed
    // string and fail the comparison below.
    TempFolder folder;
    const std::string secret = folder.put("secret.txt", "do not read");
    const std::string text = "<!DOCTYPE plist [ <!ENTITY leak SYSTEM \"file://" + secret +
                             "\"> <!ENTITY word \"inline\"> ]>\n"
                             "<plist><dict><key>a</key><string>&leak;&word;</string></dict></plist>";
    ASSERT_TRUE(engine::PlistParser::parse(text.data(), text.size(), root, error)) << error;
    EXPECT_EQ(root.asValueMap().at("a"), Value("&leak;&word;")) << "kept as written, nothing expanded";
}

}  // namespace
