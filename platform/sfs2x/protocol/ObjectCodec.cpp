/*
 * Converts a parameter object to bytes and back by recursive descent. An object is a four-byte
 * entry count followed, per entry, by a two-byte key length, the key, a type tag and the value; an
 * array is a count followed by tagged objects. Encoder and Decoder mirror each other step by step,
 * so a change of layout belongs in both. Both count nesting from level 1 and stop at the first
 * failure, leaving its text in the caller's reason. A failed encode cuts the output back to its
 * old length, and a failed decode returns null.
 */
#include "sfs2x/protocol/ObjectCodec.h"

#include <cstring>
#include <limits>

#include "sfs2x/data/ISFSArray.h"
#include "sfs2x/data/SFSArray.h"
#include "sfs2x/protocol/ByteReader.h"
#include "sfs2x/protocol/ByteWriter.h"
#include "sfs2x/protocol/Utf8Validator.h"

namespace Sfs2X {
namespace Protocol {

namespace {

// The smallest object entry: a two-byte key length, a one-byte key and a tag (a Null value).
constexpr std::uint64_t kMinEntryBytes = 4;
// The smallest array element: its tag and an empty object's four-byte count.
constexpr std::uint64_t kMinElementBytes = 5;
// Keys carry a two-byte length.
constexpr std::size_t kMaxKeyBytes = std::numeric_limits<std::uint16_t>::max();
// Texts and lists carry a four-byte length.
constexpr std::uint64_t kMaxCount = std::numeric_limits<std::uint32_t>::max();

// " "k"" for short printable keys, so a reason names the culprit without putting arbitrary
// bytes from the network into a log line.
std::string quotedKey(const std::string& key) {
    constexpr std::size_t kMaxQuotedKeyBytes = 64;  // enough for every key the game uses
    if (key.empty() || key.size() > kMaxQuotedKeyBytes) {
        return std::string();
    }
    // The unsigned type matters: as signed char, bytes from 0x80 up would be negative, fall below
    // 0x20 and rule out every key with non-ASCII letters. A double quote is refused because it
    // would blur where the quoted key ends.
    for (unsigned char c : key) {
        if (c < 0x20 || c == 0x7f || c == '"') {
            return std::string();
        }
    }
    return " \"" + key + "\"";
}

// Yields nothing at all for a key that cannot be quoted, so the reason simply ends earlier. The
// key hp gives: at key "hp", with a leading space.
std::string atKey(const std::string& key) {
    const std::string quoted = quotedKey(key);
    return quoted.empty() ? quoted : " at key" + quoted;
}

// Copies the bit pattern instead of converting the number, so fractions, negative zero and NaN
// survive. In IEEE 754 form 1.0 becomes 0x3F800000 and travels as 3F 80 00 00.
std::uint32_t floatBits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float bitsFloat(std::uint32_t bits) {
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Writes straight into the caller's vector while it validates, so a failure can leave half an
// object behind; ObjectCodec::Encode removes it.
class Encoder {
public:
    Encoder(std::vector<std::uint8_t>& out, std::string& reason) : writer_(out), reason_(reason) {}

    // Recurses through value() for nested content. The level is checked before anything is
    // written, which also ends the recursion on an object that contains itself.
    bool object(const ISFSObject& object, int level) {
        if (level > kMaxNestingLevels) {
            return fail("nesting deeper than " + std::to_string(kMaxNestingLevels) + " levels");
        }
        const std::vector<std::string> keys = object.GetKeys();
        if (keys.size() > kMaxCount) {
            return fail("too many entries");
        }
        // The entry count goes first because the decoder has no end marker to look for.
        writer_.WriteU32(static_cast<std::uint32_t>(keys.size()));
        for (const std::string& key : keys) {
            // The decoder refuses empty, overlong and non-UTF-8 keys, so these checks keep the
            // encoder from producing bytes its counterpart would reject.
            if (key.empty()) {
                return fail("empty key");
            }
            if (key.size() > kMaxKeyBytes) {
                return fail("key longer than " + std::to_string(kMaxKeyBytes) + " bytes");
            }
            if (!Utf8Validator::IsValid(key)) {
                return fail("key is not valid UTF-8");
            }
            // The length counts bytes, not characters. An entry with key hp and Int 5 is 00 02, 68
            // 70, the tag, then 00 00 00 05: nine bytes in all.
            writer_.WriteU16(static_cast<std::uint16_t>(key.size()));
            writer_.WriteBytes(key);
            if (!value(object, key, level)) {
                return false;
            }
        }
        return true;
    }

private:
    bool value(const ISFSObject& object, const std::string& key, int level) {
        // The key comes from GetKeys of the same object, which is why the type is dereferenced
        // without a test.
        const SFSDataType type = *object.GetType(key);
        // The enum's number is the tag on the wire, so renumbering SFSDataType changes the format.
        writer_.WriteU8(static_cast<std::uint8_t>(type));
        switch (type) {
            case SFSDataType::Null: return true;
            case SFSDataType::Bool: writer_.WriteU8(object.GetBool(key) ? 1 : 0); return true;
            // The cast to unsigned keeps the two's complement bits: -1 travels as FF FF FF FF and
            // the decoder casts it back.
            case SFSDataType::Int: writer_.WriteU32(static_cast<std::uint32_t>(object.GetInt(key))); return true;
            case SFSDataType::Long: writer_.WriteU64(static_cast<std::uint64_t>(object.GetLong(key))); return true;
            case SFSDataType::Float: writer_.WriteU32(floatBits(object.GetFloat(key))); return true;
            case SFSDataType::UtfString: return text(object.GetUtfString(key), key);
            case SFSDataType::IntArray: {
                const std::vector<std::int32_t> values = object.GetIntArray(key);
                if (!count(values.size(), key)) {
                    return false;
                }
                for (std::int32_t v : values) {
                    writer_.WriteU32(static_cast<std::uint32_t>(v));
                }
                return true;
            }
            case SFSDataType::FloatArray: {
                const std::vector<float> values = object.GetFloatArray(key);
                if (!count(values.size(), key)) {
                    return false;
                }
                for (float v : values) {
                    writer_.WriteU32(floatBits(v));
                }
                return true;
            }
            // The parameter named object hides the method of that name, hence this->.
            case SFSDataType::Object: return this->object(*object.GetSFSObject(key), level + 1);
            // The key goes along only so that errors inside the array can name it.
            case SFSDataType::Array: return array(*object.GetSFSArray(key), key, level + 1);
        }
        return fail("unknown value type" + atKey(key));
    }

    // An array uses up a nesting level of its own: in an outer object at level 1, an array is
    // level 2 and its elements are level 3.
    bool array(const ISFSArray& array, const std::string& key, int level) {
        if (level > kMaxNestingLevels) {
            return fail("nesting deeper than " + std::to_string(kMaxNestingLevels) + " levels");
        }
        if (!count(array.Size(), key)) {
            return false;
        }
        for (std::size_t i = 0; i < array.Size(); ++i) {
            // Arrays hold nothing but objects, yet each element still carries the tag, which the
            // decoder reads and checks.
            writer_.WriteU8(static_cast<std::uint8_t>(SFSDataType::Object));
            if (!object(*array.GetSFSObject(i), level + 1)) {
                return false;
            }
        }
        return true;
    }

    // Validates before writing the length. An empty text is allowed and takes just its four zero
    // length bytes.
    bool text(const std::string& value, const std::string& key) {
        if (!Utf8Validator::IsValid(value)) {
            return fail("text is not valid UTF-8" + atKey(key));
        }
        if (!count(value.size(), key)) {
            return false;
        }
        writer_.WriteBytes(value);
        return true;
    }

    // Checks and writes the four-byte length in one step, so a value above the limit is refused
    // instead of being cut to its low 32 bits.
    bool count(std::size_t n, const std::string& key) {
        if (n > kMaxCount) {
            return fail("value too long" + atKey(key));
        }
        writer_.WriteU32(static_cast<std::uint32_t>(n));
        return true;
    }

    bool fail(const std::string& reason) {
        reason_ = reason;
        return false;
    }

    ByteWriter writer_;
    std::string& reason_;
};

// Reads from a reader it does not own, so after a success the reader stands just behind the object
// and the caller can see what is left.
class Decoder {
public:
    Decoder(ByteReader& reader, std::string& reason) : reader_(reader), reason_(reason) {}

    // Null means failure with the reason set; an object with no entries is a valid, non-null
    // result.
    boost::shared_ptr<SFSObject> object(int level) {
        if (level > kMaxNestingLevels) {
            return fail("nesting deeper than " + std::to_string(kMaxNestingLevels) + " levels");
        }
        std::uint32_t entries = 0;
        if (!reader_.ReadU32(entries)) {
            return fail("truncated: object entry count");
        }
        // Refuses an impossible count before looping on it. With 10 bytes left, 10 / 4 allows 2
        // entries at most, so a count of 3 fails here. Dividing the remainder avoids multiplying a
        // count from the wire.
        if (entries > reader_.Remaining() / kMinEntryBytes) {
            return fail("object of " + std::to_string(entries) + " entries cannot fit in the " +
                        std::to_string(reader_.Remaining()) + " bytes left");
        }
        boost::shared_ptr<SFSObject> result = SFSObject::NewInstance();
        for (std::uint32_t i = 0; i < entries; ++i) {
            std::string key;
            if (!readKey(key)) {
                return nullptr;
            }
            // Checked before the value is read, so a repeated key is an error and neither
            // occurrence silently wins.
            if (result->ContainsKey(key)) {
                return fail("duplicate key" + quotedKey(key));
            }
            std::uint8_t tag = 0;
            if (!reader_.ReadU8(tag)) {
                return fail("truncated: type tag" + atKey(key));
            }
            if (!value(tag, key, level, *result)) {
                return nullptr;
            }
        }
        return result;
    }

private:
    bool readKey(std::string& key) {
        std::uint16_t length = 0;
        if (!reader_.ReadU16(length)) {
            return failed("truncated: key length");
        }
        if (length == 0) {
            return failed("empty key");
        }
        // ReadBytes does not move on failure, so the remaining count in the reason still includes
        // the key's bytes.
        if (!reader_.ReadBytes(length, key)) {
            return failed("truncated: key of " + std::to_string(length) + " bytes, " +
                          std::to_string(reader_.Remaining()) + " left");
        }
        if (!Utf8Validator::IsValid(key)) {
            return failed("key is not valid UTF-8");
        }
        return true;
    }

    bool value(std::uint8_t tag, const std::string& key, int level, SFSObject& into) {
        // Must precede the cast and SFSDataTypeName below, so that a tag beyond the last known
        // type is reported as a number.
        if (tag > kLastSFSDataTypeTag) {
            return failed("unknown type tag " + std::to_string(tag) + atKey(key));
        }
        const SFSDataType type = static_cast<SFSDataType>(tag);
        // Built up front because several cases share it; it is used only when the value's bytes
        // run out.
        const std::string truncated =
            std::string("truncated: ") + SFSDataTypeName(type) + " value" + atKey(key);
        switch (type) {
            case SFSDataType::Null: into.PutNull(key); return true;
            case SFSDataType::Bool: {
                std::uint8_t byte = 0;
                if (!reader_.ReadU8(byte)) {
                    return failed(truncated);
                }
                // Only 0 and 1 are accepted, which leaves each Bool a single encoding.
                if (byte > 1) {
                    return failed("Bool byte " + std::to_string(byte) + " is neither 0 nor 1" + atKey(key));
                }
                into.PutBool(key, byte == 1);
                return true;
            }
            case SFSDataType::Int: {
                std::uint32_t bits = 0;
                if (!reader_.ReadU32(bits)) {
                    return failed(truncated);
                }
                into.PutInt(key, static_cast<std::int32_t>(bits));
                return true;
            }
            case SFSDataType::Long: {
                std::uint64_t bits = 0;
                if (!reader_.ReadU64(bits)) {
                    return failed(truncated);
                }
                into.PutLong(key, static_cast<std::int64_t>(bits));
                return true;
            }
            case SFSDataType::Float: {
                std::uint32_t bits = 0;
                if (!reader_.ReadU32(bits)) {
                    return failed(truncated);
                }
                into.PutFloat(key, bitsFloat(bits));
                return true;
            }
            case SFSDataType::UtfString: {
                std::string text;
                if (!readText(key, text)) {
                    return false;
                }
                into.PutUtfString(key, text);
                return true;
            }
            case SFSDataType::IntArray: {
                std::vector<std::uint32_t> bits;
                if (!readWords(key, bits)) {
                    return false;
                }
                // Converts word by word back to signed, so 0xFFFFFFFF becomes -1.
                std::vector<std::int32_t> values(bits.begin(), bits.end());
                into.PutIntArray(key, values);
                return true;
            }
            case SFSDataType::FloatArray: {
                std::vector<std::uint32_t> bits;
                if (!readWords(key, bits)) {
                    return false;
                }
                std::vector<float> values;
                values.reserve(bits.size());
                for (std::uint32_t b : bits) {
                    values.push_back(bitsFloat(b));
                }
                into.PutFloatArray(key, values);
                return true;
            }
            case SFSDataType::Object: {
                // The nested object is finished before it is stored, so a failure inside it adds
                // nothing under this key.
                boost::shared_ptr<SFSObject> nested = object(level + 1);
                if (!nested) {
                    return false;
                }
                into.PutSFSObject(key, nested);
                return true;
            }
            case SFSDataType::Array: {
                boost::shared_ptr<SFSArray> nested = array(key, level + 1);
                if (!nested) {
                    return false;
                }
                into.PutSFSArray(key, nested);
                return true;
            }
        }
        return failed("unknown type tag " + std::to_string(tag) + atKey(key));
    }

    // Spells out failed() and a null return, because fail() returns the object pointer type and
    // not the array's.
    boost::shared_ptr<SFSArray> array(const std::string& key, int level) {
        if (level > kMaxNestingLevels) {
            failed("nesting deeper than " + std::to_string(kMaxNestingLevels) + " levels");
            return nullptr;
        }
        std::uint32_t elements = 0;
        if (!reader_.ReadU32(elements)) {
            failed("truncated: array element count" + atKey(key));
            return nullptr;
        }
        // The same bound as for entries, with five bytes per element: 12 bytes left allow 2
        // elements, and 3 are refused.
        if (elements > reader_.Remaining() / kMinElementBytes) {
            failed("array of " + std::to_string(elements) + " elements cannot fit in the " +
                   std::to_string(reader_.Remaining()) + " bytes left" + atKey(key));
            return nullptr;
        }
        boost::shared_ptr<SFSArray> result = SFSArray::NewInstance();
        for (std::uint32_t i = 0; i < elements; ++i) {
            std::uint8_t tag = 0;
            if (!reader_.ReadU8(tag)) {
                failed("truncated: array element tag" + atKey(key));
                return nullptr;
            }
            // The tag must be Object, since an SFSArray is filled through AddSFSObject here; other
            // types are refused, not skipped, because the rest of the input could not be aligned.
            if (tag != static_cast<std::uint8_t>(SFSDataType::Object)) {
                failed("array element with type tag " + std::to_string(tag) + ", arrays hold objects only" +
                       atKey(key));
                return nullptr;
            }
            boost::shared_ptr<SFSObject> element = object(level + 1);
            if (!element) {
                return nullptr;
            }
            result->AddSFSObject(element);
        }
        return result;
    }

    // The length comes from the input, but ReadBytes compares it with what is left before it
    // copies, so a huge length fails without a matching allocation.
    bool readText(const std::string& key, std::string& text) {
        std::uint32_t length = 0;
        if (!reader_.ReadU32(length)) {
            return failed("truncated: text length" + atKey(key));
        }
        if (!reader_.ReadBytes(length, text)) {
            return failed("truncated: text of " + std::to_string(length) + " bytes, " +
                          std::to_string(reader_.Remaining()) + " left" + atKey(key));
        }
        if (!Utf8Validator::IsValid(text)) {
            return failed("text is not valid UTF-8" + atKey(key));
        }
        return true;
    }

    // A count and that many four-byte words (the two list types).
    bool readWords(const std::string& key, std::vector<std::uint32_t>& words) {
        std::uint32_t length = 0;
        if (!reader_.ReadU32(length)) {
            return failed("truncated: list length" + atKey(key));
        }
        // Also bounds the resize below: 10 bytes left permit 2 words, so the vector never grows
        // beyond what the input can fill.
        if (length > reader_.Remaining() / 4) {
            return failed("truncated: list of " + std::to_string(length) + " values, " +
                          std::to_string(reader_.Remaining()) + " bytes left" + atKey(key));
        }
        words.resize(length);
        for (std::uint32_t& word : words) {
            // The result can be ignored, as the check above has shown that four bytes remain for
            // each word.
            reader_.ReadU32(word);
        }
        return true;
    }

    // The variant of failed() for methods that return an object: it records the reason and yields
    // null in one expression.
    boost::shared_ptr<SFSObject> fail(const std::string& reason) {
        failed(reason);
        return nullptr;
    }

    bool failed(const std::string& reason) {
        reason_ = reason;
        return false;
    }

    ByteReader& reader_;
    std::string& reason_;
};

}  // namespace

bool ObjectCodec::Encode(const ISFSObject& object, std::vector<std::uint8_t>& out, std::string& reason) {
    const std::size_t start = out.size();
    Encoder encoder(out, reason);
    // Level 1 is the outermost object, matching the decoder's start, so both sides apply the
    // nesting limit at the same depth.
    if (!encoder.object(object, 1)) {
        // Drops the partial output but keeps what the caller had in out before the call.
        out.resize(start);
        return false;
    }
    return true;
}

// Leaves trailing bytes unread and unreported; FrameCodec::DecodeBody and Decode check for them
// themselves.
boost::shared_ptr<SFSObject> ObjectCodec::DecodeFrom(ByteReader& reader, std::string& reason) {
    Decoder decoder(reader, reason);
    return decoder.object(1);
}

boost::shared_ptr<SFSObject> ObjectCodec::Decode(const std::uint8_t* data, std::size_t size, std::string& reason) {
    ByteReader reader(data, size);
    boost::shared_ptr<SFSObject> object = DecodeFrom(reader, reason);
    // The test on object comes first so that a decoding failure keeps its own reason instead of
    // being overwritten by the one about leftover bytes.
    if (object && reader.Remaining() > 0) {
        reason = std::to_string(reader.Remaining()) + " bytes left after the object";
        return nullptr;
    }
    return object;
}

}  // namespace Protocol
}  // namespace Sfs2X
