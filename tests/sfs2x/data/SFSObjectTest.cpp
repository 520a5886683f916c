// Parameter objects: insertion order, replacement in place, strict typed getters, dumps.
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "sfs2x/data/SFSArray.h"
#include "sfs2x/data/SFSObject.h"

namespace Sfs2X {
namespace {

// Checks parameter objects and arrays in memory, with no client or server. The two type tests
// share one object holding a key for each stored type: readCell turns each typed read into one
// character, and a row of those is compared with a row of a table. The key list, the table's
// columns and the list of expected types all follow the same order, so a new type has to be added
// at the same place in each. The other tests cover key order, null input and the text dump.
TEST(SFSObjectTest, KeysKeepInsertionOrderAndAPutReplacesInPlace) {
    auto object = SFSObject::NewInstance();
    object->PutInt("first", 1);
    object->PutUtfString("second", "two");
    object->PutBool("third", true);
    // Same key again with another type: the value changes, the position does not.
    object->PutLong("second", 2);

    EXPECT_EQ(object->GetKeys(), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(object->Size(), 3u);
    EXPECT_EQ(object->GetType("second"), SFSDataType::Long);
    EXPECT_EQ(object->GetLong("second"), 2);
    // The string "two" is gone, and the Long now stored is not converted to "2".
    EXPECT_EQ(object->GetUtfString("second"), "");
}

// One key per stored type, each holding 7 in its own form, so any converting getter would read
// something other than its zero value.
boost::shared_ptr<SFSObject> oneOfEachType() {
    auto object = SFSObject::NewInstance();
    object->PutNull("null");
    object->PutBool("bool", true);
    object->PutInt("int", 7);
    object->PutLong("long", 7);
    object->PutFloat("float", 7.0f);
    object->PutUtfString("text", "7");
    object->PutIntArray("ints", {7});
    object->PutFloatArray("floats", {7.0f});
    auto nested = SFSObject::NewInstance();
    // GetSFSObject is judged by this inner 7, so the cell shows that the right object came back
    // and not merely some object.
    nested->PutInt("int", 7);
    object->PutSFSObject("object", nested);
    auto array = SFSArray::NewInstance();
    // A single element, since readCell recognises this array by its size of 1.
    array->AddSFSObject(nested);
    object->PutSFSArray("array", array);
    return object;
}

// Stored type across, getter down: 'V' reads the stored 7, '0' the getter's zero value.
const char* const kStoredKeys[] = {"null", "bool", "int", "long", "float", "text",
                                   "ints", "floats", "object", "array", "missing"};
// One row of the expected results. Spaces in cells only line up the columns and are skipped when
// the row is read.
struct GetterRow {
    const char* getter;
    const char* cells;  // one per stored key, in the order of kStoredKeys
};
// Each typed getter has a single V, under its own type: GetLong does not widen an int, nor GetInt
// read a bool. IsNull also answers true for a missing key, so only ContainsKey tells a stored null
// from no key.
const GetterRow kGetterTable[] = {
    //                 null bool int long float text ints floats object array missing
    {"GetBool",        "0    V    0   0    0     0    0    0      0      0     0"},
    {"GetInt",         "0    0    V   0    0     0    0    0      0      0     0"},
    {"GetLong",        "0    0    0   V    0     0    0    0      0      0     0"},
    {"GetFloat",       "0    0    0   0    V     0    0    0      0      0     0"},
    {"GetUtfString",   "0    0    0   0    0     V    0    0      0      0     0"},
    {"GetIntArray",    "0    0    0   0    0     0    V    0      0      0     0"},
    {"GetFloatArray",  "0    0    0   0    0     0    0    V      0      0     0"},
    {"GetSFSObject",   "0    0    0   0    0     0    0    0      V      0     0"},
    {"GetSFSArray",    "0    0    0   0    0     0    0    0      0      V     0"},
    {"IsNull",         "V    0    0   0    0     0    0    0      0      0     V"},
    {"ContainsKey",    "V    V    V   V    V     V    V    V      V      V     0"},
};

// 'V' when the getter read the stored 7 (or, for the two queries, answered true), '0' when it
// read its zero value, '?' for anything else.
char readCell(const ISFSObject& object, const std::string& getter, const std::string& key) {
    // A value that is neither seven nor zero gives '?', which no row of the table contains, so a
    // half-converted read fails the comparison.
    auto classify = [](bool isSeven, bool isZero) { return isSeven ? 'V' : isZero ? '0' : '?'; };
    // A bool has only two values, so there is no third outcome to report.
    if (getter == "GetBool") return object.GetBool(key) ? 'V' : '0';
    if (getter == "GetInt") return classify(object.GetInt(key) == 7, object.GetInt(key) == 0);
    if (getter == "GetLong") return classify(object.GetLong(key) == 7, object.GetLong(key) == 0);
    if (getter == "GetFloat") {
        const float value = object.GetFloat(key);
        // -0.0f == 0.0f is true, so the sign bit is checked as well and only positive zero counts
        // as the zero value.
        return classify(value == 7.0f, value == 0.0f && !std::signbit(value));
    }
    if (getter == "GetUtfString") {
        return classify(object.GetUtfString(key) == "7", object.GetUtfString(key).empty());
    }
    if (getter == "GetIntArray") {
        const auto values = object.GetIntArray(key);
        return classify(values == std::vector<std::int32_t>{7}, values.empty());
    }
    if (getter == "GetFloatArray") {
        const auto values = object.GetFloatArray(key);
        return classify(values == std::vector<float>{7.0f}, values.empty());
    }
    if (getter == "GetSFSObject") {
        const auto value = object.GetSFSObject(key);
        // A null pointer is the zero value here. An object without the inner 7 is neither case and
        // gives '?'.
        return classify(value && value->GetInt("int") == 7, !value);
    }
    if (getter == "GetSFSArray") {
        const auto value = object.GetSFSArray(key);
        return classify(value && value->Size() == 1, !value);
    }
    if (getter == "IsNull") return object.IsNull(key) ? 'V' : '0';
    if (getter == "ContainsKey") return object.ContainsKey(key) ? 'V' : '0';
    // A getter name in the table with no branch above ends here, so its row fails.
    return '?';
}

TEST(SFSObjectTest, GettersAnswerOnlyForTheirOwnStoredType) {
    const auto object = oneOfEachType();
    for (const GetterRow& row : kGetterTable) {
        std::string expected;
        // Drops the padding: the GetBool row becomes "0V000000000", one mark for each of the
        // eleven keys.
        for (const char* c = row.cells; *c; ++c) {
            if (*c != ' ') {
                expected += *c;
            }
        }
        std::string actual;
        for (const char* key : kStoredKeys) {
            actual += readCell(*object, row.getter, key);
        }
        // Comparing whole rows shows in one failure which columns are wrong, as the position in
        // the string is the position in kStoredKeys.
        EXPECT_EQ(actual, expected) << row.getter;
    }
}

TEST(SFSObjectTest, StoredTypeOfEachKey) {
    const auto object = oneOfEachType();
    const SFSDataType expected[] = {SFSDataType::Null,       SFSDataType::Bool,      SFSDataType::Int,
                                    SFSDataType::Long,       SFSDataType::Float,     SFSDataType::UtfString,
                                    SFSDataType::IntArray,   SFSDataType::FloatArray, SFSDataType::Object,
                                    SFSDataType::Array};
    // Runs over the ten expected types and so stops before "missing", the eleventh key, which is
    // checked on its own below.
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(object->GetType(kStoredKeys[i]), expected[i]) << kStoredKeys[i];
    }
    // No key gives an empty optional, while a key holding null gives SFSDataType::Null.
    EXPECT_EQ(object->GetType("missing"), std::nullopt);
}

TEST(SFSObjectTest, NoObjectIsStoredAsNullAndNoArrayElementAsAnEmptyObject) {
    auto object = SFSObject::NewInstance();
    object->PutSFSObject("user", nullptr);
    object->PutSFSArray("list", nullptr);
    // The key is kept with a null value, so a null pointer is not the same as leaving the put out.
    EXPECT_EQ(object->GetType("user"), SFSDataType::Null);
    EXPECT_EQ(object->GetType("list"), SFSDataType::Null);

    auto array = SFSArray::NewInstance();
    array->AddSFSObject(nullptr);
    ASSERT_EQ(array->Size(), 1u);
    // Asserted, because the next line dereferences the element.
    ASSERT_TRUE(array->GetSFSObject(0));
    EXPECT_EQ(array->GetSFSObject(0)->Size(), 0u);
    // An index past the end gives a null pointer, which sets it apart from the empty object stored
    // at index 0.
    EXPECT_FALSE(array->GetSFSObject(1));
}

TEST(SFSObjectTest, DumpShowsTypesKeysAndValuesNestedAndEscaped) {
    auto object = SFSObject::NewInstance();
    object->PutInt("k_v", -3);
    // A quote and a newline, the two characters whose escaping is checked: they come out as \" and
    // \x0a, and the c after them is plain text.
    object->PutUtfString("name", "a\"b\nc");
    // Negative zero keeps its sign in the dump, as -0, and 1.5 is exact in binary, so its text has
    // no rounding in it.
    object->PutFloatArray("xy", {1.5f, -0.0f});
    auto nested = SFSObject::NewInstance();
    nested->PutBool("ok", true);
    auto array = SFSArray::NewInstance();
    array->AddSFSObject(nested);
    object->PutSFSArray("k_u_i", array);
    object->PutNull("gone");

    // Entries follow insertion order, four spaces deeper for each level. An array element has no
    // key and shows no type, only its braces.
    EXPECT_EQ(object->GetDump(),
              "{\n"
              "    (int) \"k_v\": -3\n"
              "    (utf_string) \"name\": \"a\\\"b\\x0ac\"\n"
              "    (float_array) \"xy\": [1.5, -0]\n"
              "    (sfs_array) \"k_u_i\": [\n"
              "        {\n"
              "            (bool) \"ok\": true\n"
              "        }\n"
              "    ]\n"
              "    (null) \"gone\": null\n"
              "}");
}

TEST(SFSObjectTest, DumpOfAnObjectHoldingItselfEnds) {
    auto object = SFSObject::NewInstance();
    // The object now holds a pointer to itself, so a dump that followed each nested object would
    // never finish.
    object->PutSFSObject("self", object);
    // Looks only for the mark that stands in place of the repeated object, and leaves open at
    // which depth it appears.
    EXPECT_NE(object->GetDump().find("{...}"), std::string::npos);
    object->PutNull("self");  // break the cycle so the object is freed
}

}  // namespace
}  // namespace Sfs2X
