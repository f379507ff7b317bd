#include "agent/RequestSettings.h"
#include "config/ConfigStore.h"
#include "platform/Cp949.h"
#include "platform/Prefix.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sqlite3.h>
#include <string>

namespace {

// A second connection to the settings store that runs `sql` and keeps whatever lock and
// open transaction it leaves until the object goes.
class CLockHolder {
public:
    explicit CLockHolder(const char* sql)
    {
        sqlite3_open_v2(CPrefix::RegistryDb().c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        char* error = nullptr;
        m_ok = sqlite3_exec(m_db, sql, nullptr, nullptr, &error) == SQLITE_OK;
        if (!m_ok)
            m_error = error != nullptr ? error : "?";
        sqlite3_free(error);
    }
    ~CLockHolder() { sqlite3_close_v2(m_db); } // an open transaction is rolled back
    CLockHolder(const CLockHolder&) = delete;
    CLockHolder& operator=(const CLockHolder&) = delete;

    bool Ok() const { return m_ok; }
    const std::string& Error() const { return m_error; }

private:
    sqlite3* m_db = nullptr;
    bool m_ok = false;
    std::string m_error;
};

class RequestSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::pair<const char*, const char*> settings[] = {
            {"IP", "127.0.0.1"}, {"SNETPORT", "9100"}, {"SICPADYN", "사용"}, {"TERMID", "3148995292"},
            {"STOUCHSIGN", "사용"}, {"NOCVM", "5"}, {"SPORT1", "COM3"}, {"SPORT2", "COM12"},
        };
        for (const auto& [name, value] : settings)
            ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", name, CCp949::FromUtf8(value)));
    }

    static void ExpectSeededValues(const CRequestSettings& s)
    {
        EXPECT_STREQ(s.ip, "127.0.0.1");
        EXPECT_STREQ(s.termId, "3148995292");
        EXPECT_EQ(s.hostPort, 9100);
        EXPECT_EQ(s.readerPort, 3);
        EXPECT_EQ(s.padPort, 12);
        EXPECT_EQ(s.padFlag[0], '1');
        EXPECT_EQ(s.touchFlag, 1);
        EXPECT_EQ(s.noSignatureAmount, 50000);
    }

    static void ExpectEmpty(const CRequestSettings& s)
    {
        for (const char* text : {s.ip, s.snetport, s.sicpadyn, s.termId, s.stouchsign, s.nocvm, s.sport1, s.sport2})
            EXPECT_STREQ(text, "");
        EXPECT_EQ(s.hostPort, 0);
        EXPECT_EQ(s.readerPort, 0);
        EXPECT_EQ(s.padFlag[0], ' ');
        EXPECT_EQ(s.noSignatureAmount, 0);
    }

    CTempPrefix prefix;
};

} // namespace

TEST_F(RequestSettingsTest, ReadsAllValuesWhileAnotherConnectionHoldsALock)
{
    // The store keeps a write-ahead log, so a writer leaves readers alone; a connection
    // that takes the file for itself (exclusive locking, or a rollback journal with an
    // exclusive lock) shuts them out, and then the whole read fails after one bounded
    // wait, reported once, instead of each value waiting and failing in turn.
    const char* const change = "UPDATE reg_value SET data = X'312E322E332E3400' WHERE name = 'IP';";
    const struct {
        const char* name;
        std::string sql;
        bool readable;
    } cases[] = {
        {"write transaction", std::string("BEGIN IMMEDIATE;") + change, true},
        {"exclusive transaction", std::string("BEGIN EXCLUSIVE;") + change, true},
        {"rollback journal, reserved lock", std::string("PRAGMA journal_mode=DELETE; BEGIN IMMEDIATE;") + change, true},
        {"rollback journal, exclusive lock", std::string("PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE;") + change, false},
        {"exclusive locking mode", std::string("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;") + change, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            CLockHolder holder(c.sql.c_str());
            ASSERT_TRUE(holder.Ok()) << holder.Error();

            CRequestSettings settings;
            ::testing::internal::CaptureStderr();
            const bool read = settings.Read();
            const std::string reports = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(read, c.readable);
            if (c.readable) {
                ExpectSeededValues(settings); // the committed values, not the open change
                EXPECT_EQ(reports, "");
            } else {
                ExpectEmpty(settings);
                EXPECT_EQ(std::count(reports.begin(), reports.end(), '\n'), 1) << reports;
            }
        }
        CRequestSettings after;
        EXPECT_TRUE(after.Read()) << "the lock has gone";
        ExpectSeededValues(after);
    }
}
