// One translated text template. The template is split once into literal pieces and argument
// places, so showing the text is a single pass that fills the places in order.
//
// Template syntax: "%%" is a literal "%"; every other "%" is one argument place (the character
// after it stays ordinary text, so a printf-style "%d" leaves the "d" in the text).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qv {
namespace language {

class Formatter {
public:
    explicit Formatter(const std::string& format);

    // Replaces the template and parses it again.
    void setFormat(const std::string& format);
    const std::string& getFormat() const { return format_; }
    std::size_t getArgumentCount() const { return argumentCount_; }

    // The template with its places filled by the arguments, inserted as they are. A number of
    // arguments other than the number of places gives "_invalid_argument" and an assertion line.
    std::string format(const std::vector<std::string>& arguments) const;
    std::string format() const;

private:
    std::string format_;
    std::size_t argumentCount_ = 0;
    // A literal piece is never empty, so an empty piece is an argument place.
    std::vector<std::string> pieces_;
};

}  // namespace language
}  // namespace qv
