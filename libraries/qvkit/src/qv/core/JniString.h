// Owner of one Java string local reference; belongs to the thread whose environment made it.
#pragma once

#include <jni.h>

#include <memory>
#include <string>

namespace qv {
namespace core {

class JniString {
public:
    // NewString over the text's UTF-16 units; a null environment, or a JVM out of heap (its error
    // cleared and logged), gives a null string.
    static std::unique_ptr<JniString> create(JNIEnv* env, const std::u16string& text);
    ~JniString();
    JniString(const JniString&) = delete;
    JniString& operator=(const JniString&) = delete;

    // May be null.
    jstring get() const { return string_; }

private:
    JniString(JNIEnv* env, jstring string) : env_(env), string_(string) {}

    JNIEnv* env_;
    jstring string_;
};

}  // namespace core
}  // namespace qv
