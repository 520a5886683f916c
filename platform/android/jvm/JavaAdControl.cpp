/*
 * Turns typed C++ calls into static calls on one Java class, with every argument passed as text.
 * Event lists, sizes and positions are first packed into JSON, so the JNI signatures name only
 * strings. Answers come back as one text or as a flat array of texts, which record() regroups into
 * entries. Scripts and the record live on the Java side; the only state here is the shared handle
 * in control().
 */
#include "android/jvm/JavaAdControl.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "android/jvm/StaticCalls.h"

namespace android {

namespace {

// Each entry crosses as this many texts: what, tag, message, answer, thread, turn.
constexpr size_t kEntryFields = 6;

// Built on the first call instead of at static initialisation, when no JvmHost could be running
// yet.
const detail::StaticCalls& control() {
    static const detail::StaticCalls calls("com/qv/testing/AdControl");
    return calls;
}

// The members of the JSON object ("x", "y", "width", "height") become the view's.
void layoutView(const std::string& network, const std::string& kind, const std::string& id, const std::string& json) {
    // The list holds pointers, so the strings must outlive the call. The JSON temporaries that
    // moveView and resizeView pass in do, as a temporary lasts to the end of its full expression.
    control().callVoid("layoutView", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                       {&network, &kind, &id, &json});
}

}  // namespace

void JavaAdControl::script(const std::string& network, const std::string& id, const std::string& json) {
    control().callVoid("script", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {&network, &id, &json});
}

void JavaAdControl::inject(const std::string& tag, const std::string& message) {
    control().callVoid("inject", "(Ljava/lang/String;Ljava/lang/String;)V", {&tag, &message});
}

void JavaAdControl::injectFromTwoThreads(const std::vector<Event>& first, const std::vector<Event>& second) {
    // A pair becomes a two-element array, so one event with tag "a" and message "x" gives
    // [["a","x"]], and an empty list gives []. dump() throws the JSON library's own exception, not
    // std::runtime_error, on text that is not valid UTF-8.
    const std::string firstJson = nlohmann::json(first).dump();
    const std::string secondJson = nlohmann::json(second).dump();
    control().callVoid("injectFromTwoThreads", "(Ljava/lang/String;Ljava/lang/String;)V", {&firstJson, &secondJson});
}

std::vector<AdRecordEntry> JavaAdControl::record() {
    const std::vector<std::string> fields = control().callTexts("record", "()[Ljava/lang/String;", {});
    // An empty record passes, since 0 % 6 is 0, and gives an empty vector. With 13 texts the
    // remainder is 1, and throwing here keeps the loop below from reading past the end.
    if (fields.size() % kEntryFields != 0) {
        throw std::runtime_error("AdControl.record: not whole entries");
    }
    std::vector<AdRecordEntry> entries;
    for (size_t i = 0; i < fields.size(); i += kEntryFields) {
        AdRecordEntry entry;
        entry.what = fields[i];
        entry.tag = fields[i + 1];
        entry.message = fields[i + 2];
        entry.answer = fields[i + 3];
        entry.thread = fields[i + 4];
        // The turn crosses as decimal text, "-1" included; std::stoll throws when the text does
        // not start with a number.
        entry.turn = std::stoll(fields[i + 5]);
        entries.push_back(std::move(entry));
    }
    return entries;
}

void JavaAdControl::clearRecord() {
    control().callVoid("clearRecord", "()V", {});
}

void JavaAdControl::setViewSize(const std::string& network, int width, int height) {
    // Braced pairs that each begin with a string make a JSON object, not an array: 50 high and 320
    // wide gives {"height":50,"width":320}.
    const std::string json = nlohmann::json{{"height", height}, {"width", width}}.dump();
    control().callVoid("viewSize", "(Ljava/lang/String;Ljava/lang/String;)V", {&network, &json});
}

void JavaAdControl::moveView(const std::string& network, const std::string& kind, const std::string& id, int x,
                             int y) {
    layoutView(network, kind, id, nlohmann::json{{"x", x}, {"y", y}}.dump());
}

void JavaAdControl::resizeView(const std::string& network, const std::string& kind, const std::string& id,
                               int width, int height) {
    layoutView(network, kind, id, nlohmann::json{{"height", height}, {"width", width}}.dump());
}

// A null reply from Java becomes "", so a caller cannot tell it from an empty text; state() does
// the same.
std::string JavaAdControl::viewState(const std::string& network, const std::string& kind, const std::string& id) {
    return control()
        .callText("viewState", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
                  {&network, &kind, &id})
        .value_or(std::string());
}

std::string JavaAdControl::state(const std::string& network, const std::string& kind, const std::string& id) {
    return control()
        .callText("state", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
                  {&network, &kind, &id})
        .value_or(std::string());
}

}  // namespace android
