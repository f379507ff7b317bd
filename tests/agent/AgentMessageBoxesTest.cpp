/*
 * Checks which icon and cancel choice CAgentMessageBoxes::FormOf picks for each message text and
 * caption, both converted to CP949 first.
 */
#include "agent/AgentMessageBoxes.h"
#include "agent/AgentTexts.h"
#include "platform/Cp949.h"

#include <gtest/gtest.h>

namespace {

struct SFormCase {
    const char* text;
    const char* caption;
    QMessageBox::Icon icon;
    bool offersCancel;
};

TEST(AgentMessageBoxesTest, ErrorsCarryTheErrorIconAndOnlyTheUnlockWarningsAsk)
{
    // A caption of Error gives the critical icon. Among the rest, only the three unlock warnings
    // get the warning icon and a cancel choice. Any other text, including one outside the named
    // constants, is informational.
    const SFormCase cases[] = {
        {CAgentTexts::kSettingsOpen, "Error", QMessageBox::Critical, false},
        {CAgentTexts::kInquiryOpen, "Error", QMessageBox::Critical, false},
        {CAgentTexts::kUnlockIpWarning, "RivarUVEro", QMessageBox::Warning, true},
        {CAgentTexts::kUnlockPortWarning, "RivarUVEro", QMessageBox::Warning, true},
        {CAgentTexts::kUnlockTidWarning, "RivarUVEro", QMessageBox::Warning, true},
        {CAgentTexts::kPopupTooShort, "RivarUVEro", QMessageBox::Information, false},
        {"포트 연결 실패", "RivarUVEro", QMessageBox::Information, false},
    };
    for (const SFormCase& c : cases) {
        const CAgentMessageBoxes::SForm form =
            CAgentMessageBoxes::FormOf(CCp949::FromUtf8(c.text), CCp949::FromUtf8(c.caption));
        EXPECT_EQ(form.icon, c.icon) << c.text;
        EXPECT_EQ(form.offersCancel, c.offersCancel) << c.text;
    }
}

}  // namespace
