// Frames and envelopes: every message kind, the tile-change record, refused frames, and the
// stream reader that cuts frames out of received bytes.
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sfs2x/data/SFSArray.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/protocol/FrameCodec.h"
#include "sfs2x/protocol/FrameReader.h"
#include "sfs2x/protocol/ObjectCodec.h"
#include "sfs2x/protocol/WireBytes.h"

namespace Sfs2X {
namespace Protocol {
namespace {

// Checks that messages become frames and come back without loss, that damaged frames are refused
// with an exact reason, and that a stream reader cuts whole frames out of bytes arriving in
// pieces. The round trips encode a message, decode its frame and compare fields or bytes, while
// the refusals mostly start from bytes laid out by hand with WireBytes. The reader tests depend on
// order: bytes are appended first, then Next is called until it no longer returns Ready. The
// helper here supplies frames of messages that are expected to encode.
std::vector<std::uint8_t> encode(const Message& message) {
    std::vector<std::uint8_t> frame;
    std::string reason;
    // A fatal assertion does not compile in a function that returns a value, so a failed encoding
    // is only recorded, with its reason, and the calling test goes on with whatever the frame
    // holds.
    EXPECT_TRUE(FrameCodec::Encode(message, frame, reason)) << reason;
    return frame;
}

boost::shared_ptr<ISFSObject> params(const std::string& key, std::int32_t value) {
    auto object = SFSObject::NewInstance();
    object->PutInt(key, value);
    return object;
}

// Pairs a message with the check of its decoded form. The check is a function because each kind is
// another alternative of the variant with its own fields. A fatal assertion inside it ends that
// check alone, and the loop over the cases goes on.
struct MessageCase {
    const char* name;
    Message message;
    std::function<void(const Message&)> check;  // the decoded message's fields
};

std::vector<MessageCase> messageCases() {
    auto loginParams = SFSObject::NewInstance();
    loginParams->PutUtfString("key_token", "token-text");
    loginParams->PutUtfString("key_type", "facebook");
    // The check below does not look at this empty text. It is covered by the comparison of the
    // re-encoded bytes.
    loginParams->PutUtfString("ky_guest_id", "");
    return {
        {"log-in", LoginMessage{"Tank", "name", "secret", loginParams},
         [](const Message& m) {
             const auto& login = std::get<LoginMessage>(m);
             EXPECT_EQ(login.zone, "Tank");
             EXPECT_EQ(login.userName, "name");
             EXPECT_EQ(login.password, "secret");
             EXPECT_EQ(login.params->GetUtfString("key_type"), "facebook");
         }},
        {"extension request for the zone", ExtensionRequestMessage{"cmd_keep_alive", nullptr, std::nullopt},
         [](const Message& m) {
             const auto& request = std::get<ExtensionRequestMessage>(m);
             EXPECT_EQ(request.command, "cmd_keep_alive");
             ASSERT_TRUE(request.params);  // no object travels as an empty one
             EXPECT_EQ(request.params->Size(), 0u);
             // A request without a room must come back with an empty optional, not with a number
             // such as 0 that could pass for a room.
             EXPECT_FALSE(request.roomId);
         }},
        {"extension request for a room", ExtensionRequestMessage{"cmd_u_s", params("k_v", 2), 17},
         [](const Message& m) {
             const auto& request = std::get<ExtensionRequestMessage>(m);
             EXPECT_EQ(request.params->GetInt("k_v"), 2);
             // An optional equals a plain number only when it holds a value, so a lost room fails
             // here as well as a wrong one.
             EXPECT_EQ(request.roomId, 17);
         }},
        {"join room", JoinRoomMessage{-5}, [](const Message& m) { EXPECT_EQ(std::get<JoinRoomMessage>(m).roomId, -5); }},
        {"leave room", LeaveRoomMessage{9}, [](const Message& m) { EXPECT_EQ(std::get<LeaveRoomMessage>(m).roomId, 9); }},
        {"log-in answer", LoginAnswerMessage{42, "Ann", params("k_s_t", 100000)},
         [](const Message& m) {
             const auto& answer = std::get<LoginAnswerMessage>(m);
             EXPECT_EQ(answer.userId, 42);
             EXPECT_EQ(answer.userName, "Ann");
             EXPECT_EQ(answer.data->GetInt("k_s_t"), 100000);
         }},
        {"log-in error", LoginErrorMessage{3, "bad token"},
         [](const Message& m) {
             EXPECT_EQ(std::get<LoginErrorMessage>(m).code, 3);
             EXPECT_EQ(std::get<LoginErrorMessage>(m).message, "bad token");
         }},
        {"extension response", ExtensionResponseMessage{"cmd_set_master", params("key_user_id", 42)},
         [](const Message& m) {
             const auto& response = std::get<ExtensionResponseMessage>(m);
             EXPECT_EQ(response.command, "cmd_set_master");
             EXPECT_EQ(response.params->GetInt("key_user_id"), 42);
         }},
        {"room joined", RoomJoinedMessage{7, "room-7", 2, {{42, "Ann"}, {43, "Bảo"}}},
         [](const Message& m) {
             const auto& joined = std::get<RoomJoinedMessage>(m);
             EXPECT_EQ(joined.roomId, 7);
             EXPECT_EQ(joined.name, "room-7");
             EXPECT_EQ(joined.capacity, 2);
             // Fatal because users[1] is read next, which would be out of range if the list came
             // back shorter.
             ASSERT_EQ(joined.users.size(), 2u);
             EXPECT_EQ(joined.users[1].id, 43);
             // The accented letter takes more than one byte in UTF-8, so a length counted in
             // characters instead of bytes would cut this name short.
             EXPECT_EQ(joined.users[1].name, "Bảo");
         }},
        {"room joined, nobody listed", RoomJoinedMessage{8, "", 0, {}},
         [](const Message& m) { EXPECT_TRUE(std::get<RoomJoinedMessage>(m).users.empty()); }},
        {"join error", JoinRoomErrorMessage{12, "room full"},
         [](const Message& m) { EXPECT_EQ(std::get<JoinRoomErrorMessage>(m).message, "room full"); }},
        {"user entered", UserEnteredRoomMessage{{7, 43, "Bảo"}},
         [](const Message& m) {
             const auto& entered = std::get<UserEnteredRoomMessage>(m);
             EXPECT_EQ(entered.roomId, 7);
             EXPECT_EQ(entered.userId, 43);
             EXPECT_EQ(entered.userName, "Bảo");
         }},
        {"user left", UserLeftRoomMessage{{7, 43, "Bảo"}},
         [](const Message& m) { EXPECT_EQ(std::get<UserLeftRoomMessage>(m).userId, 43); }},
    };
}

TEST(FrameCodecTest, EveryMessageKindRoundTripsAndReencodesToTheSameBytes) {
    for (const MessageCase& c : messageCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> frame = encode(c.message);
        Message decoded;
        std::string reason;
        ASSERT_TRUE(FrameCodec::Decode(frame.data(), frame.size(), decoded, reason)) << reason;
        // Must come before the check: std::get throws when the variant holds another kind than the
        // one asked for.
        ASSERT_EQ(decoded.index(), c.message.index());
        c.check(decoded);
        // Equal bytes also cover the fields a check leaves out. In the case without parameters the
        // original holds null and the decoded message an empty object, and both must give the same
        // frame.
        EXPECT_EQ(encode(decoded), frame);
    }
}

TEST(FrameCodecTest, TileChangeRecordComesBackByteForByte) {
    // The adjacent literals join into one JSON text. Parsing and printing it again could turn 20.0
    // into 20 or reorder the keys, so the exact comparison at the end shows that the codec carries
    // it as plain text.
    const std::string record =
        "{\"x0\":[],\"x1\":[{\"a\":\"Terrain-1\",\"b\":20.0,\"c\":7.0,\"d\":0},"
        "{\"a\":\"Terrain-1-z\",\"b\":20.0,\"c\":7.0,\"d\":0}],\"x2\":[{\"b\":20.0,\"c\":43.0,\"f\":35}]}";
    auto hit = SFSObject::NewInstance();
    hit->PutLong("delta_time", 5123);
    hit->PutInt("bullet_id", 10001);
    hit->PutInt("owner_id", 42);
    hit->PutFloat("b_x", 164.0f);
    hit->PutFloat("b_y", 60.0f);
    hit->PutInt("side", 0);
    hit->PutUtfString("changed_tile", record);

    const std::vector<std::uint8_t> frame = encode(ExtensionRequestMessage{"cmd_bullet_tile", hit, std::nullopt});
    Message decoded;
    std::string reason;
    ASSERT_TRUE(FrameCodec::Decode(frame.data(), frame.size(), decoded, reason)) << reason;
    EXPECT_EQ(std::get<ExtensionRequestMessage>(decoded).params->GetUtfString("changed_tile"), record);
}

// A body that is a valid envelope of an extension response, with entry as its last value.
WireBytes responseWith(int entries, const WireBytes& extra) {
    // The entries argument must equal the number of entries that extra really holds, because the
    // count is written ahead of them. With 1 the count is 4: kind, cmd, params and the one under
    // test. Passing 0 along with an extra byte leaves that byte outside the envelope, which one of
    // the refusals uses on purpose.
    WireBytes body;
    // Tag 2 marks an int and tag 8 an object, whose count of 0 ends it at once. The text helper
    // writes its own tag and length, so no u8 goes before it.
    body.u32(3 + entries).key("kind").u8(2).u32(103).key("cmd").text("c").key("params").u8(8).u32(0);
    return body.append(extra);
}

struct Refusal {
    const char* name;
    std::vector<std::uint8_t> frame;
    // The whole text is compared, so rewording a message in the decoder means changing it here
    // too.
    const char* reason;
};

std::vector<Refusal> refusals() {
    // One byte over the limit, 1048577 against 1048576, so the refusal is tested right at its
    // border.
    const std::uint32_t kAboveLimit = FrameCodec::kMaxBodyBytes + 1;
    // Rows that end in frame() get a length matching their body, so the refusal has to come from
    // the body's own checks; rows that use bytes directly spell out the length themselves. The
    // list of 0x40000000 values is chosen with care: at four bytes each it needs 2^32 bytes, which
    // a 32-bit product would wrap to 0 and so accept, although only 4 bytes are left.
    return {
        {"no length", {0, 0, 1}, "truncated: frame length"},
        {"zero length", WireBytes().u32(0).bytes, "empty frame"},
        {"length over 1 MiB, no body sent", WireBytes().u32(kAboveLimit).bytes,
         "frame length 1048577 exceeds the limit of 1048576"},
        {"length says more than sent", WireBytes().u32(10).u32(0).bytes, "truncated: frame of 10 bytes, 4 present"},
        {"byte after the declared frame", [] { auto f = responseWith(0, WireBytes()).frame(); f.push_back(0); return f; }(),
         "1 bytes left after the envelope"},
        {"byte after the envelope, inside the frame", responseWith(0, WireBytes().u8(0)).frame(),
         "1 bytes left after the envelope"},
        {"Bool 2", responseWith(1, WireBytes().key("pass").u8(1).u8(2)).frame(),
         "Bool byte 2 is neither 0 nor 1 at key \"pass\""},
        {"unknown type tag", responseWith(1, WireBytes().key("x").u8(10)).frame(), "unknown type tag 10 at key \"x\""},
        {"duplicate key", responseWith(1, WireBytes().key("cmd").text("d")).frame(), "duplicate key \"cmd\""},
        {"empty key", responseWith(1, WireBytes().key("").u8(0)).frame(), "empty key"},
        {"key not UTF-8", responseWith(1, WireBytes().key("\xC0\x80").u8(0)).frame(), "key is not valid UTF-8"},
        {"overlong text", responseWith(1, WireBytes().key("t").text("\xC0\xAF")).frame(),
         "text is not valid UTF-8 at key \"t\""},
        {"surrogate in text", responseWith(1, WireBytes().key("t").text("\xED\xA0\x80")).frame(),
         "text is not valid UTF-8 at key \"t\""},
        {"code point past U+10FFFF", responseWith(1, WireBytes().key("t").text("\xF4\x90\x80\x80")).frame(),
         "text is not valid UTF-8 at key \"t\""},
        {"text ends inside a character", responseWith(1, WireBytes().key("t").text("ab\xE2\x82")).frame(),
         "text is not valid UTF-8 at key \"t\""},
        {"lone continuation byte", responseWith(1, WireBytes().key("t").text("\x80")).frame(),
         "text is not valid UTF-8 at key \"t\""},
        // Counts far beyond the bytes sent must be refused before anything is allocated.
        {"object count beyond the frame", WireBytes().u32(0xffffffff).frame(),
         "object of 4294967295 entries cannot fit in the 0 bytes left"},
        {"text length beyond the frame", responseWith(1, WireBytes().key("t").u8(5).u32(0xffffffff)).frame(),
         "truncated: text of 4294967295 bytes, 0 left at key \"t\""},
        {"list length beyond the frame", responseWith(1, WireBytes().key("l").u8(6).u32(0x40000000).u32(1)).frame(),
         "truncated: list of 1073741824 values, 4 bytes left at key \"l\""},
        {"array count beyond the frame", responseWith(1, WireBytes().key("a").u8(9).u32(0xffffffff)).frame(),
         "array of 4294967295 elements cannot fit in the 0 bytes left at key \"a\""},
        {"array element not an object", responseWith(1, WireBytes().key("a").u8(9).u32(1).u8(2).u32(7)).frame(),
         "array element with type tag 2, arrays hold objects only at key \"a\""},
        {"deep nesting",
         [] {
             WireBytes nested;
             // The envelope is level 1 and the value of "deep" is level 2. Each round writes the
             // count and single key of one level and the tag of the next, so the last round opens
             // level 34 and the limit of 32 is passed on the way.
             for (int level = 2; level <= 33; ++level) {
                 nested.u32(1).key("o").u8(8);
             }
             // Ends the innermost object with a count of 0, so the bytes are well formed and depth
             // is the only ground for refusing them.
             nested.u32(0);
             return responseWith(1, WireBytes().key("deep").u8(8).append(nested)).frame();
         }(),
         "nesting deeper than 32 levels"},
        {"no kind", WireBytes().u32(0).frame(), "envelope: \"kind\" is missing or not int"},
        {"kind of another type", WireBytes().u32(1).key("kind").u8(3).u32(0).u32(103).frame(),
         "envelope: \"kind\" is missing or not int"},
        {"unknown kind", WireBytes().u32(1).key("kind").u8(2).u32(99).frame(), "envelope: unknown message kind 99"},
        {"join room without room", WireBytes().u32(1).key("kind").u8(2).u32(3).frame(),
         "join-room message: \"room\" is missing or not int"},
        {"extension request with a text room",
         WireBytes().u32(4).key("kind").u8(2).u32(2).key("cmd").text("c").key("params").u8(8).u32(0)
             .key("room").text("7").frame(),
         "extension request message: \"room\" is missing or not int"},
        {"log-in without parameter object",
         WireBytes().u32(4).key("kind").u8(2).u32(1).key("zone").text("Tank").key("user").text("n")
             .key("password").text("").frame(),
         "log-in message: \"params\" is missing or not sfs_object"},
        {"room user without name",
         WireBytes().u32(5).key("kind").u8(2).u32(104).key("room").u8(2).u32(1).key("name").text("r")
             .key("capacity").u8(2).u32(2).key("users").u8(9).u32(1).u8(8).u32(1).key("uid").u8(2).u32(5).frame(),
         "room-joined message: \"name\" is missing or not utf_string"},
    };
}

TEST(FrameCodecTest, MalformedFramesAreRefusedWithTheirReason) {
    for (const Refusal& c : refusals()) {
        SCOPED_TRACE(c.name);
        // Message and reason are new for each row, so a reason left over from the row before
        // cannot satisfy the comparison.
        Message message;
        std::string reason;
        EXPECT_FALSE(FrameCodec::Decode(c.frame.data(), c.frame.size(), message, reason));
        EXPECT_EQ(reason, c.reason);
    }
}

TEST(FrameCodecTest, AFrameCutShortAtAnyByteIsRefusedAsTruncated) {
    // A frame with every value type, then its body cut after each byte, the length adjusted so
    // only the body's own lengths and counts can tell.
    auto all = SFSObject::NewInstance();
    all->PutNull("n");
    all->PutBool("b", true);
    all->PutInt("i", 1);
    all->PutLong("l", 2);
    all->PutFloat("f", 3.0f);
    all->PutUtfString("t", "text");
    all->PutIntArray("ia", {1, 2});
    all->PutFloatArray("fa", {1.0f});
    auto list = SFSArray::NewInstance();
    list->AddSFSObject(params("x", 1));
    all->PutSFSArray("a", list);
    const std::vector<std::uint8_t> frame = encode(ExtensionResponseMessage{"cmd", all});
    // Drops the length in front, because each shortened body gets a new one.
    const std::vector<std::uint8_t> body(frame.begin() + FrameCodec::kHeaderBytes, frame.end());

    // Starts at 1 because an empty body is refused as an empty frame, which is another reason, and
    // stops before the full size because the whole body decodes. Counts and lengths stand before
    // what they describe, so every cut leaves something promised but absent; cuts 1 to 3 end
    // inside the first object count itself.
    for (std::size_t cut = 1; cut < body.size(); ++cut) {
        WireBytes shortened;
        shortened.bytes.assign(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(cut));
        // The new length equals the cut, for example 10 for ten bytes, so the check of the frame
        // length passes and the decoder has to notice the loss inside the body.
        const std::vector<std::uint8_t> truncated = shortened.frame();
        Message message;
        std::string reason;
        ASSERT_FALSE(FrameCodec::Decode(truncated.data(), truncated.size(), message, reason)) << "cut " << cut;
        // Calling rfind with position 0 can match only at the start, so this tests a prefix. The
        // second wording is the one used when an object or array count is larger than the bytes
        // left could hold.
        EXPECT_TRUE(reason.rfind("truncated: ", 0) == 0 || reason.find("cannot fit") != std::string::npos)
            << "cut " << cut << ": " << reason;
    }
}

TEST(FrameCodecTest, AMessageOverTheFrameLimitIsNotEncoded) {
    auto big = SFSObject::NewInstance();
    // The text alone fills the limit of 1048576 bytes, so the command, the keys and the counts
    // around it push the body over.
    big->PutUtfString("k_g_state", std::string(FrameCodec::kMaxBodyBytes, 'x'));
    std::vector<std::uint8_t> frame;
    std::string reason;
    EXPECT_FALSE(FrameCodec::Encode(ExtensionRequestMessage{"cmd_game_state", big, std::nullopt}, frame, reason));
    // Only the start of the reason is compared, so the test does not depend on the exact size of
    // the encoded message.
    EXPECT_EQ(reason.rfind("message of ", 0), 0u) << reason;
    EXPECT_TRUE(frame.empty());
}

TEST(FrameReaderTest, FramesArrivingByteByByteOrTogetherComeOutWholeAndInOrder) {
    std::vector<std::uint8_t> stream = encode(JoinRoomMessage{1});
    const std::vector<std::uint8_t> second = encode(ExtensionResponseMessage{"c_s_r", nullptr});
    stream.insert(stream.end(), second.begin(), second.end());

    // Single bytes split even the four-byte length, pieces of five run across the border between
    // the frames, and the full size delivers both frames in one call.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{5}, stream.size()}) {
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        FrameReader reader;
        std::vector<Message> received;
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            // The last piece may be shorter than the chunk; without the minimum the reader would
            // be given bytes past the end of the stream.
            reader.Append(stream.data() + at, std::min(chunk, stream.size() - at));
            Message message;
            std::string reason;
            FrameReader::Status status;
            // One Append can complete several frames, so Next is repeated until it has no more to
            // give. With the whole stream in one piece this loop runs twice.
            while ((status = reader.Next(message, reason)) == FrameReader::Status::Ready) {
                received.push_back(message);
            }
            ASSERT_EQ(status, FrameReader::Status::NeedMore) << reason;
        }
        ASSERT_EQ(received.size(), 2u);
        EXPECT_EQ(std::get<JoinRoomMessage>(received[0]).roomId, 1);
        EXPECT_EQ(std::get<ExtensionResponseMessage>(received[1]).command, "c_s_r");
        // Nothing may stay behind once both frames are out, or the leftover would be taken for the
        // start of the next frame.
        EXPECT_EQ(reader.Buffered(), 0u);
    }
}

TEST(FrameReaderTest, AnOversizedLengthIsRefusedFromItsFourBytesAndEndsTheStream) {
    FrameReader reader;
    const std::vector<std::uint8_t> good = encode(LeaveRoomMessage{3});
    reader.Append(good.data(), good.size());
    const std::vector<std::uint8_t> header = WireBytes().u32(FrameCodec::kMaxBodyBytes + 1).bytes;
    // Only the length is sent, with no body after it. The reader must refuse on these four bytes
    // instead of waiting for a megabyte to arrive.
    reader.Append(header.data(), header.size());

    Message message;
    std::string reason;
    // The good frame was already complete in front of the bad length, so it is still delivered;
    // the refusal shows only when Next reaches the following frame.
    ASSERT_EQ(reader.Next(message, reason), FrameReader::Status::Ready);
    EXPECT_EQ(std::get<LeaveRoomMessage>(message).roomId, 3);
    EXPECT_EQ(reader.Next(message, reason), FrameReader::Status::Refused);
    EXPECT_EQ(reason, "frame length 1048577 exceeds the limit of 1048576");

    // Nothing more is taken in or decoded, even a good frame.
    reader.Append(good.data(), good.size());
    EXPECT_EQ(reader.Buffered(), 0u);
    std::string again;
    // A separate string shows that the reader keeps its reason and reports it on every later call,
    // not just on the first.
    EXPECT_EQ(reader.Next(message, again), FrameReader::Status::Refused);
    EXPECT_EQ(again, reason);
}

TEST(FrameReaderTest, AMalformedBodyRefusesTheStream) {
    FrameReader reader;
    // The length is right and the frame complete, so it is the decoding of the body that fails.
    // That must end the stream just as a bad length does.
    const std::vector<std::uint8_t> bad = WireBytes().u32(1).key("kind").u8(2).u32(99).frame();
    reader.Append(bad.data(), bad.size());
    Message message;
    std::string reason;
    EXPECT_EQ(reader.Next(message, reason), FrameReader::Status::Refused);
    EXPECT_EQ(reason, "envelope: unknown message kind 99");
    EXPECT_TRUE(reader.IsRefused());
}

}  // namespace
}  // namespace Protocol
}  // namespace Sfs2X
