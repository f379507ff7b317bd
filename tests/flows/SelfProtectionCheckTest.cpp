// The reader's self-protection check against readersim in this process: when it asks the
// reader, what it writes into the day's history file (byte for byte, CP949), and the
// reader-failure notice. The clock is the test's.
#include "engine/api/RoderOZ.h"
#include "engine/flows/ReaderOps.h"
#include "engine/flows/SelfProtectionCheck.h"
#include "platform/Prefix.h"

#include "support/ReadersimInProcess.h"
#include "support/ScriptedWindows.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr int kPort = 7;
constexpr std::uint8_t kSelfCheckCode = 0x50;

// CP949 of the modes the check writes.
const std::string kAuto = "\xC0\xDA\xB5\xBF";   // 자동
const std::string kManual = "\xBC\xF6\xB5\xBF"; // 수동
// The reader-failure notice, the only window the check shows.
const std::string kFailureNotice = "Notice [보안 리더기 오류] [리더기 사용 불가]";

// Readersim answers each self-check with the next of these (the last one repeats).
const char* const kFailThenPass =
    R"({"selfCheck": [{"result": "01", "detail": "INTEGRITY FAILED"}, {"result": "00", "detail": "SELF CHECK OK"}]})";
const char* const kPass = R"({"selfCheck": {"result": "00", "detail": "SELF CHECK OK"}})";

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class SelfProtectionCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(CPrefix::DriveC() / "Zezer"); // the installer's folder
        m_check.SetClock([this] { return m_now; });
    }
    void StartReader(const std::string& scenarioJson)
    {
        m_reader = std::make_unique<CReadersimInProcess>(kPort, scenarioJson);
    }
    void StopReader() { m_reader.reset(); }
    std::size_t SelfChecksAsked() const { return m_reader->DataOf(kSelfCheckCode).size(); }

    static fs::path DayFile(const char* yyyymmdd)
    {
        return CPrefix::DriveC() / "Zezer" / "Scr" / (std::string("Zezer ") + yyyymmdd + ".bin");
    }

    int Run(bool automatic) { return m_check.Run(kPort, automatic, m_windows); }

    CTempPrefix m_prefix;
    std::unique_ptr<CReadersimInProcess> m_reader;
    CReaderOps m_ops;
    CSelfProtectionCheck m_check{m_ops};
    CScriptedWindows m_windows;
    std::time_t m_now = LocalTime(2026, 12, 7, 14, 3, 59);
};

// Checks through a day (and past midnight) as the trades and the operator ask for them:
// when the reader is asked, and the day files written, byte for byte.
TEST_F(SelfProtectionCheckTest, WhenTheReaderIsAskedAndWhatTheDayFilesHold)
{
    struct SStep {
        std::time_t at;
        bool automatic;
        int result;
    };
    const auto at = [](int day, int hour, int minute, int second) { return LocalTime(2026, 12, day, hour, minute, second); };
    const struct {
        const char* name;
        const char* scenario;
        std::vector<SStep> steps;
        std::size_t asked;
        std::vector<std::pair<const char*, std::string>> files; // day, contents
    } cases[] = {
        {"a pass excuses the rest of the day's trades", kPass,
         {{at(7, 14, 3, 59), true, RZ_OK}, {at(7, 15, 3, 59), true, RZ_OK}}, 1,
         {{"20261207", "2026.12.07/14:03:59/" + kAuto + "/0/SELF CHECK OK       \r\n"}}},
        // The failure's status "01" is written as "0", like a pass.
        {"a failed check is run again before the next trade", kFailThenPass,
         {{at(7, 14, 3, 59), true, RZ_SELF_CHECK_FAILED}, {at(7, 14, 4, 59), true, RZ_OK}, {at(7, 14, 5, 59), true, RZ_OK}},
         2,
         {{"20261207", "2026.12.07/14:03:59/" + kAuto + "/0/INTEGRITY FAILED    \r\n"
                       "2026.12.07/14:04:59/" + kAuto + "/0/SELF CHECK OK       \r\n"}}},
        {"manual checks always ask; a manual pass counts for the day", kPass,
         {{at(7, 14, 3, 59), false, RZ_OK}, {at(7, 14, 4, 0), false, RZ_OK}, {at(7, 14, 4, 1), true, RZ_OK}}, 2,
         {{"20261207", "2026.12.07/14:03:59/" + kManual + "/0/SELF CHECK OK       \r\n"
                       "2026.12.07/14:04:00/" + kManual + "/0/SELF CHECK OK       \r\n"}}},
        {"after midnight the reader is asked again, into the new day's file", kPass,
         {{at(7, 23, 59, 59), true, RZ_OK}, {at(8, 0, 0, 1), true, RZ_OK}}, 2,
         {{"20261207", "2026.12.07/23:59:59/" + kAuto + "/0/SELF CHECK OK       \r\n"},
          {"20261208", "2026.12.08/00:00:01/" + kAuto + "/0/SELF CHECK OK       \r\n"}}},
    };
    for (const auto& c : cases) {
        CTempPrefix prefix;
        fs::create_directories(CPrefix::DriveC() / "Zezer");
        CReaderOps ops;
        CSelfProtectionCheck check{ops};
        std::time_t now = 0;
        check.SetClock([&now] { return now; });
        CScriptedWindows windows;
        CReadersimInProcess reader(kPort, c.scenario);
        std::size_t failures = 0;
        for (const SStep& step : c.steps) {
            now = step.at;
            EXPECT_EQ(check.Run(kPort, step.automatic, windows), step.result) << c.name;
            failures += step.result == RZ_SELF_CHECK_FAILED ? 1 : 0;
        }
        EXPECT_EQ(reader.DataOf(kSelfCheckCode).size(), c.asked) << c.name;
        for (const auto& [day, contents] : c.files)
            EXPECT_EQ(ReadFile(DayFile(day)), contents) << c.name << ", " << day;
        // Each failure, and only a failure, shows the reader-failure notice.
        EXPECT_EQ(windows.calls, std::vector<std::string>(failures, kFailureNotice)) << c.name;
    }
}

