#include "qv/stagekit/language/Formatter.h"

#include "qv/core/Assert.h"

namespace qv {
namespace language {

namespace {

// What a text with the wrong number of arguments shows, so the fault is visible on screen.
constexpr const char* kInvalidArgumentText = "_invalid_argument";

}  // namespace

Formatter::Formatter(const std::string& format) {
    setFormat(format);
}

void Formatter::setFormat(const std::string& format) {
    format_ = format;
    pieces_.clear();
    argumentCount_ = 0;
    std::string literal;
    for (std::size_t i = 0; i < format_.size(); ++i) {
        const char c = format_[i];
        if (c != '%') {
            literal += c;
        } else if (i + 1 < format_.size() && format_[i + 1] == '%') {
            literal += '%';
            ++i;
        } else {
            if (!literal.empty()) {
                pieces_.push_back(std::move(literal));
                literal.clear();
            }
            pieces_.emplace_back();
            ++argumentCount_;
        }
    }
    if (!literal.empty()) {
        pieces_.push_back(std::move(literal));
    }
}

std::string Formatter::format(const std::vector<std::string>& arguments) const {
    const bool argumentsFitPlaces = arguments.size() == argumentCount_;
    QV_ASSERT(argumentsFitPlaces);
    if (!argumentsFitPlaces) {
        return kInvalidArgumentText;
    }
    // Each place takes at least one character of the template, so this never underflows.
    std::size_t length = format_.size() - argumentCount_;
    for (const std::string& argument : arguments) {
        length += argument.size();
    }
    std::string result;
    result.reserve(length);
    std::size_t next = 0;
    for (const std::string& piece : pieces_) {
        if (piece.empty()) {
            result += arguments[next++];
        } else {
            result += piece;
        }
    }
    return result;
}

std::string Formatter::format() const {
    return format({});
}

}  // namespace language
}  // namespace qv
