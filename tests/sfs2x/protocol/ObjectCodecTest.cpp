// The binary form of parameter objects: round trips, the exact bytes, nesting, encoder refusals.
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "sfs2x/data/SFSArray.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/protocol/ObjectCodec.h"
#include "sfs2x/protocol/WireBytes.h"

namespace Sfs2X {
namespace Protocol {
namespace {

using ObjectPtr = boost::shared_ptr<SFSObject>;

// Tests the binary form of parameter objects from three sides: values survive a round trip, the
// bytes match a layout written out by hand, and input that breaks the rules is refused with a
// fixed reason. Tables of cases hold functions that build an object, and the tests run each one
// through ObjectCodec and compare the result. The float helpers turn values into their bit
// patterns and back, because comparing floats with == would reject equal NaNs and accept -0.0 for
// 0.0.
std::uint32_t bitsOf(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float floatOf(std::uint32_t bits) {
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::vector<std::uint32_t> bitsOf(const std::vector<float>& values) {
    std::vector<std::uint32_t> bits;
    for (float v : values) {
        bits.push_back(bitsOf(v));
    }
    return bits;
}

// Same keys in the same order, same types, same values; floats compared bit for bit.
void expectSameObject(const ISFSObject& expected, const ISFSObject& actual, const std::string& path = "") {
    // Fatal, because the loop below reads both objects by the expected keys. The comparison
    // includes order, so the codec has to keep the order in which entries were put.
    ASSERT_EQ(actual.GetKeys(), expected.GetKeys()) << path;
    for (const std::string& key : expected.GetKeys()) {
        const std::string at = path + "/" + key;
        // The types must agree before a value is read, since the switch picks the getter for both
        // sides from the expected type.
        ASSERT_EQ(actual.GetType(key), expected.GetType(key)) << at;
        switch (*expected.GetType(key)) {
            case SFSDataType::Null: break;
            case SFSDataType::Bool: EXPECT_EQ(actual.GetBool(key), expected.GetBool(key)) << at; break;
            case SFSDataType::Int: EXPECT_EQ(actual.GetInt(key), expected.GetInt(key)) << at; break;
            case SFSDataType::Long: EXPECT_EQ(actual.GetLong(key), expected.GetLong(key)) << at; break;
            case SFSDataType::Float:
                EXPECT_EQ(bitsOf(actual.GetFloat(key)), bitsOf(expected.GetFloat(key))) << at;
                break;
            case SFSDataType::UtfString: EXPECT_EQ(actual.GetUtfString(key), expected.GetUtfString(key)) << at; break;
            case SFSDataType::IntArray: EXPECT_EQ(actual.GetIntArray(key), expected.GetIntArray(key)) << at; break;
            case SFSDataType::FloatArray:
                EXPECT_EQ(bitsOf(actual.GetFloatArray(key)), bitsOf(expected.GetFloatArray(key))) << at;
                break;
            case SFSDataType::Object:
                // A fatal failure in the nested call returns from that call only; the remaining
                // keys at this level are still compared.
                expectSameObject(*expected.GetSFSObject(key), *actual.GetSFSObject(key), at);
                break;
            case SFSDataType::Array: {
                const auto want = expected.GetSFSArray(key);
                const auto got = actual.GetSFSArray(key);
                ASSERT_EQ(got->Size(), want->Size()) << at;
                for (std::size_t i = 0; i < want->Size(); ++i) {
                    // The path grows with each step, so a failure names its place, for example
                    // /k_u_i[0]/key_user_id for the first element of an array.
                    expectSameObject(*want->GetSFSObject(i), *got->GetSFSObject(i), at + "[" + std::to_string(i) + "]");
                }
                break;
            }
        }
    }
}

// An object nested levels deep, the outermost counting as one.
ObjectPtr nestedObjects(int levels) {
    ObjectPtr inner = SFSObject::NewInstance();
    inner->PutInt("depth", levels);
    // Wraps from the inside out. For 3 levels the innermost object holds depth 3 and the loop runs
    // for 2 and 1, giving two wrappers; for 1 level it does not run at all.
    for (int level = levels - 1; level >= 1; --level) {
        ObjectPtr outer = SFSObject::NewInstance();
        outer->PutSFSObject("o", inner);
        inner = outer;
    }
    return inner;
}

struct RoundTripCase {
    const char* name;
    // The object is built when its case runs, so every test starts from a fresh one and the static
    // table holds no shared data.
    std::function<ObjectPtr()> build;
};

const RoundTripCase kRoundTrips[] = {
    {"every type",
     [] {
         auto o = SFSObject::NewInstance();
         o->PutNull("null");
         o->PutBool("yes", true);
         o->PutBool("no", false);
         o->PutInt("int", 123456);
         // Larger than 32 bits can hold, so losing the upper half of a Long would show.
         o->PutLong("delta_time", 1712345678901);
         o->PutFloat("b_x", 12.5f);
         o->PutUtfString("cmd", "cmd_bullet_tile");
         o->PutIntArray("enemy_indexes", {1, 2, 3});
         o->PutFloatArray("x2", {90.0f, -45.5f});
         auto user = SFSObject::NewInstance();
         user->PutUtfString("key_user_id", "1001");
         o->PutSFSObject("ivt_sender", user);
         auto list = SFSArray::NewInstance();
         // The same object is also stored under ivt_sender. The format has no references, so it is
         // written out twice and decodes as two equal objects.
         list->AddSFSObject(user);
         o->PutSFSArray("k_u_i", list);
         return o;
     }},
    {"empty text, lists, object and array",
     [] {
         auto o = SFSObject::NewInstance();
         o->PutUtfString("text", "");
         o->PutIntArray("ints", {});
         o->PutFloatArray("floats", {});
         o->PutSFSObject("object", SFSObject::NewInstance());
         o->PutSFSArray("array", SFSArray::NewInstance());
         return o;
     }},
    {"multibyte UTF-8 in texts and keys",
     [] {
         auto o = SFSObject::NewInstance();
         o->PutUtfString("key_user_name", "Nguyễn Văn Ánh");
         o->PutUtfString("ключ", "日本語のテキスト");
         o->PutUtfString("emoji", "tank \xF0\x9F\x9A\x80");  // U+1F680, four bytes
         return o;
     }},
    {"Int and Long extremes",
     [] {
         auto o = SFSObject::NewInstance();
         o->PutInt("int_min", std::numeric_limits<std::int32_t>::min());
         o->PutInt("int_max", std::numeric_limits<std::int32_t>::max());
         o->PutInt("minus_one", -1);
         o->PutLong("long_min", std::numeric_limits<std::int64_t>::min());
         o->PutLong("long_max", std::numeric_limits<std::int64_t>::max());
         o->PutIntArray("ints", {std::numeric_limits<std::int32_t>::min(), 0, std::numeric_limits<std::int32_t>::max()});
         return o;
     }},
    {"Float NaN payloads, -0.0, infinity and subnormals bit for bit",
     [] {
         auto o = SFSObject::NewInstance();
         // A quiet NaN with extra bits set below the exponent. Converting through another number
         // type or writing a standard NaN would lose them, and the next value adds the sign bit.
         o->PutFloat("nan", floatOf(0x7fc12345u));
         o->PutFloat("negative_nan", floatOf(0xffc00001u));
         o->PutFloat("minus_zero", -0.0f);
         o->PutFloat("infinity", -std::numeric_limits<float>::infinity());
         o->PutFloat("subnormal", std::numeric_limits<float>::denorm_min());
         o->PutFloatArray("list", {floatOf(0x7fc12345u), -0.0f, 1.0f});
         return o;
     }},
    {"objects nested three deep", [] { return nestedObjects(3); }},
    {"the deepest nesting accepted", [] { return nestedObjects(kMaxNestingLevels); }},
    {"array of three objects",
     [] {
         auto o = SFSObject::NewInstance();
         auto list = SFSArray::NewInstance();
         const char* names[] = {"Ann", "Bảo", ""};
         // Gives the users ids 100 to 102 and states 0 to 2, so swapped or repeated elements
         // cannot go unnoticed. The last name is empty, which tests an empty text inside an array
         // element.
         for (int i = 0; i < 3; ++i) {
             auto user = SFSObject::NewInstance();
             user->PutUtfString("key_user_uid", std::to_string(100 + i));
             user->PutUtfString("key_user_name", names[i]);
             user->PutInt("key_user_state", i);
             list->AddSFSObject(user);
         }
         o->PutSFSArray("k_u_i", list);
         return o;
     }},
};

TEST(ObjectCodecTest, RoundTripKeepsEveryValueAndReencodesToTheSameBytes) {
    for (const RoundTripCase& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        const ObjectPtr original = c.build();
        std::vector<std::uint8_t> bytes;
        std::string reason;
        ASSERT_TRUE(ObjectCodec::Encode(*original, bytes, reason)) << reason;

        const ObjectPtr decoded = ObjectCodec::Decode(bytes.data(), bytes.size(), reason);
        ASSERT_TRUE(decoded) << reason;
        // Equal bytes would not be enough: an encoder that dropped a value would drop it both
        // times and still give the same bytes.
        expectSameObject(*original, *decoded);

        std::vector<std::uint8_t> again;
        ASSERT_TRUE(ObjectCodec::Encode(*decoded, again, reason)) << reason;
        EXPECT_EQ(again, bytes);
    }
}

// The documented bytes: the client and the server agree through these, not through shared code
// paths that could be wrong the same way on both sides.
TEST(ObjectCodecTest, WritesTheDocumentedBytes) {
    auto o = SFSObject::NewInstance();
    o->PutNull("n");
    o->PutBool("b", true);
    o->PutInt("i", -2);
    o->PutLong("l", 0x0102030405060708);
    o->PutFloat("f", 1.0f);
    o->PutUtfString("t", "\xC3\xA9");  // é
    o->PutIntArray("ia", {1});
    o->PutFloatArray("fa", {-2.0f});
    auto inner = SFSObject::NewInstance();
    inner->PutInt("x", 3);
    o->PutSFSObject("o", inner);
    auto list = SFSArray::NewInstance();
    list->AddSFSObject(SFSObject::NewInstance());
    o->PutSFSArray("a", list);

    WireBytes expected;
    // The count covers the ten entries of the outer object only; nested objects carry their own.
    // Numbers are written high byte first, and a Long is its upper four bytes followed by the
    // lower four. The Int -2 appears in two's complement as 0xfffffffe, and the text length is 2
    // because it counts bytes, not characters. An array element repeats the object tag 8 before
    // its count.
    expected.u32(10)
        .key("n").u8(0)
        .key("b").u8(1).u8(1)
        .key("i").u8(2).u32(0xfffffffe)
        .key("l").u8(3).u32(0x01020304).u32(0x05060708)
        .key("f").u8(4).u32(0x3f800000)
        .key("t").u8(5).u32(2).raw("\xC3\xA9")
        .key("ia").u8(6).u32(1).u32(1)
        .key("fa").u8(7).u32(1).u32(0xc0000000)
        .key("o").u8(8).u32(1).key("x").u8(2).u32(3)
        .key("a").u8(9).u32(1).u8(8).u32(0);

    std::vector<std::uint8_t> bytes;
    std::string reason;
    ASSERT_TRUE(ObjectCodec::Encode(*o, bytes, reason)) << reason;
    EXPECT_EQ(bytes, expected.bytes);
}

TEST(ObjectCodecTest, DecodingRefusesNestingDeeperThanTheLimitInObjectsAndArrays) {
    // Objects only: 32 levels pass (the round trip above), 33 do not.
    WireBytes objects;
    // Writes 32 objects that each hold the next one; the empty object added after the loop is the
    // 33rd and the first beyond the limit.
    for (int level = 1; level < kMaxNestingLevels + 1; ++level) {
        objects.u32(1).key("o").u8(8);
    }
    objects.u32(0);
    // Arrays count as levels too: object, array, object, array, ...
    WireBytes mixed;
    // Each round adds an object and an array, so 16 rounds make 32 levels and the last element
    // becomes level 33. If arrays were not counted, this input would reach only 17 levels and be
    // accepted.
    for (int level = 1; level < kMaxNestingLevels + 1; level += 2) {
        mixed.u32(1).key("a").u8(9).u32(1).u8(8);
    }
    mixed.u32(0);

    for (const WireBytes* bytes : {&objects, &mixed}) {
        std::string reason;
        EXPECT_FALSE(ObjectCodec::Decode(bytes->bytes.data(), bytes->bytes.size(), reason));
        EXPECT_EQ(reason, "nesting deeper than 32 levels");
    }
}

struct EncodeRefusal {
    const char* name;
    std::function<ObjectPtr()> build;
    const char* reason;
};

const EncodeRefusal kEncodeRefusals[] = {
    {"empty key", [] { auto o = SFSObject::NewInstance(); o->PutInt("", 1); return o; }, "empty key"},
    {"key over 65535 bytes",
     [] { auto o = SFSObject::NewInstance(); o->PutInt(std::string(65536, 'k'), 1); return o; },
     "key longer than 65535 bytes"},
    {"key not UTF-8", [] { auto o = SFSObject::NewInstance(); o->PutInt("\xff", 1); return o; },
     "key is not valid UTF-8"},
    {"text not UTF-8",
     [] { auto o = SFSObject::NewInstance(); o->PutUtfString("name", "Ann\xC3"); return o; },
     "text is not valid UTF-8 at key \"name\""},
    {"nested text not UTF-8",
     [] {
         auto o = nestedObjects(3);
         // Relies on the getter handing out the stored object, so that the change reaches the
         // tree. The bad text sits on the second level, and the expected reason names just its own
         // key, not the path to it.
         o->GetSFSObject("o")->PutUtfString("bad", "\xED\xA0\x80");
         return o;
     },
     "text is not valid UTF-8 at key \"bad\""},
    {"33 levels", [] { return nestedObjects(kMaxNestingLevels + 1); }, "nesting deeper than 32 levels"},
    {"an object holding itself",
     [] {
         auto o = SFSObject::NewInstance();
         // Walking this object never reaches an end, so the nesting limit is what stops the
         // encoder.
         o->PutSFSObject("self", o);
         return o;
     },
     "nesting deeper than 32 levels"},
};

TEST(ObjectCodecTest, EncodingRefusesWhatDecodingWouldAndLeavesTheBufferAsItWas) {
    for (const EncodeRefusal& c : kEncodeRefusals) {
        SCOPED_TRACE(c.name);
        const ObjectPtr object = c.build();
        // The byte already there makes a partial write visible: a refused object must leave the
        // buffer with exactly this content, even when the fault is found deep inside.
        std::vector<std::uint8_t> bytes = {0xAB};  // an earlier frame already in the buffer
        std::string reason;
        // These checks are not fatal, so the loop body reaches the last statement even after a
        // failure and the self-holding object is still released.
        EXPECT_FALSE(ObjectCodec::Encode(*object, bytes, reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(bytes, std::vector<std::uint8_t>{0xAB});
        object->PutNull("self");  // frees the self-holding object
    }
}

}  // namespace
}  // namespace Protocol
}  // namespace Sfs2X
