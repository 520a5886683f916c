// Calls of the static methods of one class of the Java part with text arguments, as the
// native handles on the test control use them. Texts cross as UTF-8 bytes that the test
// control (com.qv.testing.TestControl) decodes and encodes itself, so that no JNI text
// conversion of the code under test is involved. Java exceptions become std::runtime_error.
#pragma once

#include <jni.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace android {
namespace detail {

class StaticCalls {
public:
    // Finds the class (JNI form, "com/qv/testing/TestControl"); needs a started JvmHost.
    explicit StaticCalls(const char* className);

    void callVoid(const char* name, const char* signature, std::initializer_list<const std::string*> texts) const;
    // A method answering a text; a null answer is nullopt.
    std::optional<std::string> callText(const char* name, const char* signature,
                                        std::initializer_list<const std::string*> texts) const;
    // A method answering an array of texts; null elements become empty texts.
    std::vector<std::string> callTexts(const char* name, const char* signature,
                                       std::initializer_list<const std::string*> texts) const;
    // As callTexts, keeping null elements apart.
    std::vector<std::optional<std::string>> callOptionalTexts(const char* name, const char* signature,
                                                              std::initializer_list<const std::string*> texts) const;
    std::int64_t callLong(const char* name, const char* signature) const;
    void callVoidLong(const char* name, const char* signature, std::int64_t value) const;

private:
    std::string className_;
    jclass class_;  // global reference, kept for the process
};

}  // namespace detail
}  // namespace android