// The reader's message goes into the line as it came, up to 20 bytes: Korean text and
// "/" included; a line break in it must not split the check over two lines.
TEST_F(SelfProtectionCheckTest, TheReadersMessageKeepsItsLine)
{
    StartReader(R"({"selfCheck": [{"result": "07", "detail": "검증/실패 A"}, {"result": "00", "detailHex": "4F4B0D0A4F4B"}]})");
    EXPECT_EQ(Run(false), RZ_SELF_CHECK_FAILED);
    EXPECT_EQ(Run(false), RZ_OK);
    EXPECT_EQ(ReadFile(DayFile("20261207")),
              "2026.12.07/14:03:59/" + kManual + "/0/\xB0\xCB\xC1\xF5/\xBD\xC7\xC6\xD0 A         \r\n"
              "2026.12.07/14:03:59/" + kManual + "/0/OK  OK              \r\n");
}

// A check that never got the reader's answer writes nothing and leaves the day unchecked.
TEST_F(SelfProtectionCheckTest, AReaderThatCannotBeAskedWritesNothing)
{
    const struct {
        const char* name;
        const char* scenario; // nullptr: no reader on the port
        int result;
    } cases[] = {
        {"no reader", nullptr, RZ_PORT_NOT_OPENED},
        {"reset refused", R"({"faults": [{"command": "A0", "reply": "esc", "times": 0}]})", RZ_READER_FAILED},
        {"answer missing", R"({"faults": [{"command": "50", "reply": "eot", "times": 0}]})", RZ_REPLY_WRONG},
    };
    for (const auto& c : cases) {
        if (c.scenario != nullptr)
            StartReader(c.scenario);
        EXPECT_EQ(Run(true), c.result) << c.name;
        EXPECT_FALSE(fs::exists(DayFile("20261207"))) << c.name;
        StopReader();
    }
    StartReader(kPass);
    EXPECT_EQ(Run(true), RZ_OK);
    EXPECT_EQ(SelfChecksAsked(), 1u);
    EXPECT_TRUE(m_windows.calls.empty());
}

// Without a place for the history the check still decides as the reader says.
TEST_F(SelfProtectionCheckTest, AnUnwritableHistoryLeavesTheOutcomeAlone)
{
    fs::remove_all(CPrefix::DriveC() / "Zezer");
    StartReader(kFailThenPass);
    EXPECT_EQ(Run(true), RZ_SELF_CHECK_FAILED);
    EXPECT_EQ(m_windows.calls, std::vector<std::string>{kFailureNotice});
    EXPECT_EQ(Run(true), RZ_OK);
    EXPECT_EQ(Run(true), RZ_OK);
    EXPECT_EQ(SelfChecksAsked(), 2u);
    EXPECT_FALSE(fs::exists(CPrefix::DriveC() / "Zezer"));
}

} // namespace
