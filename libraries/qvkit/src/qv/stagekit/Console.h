// The in-game debug console: a draggable strip as wide as the window with a one-line text box.
// A confirmed line is split into words, upper-cased and offered to the command pools in the
// order they were added; the first pool with a matching command runs it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/EditBox.h"
#include "engine/ui/Widget.h"
#include "qv/stagekit/CommandPool.h"

namespace qv {

class Console;

namespace detail {

class ConsoleDelegate : public engine::ui::EditBoxDelegate {
public:
    explicit ConsoleDelegate(Console* console) : console_(console) {}
    void editBoxEditingDidBegin(engine::ui::EditBox*) override {}
    void editBoxEditingDidEnd(engine::ui::EditBox*) override {}
    void editBoxTextChanged(engine::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(engine::ui::EditBox* editBox) override;

private:
    Console* console_;
};

}  // namespace detail

class Console : public engine::ui::Widget {
public:
    // Handed to the autorelease pool even when its initialisation failed.
    static Console* create();
    bool init() override;
    ~Console() override;

    void addCommandPool(std::unique_ptr<detail::CommandPoolBase> pool);
    engine::ui::EditBox* getTextBox() const { return textBox_; }
    // Runs one entered line through the pools; the box is cleared either way.
    void processLine(const std::string& line);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    // Words of a line as the console matches them: split at white space, upper-cased.
    static std::vector<std::string> splitWords(const std::string& line);

protected:
    Console() = default;

private:
    std::vector<std::unique_ptr<detail::CommandPoolBase>> pools_;
    engine::ui::EditBox* textBox_ = nullptr;
    std::unique_ptr<detail::ConsoleDelegate> delegate_;
};

}  // namespace qv
