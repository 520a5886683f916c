// The driver's reading of one state report (SceneProbe's `describeState`): the screen, the
// dialog on top and what it says, and the nodes a tap goes to. Reads only the report, so the
// driver's choices can be checked on a report written by hand.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace host {

class ShownState {
public:
    explicit ShownState(const nlohmann::json& state);

    const nlohmann::json& report() const { return state_; }
    std::string screen() const;
    // The top dialog's class and tag ("" and 0 without a dialog).
    std::string topDialog() const;
    int topDialogTag() const;
    // What the top dialog says: its texts and titles, each quoted ("" without a dialog).
    std::string topDialogTexts() const;
    bool topDialogShows(const std::string& text) const;

    // The top node of that name, layout member or title: the last one on show (a dialog's
    // nodes come after the screen's and the dialogs' under it, which may bear the same names).
    std::optional<nlohmann::json> topNode(const std::string& name) const;
    // The n-th node (from 1) of that name, member or title, in walk order.
    std::optional<nlohmann::json> nthNode(const std::string& name, long n) const;
    std::string textOf(const std::string& member) const;
    // The button of that title only when the top dialog shows it: a dialog under the top one
    // (a daily gift under an invitation) takes no tap.
    std::optional<nlohmann::json> topDialogButton(const std::string& title) const;
    // The top dialog's last button (an information dialog's one button: its close).
    std::optional<nlohmann::json> topDialogLastButton() const;
    // The invite button of the partner's row: the first one after the partner's name.
    std::optional<nlohmann::json> inviteButtonOf(const std::string& partner) const;

private:
    nlohmann::json topDialogEntry() const;

    const nlohmann::json& state_;
};

}  // namespace host
