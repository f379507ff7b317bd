/*
 * Tests the activity log against a fixed clock in a temporary prefix. SetFileForToday fixes the
 * day's file under Zezer/Log. Each Append then writes a bracketed millisecond stamp line followed
 * by the text line, or reports false and writes nothing.
 */
#include "agent/ActivityLog.h"
#include "platform/Prefix.h"

#include "agent/ActivityLogFiles.h"
#include "support/FixedClock.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class ActivityLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPrefix::EnsureLayout();
        fs::create_directories(Zezer());
        // Every test starts at 2026-12-07 09:05:03.045, so the day's file is named for 20261207.
        clock.Set(2026, 12, 7, 9, 5, 3, 45);
    }
    fs::path Zezer() const { return prefix.Path() / "drive_c" / "Zezer"; }
    fs::path LogFile(const char* date) const { return Zezer() / "Log" / (std::string("ZezerAuth ") + date + ".log"); }

    CTempPrefix prefix;
    CFixedClock clock;
    CActivityLog log{clock};
};

TEST_F(ActivityLogTest, EntriesAreAStampLineAndATextLineAppended)
{
    log.SetFileForToday();
    EXPECT_EQ(log.File(), LogFile("20261207"));
    EXPECT_TRUE(log.Append("-----\xC5\xB0\xB0\xBB\xBD\xC5-----"));  // "-----키갱신-----" in CP949
    // 1001 ms later the stamp reads 09:05:04.046.
    clock.Advance(std::chrono::milliseconds(1001));
    EXPECT_TRUE(log.Append("A1F9S"));
    const std::string twoEntries = "[2026.12.07 09:05:03.045]\n-----\xC5\xB0\xB0\xBB\xBD\xC5-----\n"
                                   "[2026.12.07 09:05:04.046]\nA1F9S\n";
    EXPECT_EQ(logfiles::Bytes("20261207"), twoEntries);

    // A later operation appends to what is there.
    log.SetFileForToday();
    // An empty text still writes its stamp and an empty line.
    EXPECT_TRUE(log.Append(""));
    EXPECT_EQ(logfiles::Bytes("20261207"), twoEntries + "[2026.12.07 09:05:04.046]\n\n");
}

TEST_F(ActivityLogTest, AnOperationAcrossMidnightStaysInTheFileOfTheDayItBegan)
{
    clock.Set(2026, 12, 31, 23, 59, 59, 990);
    log.SetFileForToday();
    log.Append("before");
    // 23:59:59.990 plus 20 ms is 00:00:00.010 of the next year, yet the entry still goes to the
    // file fixed at the start.
    clock.Advance(std::chrono::milliseconds(20));
    log.Append("after");
    EXPECT_EQ(logfiles::Bytes("20261231"),
              "[2026.12.31 23:59:59.990]\nbefore\n[2027.01.01 00:00:00.010]\nafter\n");
    EXPECT_FALSE(fs::exists(LogFile("20270101")));

    log.SetFileForToday();
    log.Append("next");
    EXPECT_EQ(logfiles::Bytes("20270101"), "[2027.01.01 00:00:00.010]\nnext\n");
}

TEST_F(ActivityLogTest, OnlyTheLogFolderItselfIsCreated)
{
    log.SetFileForToday();
    EXPECT_TRUE(fs::is_directory(Zezer() / "Log"));

    // With the whole folder gone, SetFileForToday recreates nothing above Log, so the append fails
    // and no folder comes back.
    fs::remove_all(Zezer());
    log.SetFileForToday();
    EXPECT_FALSE(log.Append("dropped"));
    EXPECT_FALSE(fs::exists(Zezer()));
}

TEST_F(ActivityLogTest, AnEntryThatCannotBeWrittenIsDroppedAndTheNextOneIsNot)
{
    EXPECT_FALSE(log.Append("no file fixed yet"));

    log.SetFileForToday();
    fs::create_directories(LogFile("20261207"));  // the file's name taken by a folder
    EXPECT_FALSE(log.Append("dropped"));

    fs::remove(LogFile("20261207"));
    // The failed entries leave no trace, and the clock has not moved, so the kept entry carries
    // the starting stamp.
    EXPECT_TRUE(log.Append("kept"));
    EXPECT_EQ(logfiles::Bytes("20261207"), "[2026.12.07 09:05:03.045]\nkept\n");
}

}  // namespace
