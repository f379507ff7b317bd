// Where the touch signature window goes, on a desktop of two screens (the offscreen
// platform, configured with a second screen right of the main one).
#include "engine/windows/SignatureSettings.h"
#include "engine/windows/TouchSignDialog.h"
#include "engine/windows/WindowApplication.h"
#include "platform/Cp949.h"

#include "support/ProgramRun.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

// Fixture whose suite setup writes a two-screen layout file for Qt's offscreen platform and sets
// QT_QPA_PLATFORM to it before CWindowApplication::Ensure runs, so the platform setting is in
// place when Ensure runs.
class TouchSignDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Static, so the directory and its screens.json outlive this function and stay on disk for
        // the rest of the run.
        static CTempDir dir("rzscreens");
        const std::filesystem::path config = dir.Path() / "screens.json";
        // The offscreen platform orders its screens by name; the first is the main one.
        std::ofstream(config) << R"({"screens": [
            {"name": "1-main", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96},
            {"name": "2-customer", "x": 1024, "y": 0, "width": 800, "height": 600, "logicalDpi": 96}]})";
        ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.string()).c_str(), 1);
        ASSERT_TRUE(CWindowApplication::Ensure());
    }
};

// Fixed 600 x 400 touch size and a 30 second popup; the dual-monitor text is converted from UTF-8
// to CP949 before it goes into the settings.
SSignatureSettings Settings(const char* dualMonitorUtf8)
{
    SSignatureSettings settings;
    settings.popupSeconds = 30;
    settings.touchWidth = 600;
    settings.touchHeight = 400;
    settings.dualMonitor = CCp949::FromUtf8(dualMonitorUtf8);
    return settings;
}

TEST_F(TouchSignDialogTest, GoesToTheSecondScreenUnlessTheSettingSaysNotUsed)
{
    // Checks the premise first: without both screens, the position checks below would fail for a
    // reason unrelated to the dialog.
    ASSERT_EQ(QGuiApplication::screens().size(), 2) << "the offscreen platform did not take the two screens";
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 768));
    const struct {
        const char* setting;
        bool secondScreen;
    } cases[] = {{"사용", true}, {"", true}, {"사용안함", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        CTouchSignDialog dialog(Settings(c.setting));
        dialog.show();
        if (c.secondScreen) {
            // The main screen is 1024 wide and the second starts at x 1024, so the window lands on
            // the second screen's top-left corner.
            EXPECT_EQ(dialog.pos(), QPoint(1024, 0));
        } else {
            EXPECT_LT(dialog.pos().x(), 1024) << "stays on the main screen";
        }
        EXPECT_EQ(dialog.size(), QSize(600, 400));
        // Each dialog is cancelled before the next case builds another.
        dialog.Cancel();
    }
}

TEST_F(TouchSignDialogTest, SecondScreenPlaceFollowsTheVirtualDesktop)
{
    const QRect main(0, 0, 1920, 1080);
    const struct {
        const char* name;
        bool uses;
        int screens;
        QRect desktop;
        std::optional<QPoint> place;
    } cases[] = {
        {"second screen right of the main one", true, 2, QRect(0, 0, 3200, 1080), QPoint(1920, 0)},
        {"right of it and higher up", true, 2, QRect(0, -200, 3200, 1280), QPoint(1920, -200)},
        {"second screen left of the main one", true, 2, QRect(-1280, -100, 3200, 1180), QPoint(-1280, -100)},
        {"one screen only", true, 1, main, std::nullopt},
        {"not on the second screen", false, 2, QRect(0, 0, 3200, 1080), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In these cases the place is the desktop's left edge when the desktop reaches left of the
        // main screen (-1280, -100); otherwise x is just past the main screen (1920). y follows
        // the desktop's top, e.g. -200 when the second screen sits higher. One screen or the
        // not-used setting gives no place.
        EXPECT_EQ(CTouchSignDialog::SecondScreenPlace(c.uses, c.screens, c.desktop, main), c.place);
    }
}

TEST_F(TouchSignDialogTest, SizeComesFromTheSettingsWithinWhatTheLayoutNeeds)
{
    const struct {
        int width, height;
        QSize size;
    } cases[] = {
        {1024, 600, {1024, 600}},
        {0, 0, {CTouchSignDialog::kDefaultWidth, CTouchSignDialog::kDefaultHeight}}, // missing
        {100, 150, {CTouchSignDialog::kSmallestWidth, CTouchSignDialog::kSmallestHeight}},
    };
    for (const auto& c : cases) {
        SSignatureSettings settings;
        settings.touchWidth = c.width;
        settings.touchHeight = c.height;
        // A 0 x 0 size counts as missing and gets the defaults; 100 x 150 is below what the layout
        // needs and is raised to the smallest size.
        EXPECT_EQ(CTouchSignDialog::WindowSize(settings), c.size);
    }
    // UsesSecondScreen reads the same dual-monitor text that decides the placement above.
    EXPECT_FALSE(Settings("사용안함").UsesSecondScreen());
    EXPECT_TRUE(Settings("사용").UsesSecondScreen());
}

} // namespace
