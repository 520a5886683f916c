/*
 * Turns a text into a JSON value in steps that stop at the first failure: the byte count, a pass
 * that only follows the nesting, then the parse that builds the value. In the middle pass the
 * parser reports each event to a small receiver, and a false answer from it stops the parser. The
 * two flags it leaves behind tell a text that is too deep from one that is malformed.
 */
#include "sprites/online/BoundedJson.h"

namespace fortara {

namespace {

using Json = nlohmann::json;

// Receives the events of nlohmann's sax_parse. Scalars and keys pass unlooked at; only the opening
// and closing of objects and arrays move the depth.
class DepthCheck {
public:
    explicit DepthCheck(std::size_t maxDepth) : maxDepth_(maxDepth) {}

    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(Json::number_integer_t) { return true; }
    bool number_unsigned(Json::number_unsigned_t) { return true; }
    bool number_float(Json::number_float_t, const Json::string_t&) { return true; }
    bool string(Json::string_t&) { return true; }
    bool binary(Json::binary_t&) { return true; }
    bool start_object(std::size_t) { return enter(); }
    bool key(Json::string_t&) { return true; }
    bool end_object() { return leave(); }
    bool start_array(std::size_t) { return enter(); }
    bool end_array() { return leave(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        malformed_ = true;
        return false;
    }

    bool isTooDeep() const { return tooDeep_; }
    bool isMalformed() const { return malformed_; }

private:
    bool enter() {
        // The limit itself is allowed: with maxDepth_ 2, "[[1]]" reaches depth 2 and passes, while
        // "[[[1]]]" makes 3 at its third bracket and stops there. With 0 only a bare scalar
        // passes.
        if (++depth_ > maxDepth_) {
            tooDeep_ = true;
            return false;
        }
        return true;
    }
    bool leave() {
        --depth_;
        return true;
    }

    std::size_t maxDepth_;
    std::size_t depth_ = 0;
    bool tooDeep_ = false;
    bool malformed_ = false;
};

}  // namespace

nlohmann::json BoundedJson::parse(const std::string& text, std::size_t maxBytes, std::size_t maxDepth,
                                  Fault& fault) {
    fault = Fault::None;
    if (text.size() > maxBytes) {
        fault = Fault::TooLong;
        return Json(Json::value_t::discarded);
    }
    DepthCheck check(maxDepth);
    if (!Json::sax_parse(text, &check) || check.isMalformed()) {
        // sax_parse answers false for both faults, so the flag decides. A text with a syntax error
        // beyond the bracket that broke the limit counts as too deep, since the parser never got
        // that far.
        fault = check.isTooDeep() ? Fault::TooDeep : Fault::Malformed;
        return Json(Json::value_t::discarded);
    }
    // The last argument, false, makes a failed parse return a discarded value instead of throwing.
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        fault = Fault::Malformed;
    }
    return value;
}

std::string BoundedJson::describe(Fault fault, std::size_t maxBytes) {
    switch (fault) {
        case Fault::TooLong:
            return "is longer than " + std::to_string(maxBytes) + " bytes";
        case Fault::TooDeep:
            return "is nested too deep";
        case Fault::Malformed:
            return "is no JSON";
        case Fault::None:
            break;
    }
    return {};
}

}  // namespace fortara
