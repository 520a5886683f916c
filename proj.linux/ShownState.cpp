/*
 * Answers questions about one parsed state report, scanning its JSON afresh on each call. Dialog
 * answers come from the first entry of "dialogs", node answers from "nodes" in listed order;
 * button lookups tie the two together by comparing a node's title with that dialog's texts.
 * Missing keys fall back to empty values, so a sparse report gives no match.
 */
#include "ShownState.h"

namespace host {

namespace {

using json = nlohmann::json;

constexpr const char* kInvite = "Invite";

bool matches(const json& node, const std::string& name) {
    return node.value("name", "") == name || node.value("member", "") == name || node.value("title", "") == name;
}

const json& nodesOf(const json& state) {
    // Static because a reference to it is returned and must outlive the call.
    static const json none = json::array();
    const auto nodes = state.find("nodes");
    return nodes != state.end() && nodes->is_array() ? *nodes : none;
}

}  // namespace

// Keeps a reference, not a copy: the report must outlive this object.
ShownState::ShownState(const json& state) : state_(state) {}

std::string ShownState::screen() const { return state_.value("screen", ""); }

json ShownState::topDialogEntry() const {
    const json dialogs = state_.value("dialogs", json::array());
    // An empty object stands in for a missing dialog, so the callers' value() lookups get their
    // defaults instead of throwing.
    return dialogs.empty() || !dialogs.front().is_object() ? json::object() : dialogs.front();
}

std::string ShownState::topDialog() const { return topDialogEntry().value("class", std::string()); }

int ShownState::topDialogTag() const { return topDialogEntry().value("tag", 0); }

std::string ShownState::topDialogTexts() const {
    std::string said;
    for (const json& text : topDialogEntry().value("texts", json::array())) {
        if (!text.is_string()) continue;
        // Two texts Hi and OK come out as "Hi", "OK"; quotes inside a text are not escaped.
        said += (said.empty() ? "\"" : ", \"") + text.get<std::string>() + "\"";
    }
    return said;
}

bool ShownState::topDialogShows(const std::string& text) const {
    for (const json& shown : topDialogEntry().value("texts", json::array())) {
        if (shown.is_string() && shown.get<std::string>() == text) return true;
    }
    return false;
}

std::optional<json> ShownState::topNode(const std::string& name) const {
    std::optional<json> found;
    for (const json& node : nodesOf(state_)) {
        // No early return: a later match replaces an earlier one.
        if (matches(node, name)) found = node;
    }
    return found;
}

std::optional<json> ShownState::nthNode(const std::string& name, long n) const {
    for (const json& node : nodesOf(state_)) {
        // Only a match counts n down: for n = 2 the first match leaves 1, the second reaches 0 and
        // is returned. An n of 0 finds nothing.
        if (matches(node, name) && --n == 0) return node;
    }
    return std::nullopt;
}

std::string ShownState::textOf(const std::string& member) const {
    const auto node = topNode(member);
    return node ? node->value("text", std::string()) : std::string();
}

std::optional<json> ShownState::topDialogButton(const std::string& title) const {
    if (!topDialogShows(title)) return std::nullopt;
    std::optional<json> found;
    for (const json& node : nodesOf(state_)) {
        if (node.value("title", "") == title) found = node;
    }
    return found;
}

std::optional<json> ShownState::topDialogLastButton() const {
    // The top dialog's nodes are the last on show: its last titled node is its last button.
    const json& nodes = nodesOf(state_);
    for (auto node = nodes.crbegin(); node != nodes.crend(); ++node) {
        const std::string title = node->value("title", "");
        // The search ends at the first titled node from the back, even when the top dialog does
        // not show that title.
        if (!title.empty()) return topDialogShows(title) ? std::optional<json>(*node) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<json> ShownState::inviteButtonOf(const std::string& partner) const {
    bool inRow = false;
    for (const json& node : nodesOf(state_)) {
        // Buttons listed before the name are passed over, as inRow is still false there.
        if (node.value("text", "") == partner) inRow = true;
        if (inRow && node.value("title", "") == kInvite) return node;
    }
    return std::nullopt;
}

}  // namespace host
