// The engine's two-line notice closes by itself.
#include "engine/windows/QtCardWindows.h"

#include "windows/WindowTest.h"

namespace {

using namespace windowtest;

// Shows the notice through CQtCardWindows with a driver that only watches, then checks the
// caption, both lines, the single close button and that the window is topmost and unclipped. The
// three zero bytes after the first line do not reach the shown text.
TEST_F(WindowTest, NoticeShowsTwoLinesAndClosesByItself)
{
    CQtCardWindows windows;
    CWindowDriver driver;  // only looks
    windows.ShowNotice(Cp949("IC카드를 먼저 사용하세요") + std::string(3, '\0'), Cp949("카드를 삽입해주세요"));
    const CWindowDriver::SSeen& seen = driver.Seen();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, "ZEZER");
    EXPECT_EQ(seen.lines, (QStringList{Shown("IC카드를 먼저 사용하세요"), Shown("카드를 삽입해주세요")}));
    EXPECT_EQ(seen.buttons, QStringList{Shown("닫 기")});
    EXPECT_TRUE(seen.topmost);
    EXPECT_TRUE(seen.unclipped);
}

TEST_F(WindowTest, NoticeClosesEarlierWithItsButton)
{
    CQtCardWindows windows;
    CWindowDriver driver;
    bool closedByButton = false;
    driver.At(100, [&](QDialog& w) {
        CWindowDriver::Click(w, "닫 기");
        // Visibility is read inside the action, right after the click.
        closedByButton = !w.isVisible();
    });
    windows.ShowNotice(Cp949("첫째 줄"), Cp949("둘째 줄"));
    EXPECT_TRUE(closedByButton);
}

}  // namespace
