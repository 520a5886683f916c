// Helpers of the online record tests: the wire form of a parameter object as a partner's
// client receives it, and the warning lines written while a call runs.
#pragma once

#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sfs2x/data/ISFSObject.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/protocol/ObjectCodec.h"

namespace fortara_test {

// Encodes the object and decodes the bytes, as the server's relay hands it to the partner.
inline boost::shared_ptr<Sfs2X::ISFSObject> throughTheWire(
    const boost::shared_ptr<Sfs2X::ISFSObject>& object) {
    std::vector<std::uint8_t> bytes;
    std::string reason;
    EXPECT_TRUE(Sfs2X::Protocol::ObjectCodec::Encode(*object, bytes, reason)) << reason;
    boost::shared_ptr<Sfs2X::SFSObject> decoded =
        Sfs2X::Protocol::ObjectCodec::Decode(bytes.data(), bytes.size(), reason);
    EXPECT_TRUE(decoded) << reason;
    return decoded;
}

// The warning lines that `call` writes.
inline std::vector<android::LogEntry> warningsOf(const std::function<void()>& call) {
    android::ScopedLogCapture log(false);
    call();
    return log.entries(ANDROID_LOG_WARN);
}

}  // namespace fortara_test
