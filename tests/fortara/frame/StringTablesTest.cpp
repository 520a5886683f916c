// The seven string tables as the build copies them: the same keys as English, as many argument
// places as English in every template, and a glyph for every character in the language's font.
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <set>
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "engine/platform/FileUtils.h"
#include "managers/LanguageSwitcher.h"
#include "qv/core/Unicode.h"
#include "qv/stagekit/language/Formatter.h"

namespace fortara_test {
namespace {

using fortara::LanguageSwitcher;

// Every key the application frame's screens and dialogs ask for.
const char* const kFrameKeys[] = {
    "dialog_warning_map_content_key",
    "invite_waiting_dialog_content_key",
    "button_claim_key",
    "server_response_error_key",
    "info_dialog_exit_match_content_key",
    "button_cancel_key",
    "button_ok_key",
    "dialog_invitation_content_key",
    "button_download_key",
    "button_revive_key",
    "exit_dialog_title_key",
    "exit_dialog_yes_key",
    "exit_dialog_no_key",
    "info_dialog_login_failed_key",
    "shop_buy_item_key",
    "revive_not_enough_coin_key",
    "revive_not_enough_dollar_key",
    "dialog_daily_gift_title_key",
    "OK",
    "Cancel",
};

// The code points of a UTF-8 text, surrogate pairs joined.
std::vector<char32_t> codepointsOf(const std::string& text) {
    std::vector<char32_t> codepoints;
    const std::u16string units = qv::core::utf8ToUtf16(text);
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        // U+1F600 arrives as the units D83D and DE00: 0x10000 + (0x3D << 10) + 0x200 gives
        // 0x1F600. The increment inside the sum consumes the second unit, so the loop does not see
        // it again. A high unit with nothing after it fails the length check and is kept as it
        // stands.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size()) {
            codepoints.push_back(0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00));
        } else {
            codepoints.push_back(unit);
        }
    }
    return codepoints;
}

class StringTablesTest : public FrameTest {
protected:
    // The path comes from LanguageSwitcher itself, so the tests read the table it names for that
    // code, not a path spelled out a second time here.
    engine::ValueMap table(const std::string& code) {
        return engine::FileUtils::getInstance()->getValueMapFromFile(LanguageSwitcher::tablePath(code));
    }
    // Returns a sorted set, so two tables compare equal whatever order their maps iterate in, and
    // a failure prints the keys in order.
    static std::set<std::string> keysOf(const engine::ValueMap& map) {
        std::set<std::string> keys;
        for (const auto& entry : map) {
            keys.insert(entry.first);
        }
        return keys;
    }
};

TEST_F(StringTablesTest, EveryTableHoldsExactlyTheEnglishKeysWithTheirArgumentPlaces) {
    const engine::ValueMap english = table("en");
    // Checked against English alone: the loop below holds each language to the same key set, so a
    // frame key present here is required there too.
    for (const char* key : kFrameKeys) {
        EXPECT_EQ(english.count(key), 1u) << key;
    }
    for (const auto& entry : LanguageSwitcher::languages()) {
        const engine::ValueMap translated = table(entry.code);
        EXPECT_EQ(keysOf(translated), keysOf(english)) << entry.code;
        for (const auto& [key, text] : translated) {
            const auto original = english.find(key);
            // A key English lacks has already been reported by the set comparison above. Skipping
            // it keeps the iterator from being dereferenced at the end of the map.
            if (original == english.end()) {
                continue;
            }
            EXPECT_FALSE(text.asString().empty()) << entry.code << " " << key;
            // Only the number of places is compared, so a translation may put its arguments in
            // another order.
            EXPECT_EQ(qv::language::Formatter(text.asString()).getArgumentCount(),
                      qv::language::Formatter(original->second.asString()).getArgumentCount())
                << entry.code << " " << key;
        }
    }
}

TEST_F(StringTablesTest, EveryCharacterHasAGlyphInItsLanguagesFont) {
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const auto& entry : LanguageSwitcher::languages()) {
        const std::string path = std::string(FORTARA_TEST_RESOURCES) + "/fonts/" + entry.fontName;
        FT_Face face = nullptr;
        // Index 0 opens the first face of the font file. The check is fatal because the glyph
        // lookups below need a valid face.
        ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0) << path;
        for (const auto& [key, text] : table(entry.code)) {
            for (const char32_t codepoint : codepointsOf(text.asString())) {
                // FreeType answers glyph index 0 when the font has no mapping for a character. The
                // check is not fatal, so one run lists the missing characters of every language.
                EXPECT_NE(FT_Get_Char_Index(face, codepoint), 0u)
                    << entry.code << " " << key << ": U+" << std::hex << static_cast<unsigned>(codepoint)
                    << " missing from " << entry.fontName;
            }
        }
        // Each face is closed before the next font is opened, and the library goes last, once no
        // face depends on it.
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

}  // namespace
}  // namespace fortara_test
