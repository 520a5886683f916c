// Pools of console commands. A command is a pattern of words ("%" takes any word as an
// argument) and a handler; a pool runs the first of its commands that matches a line.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "qv/stagekit/QVDataHandler.h"

namespace qv {

namespace detail {

class CommandPoolBase {
public:
    virtual ~CommandPoolBase() = default;
    // The words of one line; true when a command ran.
    virtual bool process(const std::vector<std::string>& words) = 0;
};

}  // namespace detail

template <class... Args>
class CommandPool : public detail::CommandPoolBase {
public:
    using Handler = std::function<void(const Args&...)>;

    void addCommand(std::vector<std::string> pattern, Handler handler) {
        commands_.push_back(Command{std::move(pattern), std::move(handler)});
    }

    bool process(const std::vector<std::string>& words) override {
        for (const Command& command : commands_) {
            std::vector<std::string> collected;
            if (!matches(command.pattern, words, collected)) {
                continue;
            }
            std::tuple<Args...> arguments;
            // Only a failed conversion makes a command not match; the handler's own failures
            // are its own.
            try {
                arguments = convert(collected, std::index_sequence_for<Args...>{});
            } catch (const std::exception&) {
                continue;
            }
            std::apply(command.handler, arguments);
            return true;
        }
        return false;
    }

private:
    struct Command {
        std::vector<std::string> pattern;
        Handler handler;
    };

    static bool matches(const std::vector<std::string>& pattern, const std::vector<std::string>& words,
                        std::vector<std::string>& collected) {
        if (pattern.size() != words.size()) {
            return false;
        }
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            if (pattern[i] == "%") {
                collected.push_back(words[i]);
            } else if (pattern[i] != words[i]) {
                return false;
            }
        }
        return true;
    }

    template <std::size_t... I>
    static std::tuple<Args...> convert(const std::vector<std::string>& collected, std::index_sequence<I...>) {
        return std::tuple<Args...>(DataTraits<Args>::load(collected.at(I))...);
    }

    std::vector<Command> commands_;
};

}  // namespace qv
