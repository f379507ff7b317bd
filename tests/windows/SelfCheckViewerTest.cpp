// The self-protection history window, offscreen: its columns and rows from a history
// file, the file name matched without regard to case, the missing-day message and the
// close codes.
#include "engine/windows/SelfCheckViewer.h"
#include "engine/windows/WindowApplication.h"
#include "platform/Prefix.h"

#include "support/RecordingPresenter.h"
#include "support/TempPrefix.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Two checks as the check writes them (CP949): a pass before a trade, and a failure on
// request whose message holds a "/".
const std::string kHistory = "2026.12.07/14:03:59/\xC0\xDA\xB5\xBF/0/SELF CHECK OK       \r\n"
                             "2026.12.07/14:04:10/\xBC\xF6\xB5\xBF/0/\xB0\xCB\xC1\xF5/\xBD\xC7\xC6\xD0 A         \r\n";

QStringList Row(QTreeWidgetItem* item)
{
    QStringList texts;
    for (int c = 0; c < item->columnCount(); ++c)
        texts << item->text(c);
    return texts;
}

class SelfCheckViewerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(CWindowApplication::Ensure()); }

    void WriteHistory(const std::string& fileName)
    {
        const fs::path dir = CPrefix::DriveC() / "Zezer" / "Scr";
        fs::create_directories(dir);
        std::ofstream(dir / fileName, std::ios::binary) << kHistory;
    }

    // Shows the day and runs `act` on the window from inside its modal loop once it is
    // up; the viewer's close code.
    int ShowAndAct(const char* day, const std::function<void(QDialog&)>& act)
    {
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(widget); dialog != nullptr && dialog->isVisible()) {
                    poll.stop();
                    ++m_windowsShown;
                    act(*dialog);
                    return;
                }
        });
        poll.start();
        return m_viewer.Show(day);
    }

    CTempPrefix m_prefix;
    CRecordingPresenter m_presenter;
    CSelfCheckViewer m_viewer{m_presenter};
    int m_windowsShown = 0;
};

TEST_F(SelfCheckViewerTest, SixColumnsFilledFromTheDaysFile)
{
    WriteHistory("Zezer 20261207.bin");
    QStringList titles;
    std::vector<int> widths;
    std::vector<QStringList> rows;
    QString caption;
    const int closed = ShowAndAct("20261207", [&](QDialog& dialog) {
        caption = dialog.windowTitle();
        auto* list = dialog.findChild<QTreeWidget*>();
        ASSERT_NE(list, nullptr);
        for (int c = 0; c < list->columnCount(); ++c) {
            titles << list->headerItem()->text(c);
            widths.push_back(list->columnWidth(c));
        }
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            rows.push_back(Row(list->topLevelItem(r)));
        dialog.close(); // the close box
    });

    EXPECT_EQ(closed, CSelfCheckViewer::kCancel);
    EXPECT_EQ(caption, "ZEZER");
    EXPECT_EQ(titles, QStringList({"순번", "날짜", "시간", "검증방식", "검증결과", "메세지"}));
    EXPECT_EQ(widths, (std::vector<int>{50, 90, 80, 80, 80, 80}));
    // A "/" in the message spreads it over the columns; what does not fit is not shown.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], QStringList({"0", "2026.12.07", "14:03:59", "자동", "0", "SELF CHECK OK       "}));
    EXPECT_EQ(rows[1], QStringList({"1", "2026.12.07", "14:04:10", "수동", "0", "검증"}));
    EXPECT_TRUE(m_presenter.shown.empty());
}

// The viewer asks for "Zezer <day>.Bin": whatever case the file's name has, it is the day's file.
TEST_F(SelfCheckViewerTest, TheDaysFileIsFoundWhateverTheCaseOfItsName)
{
    for (const char* name : {"Zezer 20261207.bin", "Zezer 20261207.Bin", "ZEZER 20261207.BIN"}) {
        CTempPrefix prefix;
        WriteHistory(name);
        int rows = -1;
        ShowAndAct("20261207", [&](QDialog& dialog) {
            rows = dialog.findChild<QTreeWidget*>()->topLevelItemCount();
            dialog.close();
        });
        EXPECT_EQ(rows, 2) << name;
    }
    EXPECT_TRUE(m_presenter.shown.empty());
}

TEST_F(SelfCheckViewerTest, CloseCodes)
{
    WriteHistory("Zezer 20261207.bin");
    const struct {
        const char* how;
        Qt::Key key;
        int code;
    } cases[] = {
        {"Enter", Qt::Key_Return, CSelfCheckViewer::kOk},
        {"Esc", Qt::Key_Escape, CSelfCheckViewer::kCancel},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShowAndAct("20261207", [&](QDialog& dialog) { QTest::keyClick(dialog.focusWidget(), c.key); }), c.code)
            << c.how;
}

// A day without a file, and a "day" that would lead out of the history folder, show
// the message instead of a window.
TEST_F(SelfCheckViewerTest, ADayWithoutAFileShowsTheMessageAndNoWindow)
{
    WriteHistory("Zezer 20261207.bin");
    const fs::path dir = CPrefix::DriveC() / "Zezer" / "Scr";
    fs::create_directories(dir / "Zezer ");
    std::ofstream(dir / "x.Bin") << kHistory; // "Zezer /../x.Bin" without the guard
    for (const char* day : {"20261208", "/../x", ""}) {
        m_presenter.shown.clear();
        EXPECT_EQ(ShowAndAct(day, [](QDialog& dialog) { dialog.close(); }), CSelfCheckViewer::kCancel) << day;
        EXPECT_EQ(m_presenter.shown, std::vector<std::string>{"검증 파일이 없습니다."}) << day;
    }
    EXPECT_EQ(m_windowsShown, 0);
}

} // namespace
