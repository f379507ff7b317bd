// The parts behind a kept lost reply: its window setting, the keyed digest of the request,
// the file it survives a restart in, and the keeper's clock handling.
#include "agent/LostReplyKeeper.h"
#include "agent/LostReplyStore.h"
#include "agent/RequestDigest.h"
#include "agent/RetryWindowSetting.h"
#include "config/ConfigStore.h"

#include "support/FixedClock.h"
#include "support/ProgramRun.h"
#include "support/TempPrefix.h"

#include <openssl/sha.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Anything not a plain unsigned number gives the default of 10, including a sign, a decimal, a
// suffix or letters. Surrounding spaces are trimmed and 0 is kept. Values above 1440 are capped to
// 1440, so "100000" gives 1440. A number too long for an integer falls back to 10 rather than
// being capped.
TEST(RetryWindowSetting, MinutesWithTheDefaultForAnythingElse)
{
    struct SCase {
        const char* text;
        int minutes;
    };
    const SCase cases[] = {
        {"", 10},   {"10", 10},  {"0", 0},      {"3", 3},        {" 15 ", 15},    {"abc", 10},
        {"-3", 10}, {"+3", 10},  {"1.5", 10},   {"5m", 10},      {"1440", 1440},  {"100000", 1440},
        {"99999999999999999999999", 10},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CRetryWindowSetting::Parse(c.text).count(), c.minutes) << "\"" << c.text << "\"";

    // A fresh prefix has no SRETRYWINDOW entry, so Read gives the default until "4" is written.
    CTempPrefix prefix;
    EXPECT_EQ(CRetryWindowSetting::Read(), 10min) << "never written";
    ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", "SRETRYWINDOW", "4"));
    EXPECT_EQ(CRetryWindowSetting::Read(), 4min);
}

// Returns only the permission bits, or 0 when stat fails, so a missing file never matches 0600.
mode_t ModeOf(const fs::path& file)
{
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST(RequestDigest, KeyedPerInstallationAndKeptForTheOwner)
{
    CTempDir dir;
    const std::string request = "H3SHOP-0002           K00000000015000";
    // The first Of creates the key file of kKeySize bytes, readable by the owner alone.
    CRequestDigest first(dir.Path() / "lostreply.key");
    CRequestDigest::Digest a{};
    ASSERT_TRUE(first.Of(request, a));
    EXPECT_EQ(fs::file_size(dir.Path() / "lostreply.key"), CRequestDigest::kKeySize);
    EXPECT_EQ(ModeOf(dir.Path() / "lostreply.key"), 0600u);

    // The same key after a restart: the retry still matches.
    CRequestDigest again(dir.Path() / "lostreply.key");
    CRequestDigest::Digest b{};
    ASSERT_TRUE(again.Of(request, b));
    EXPECT_TRUE(CRequestDigest::Equal(a, b));
    // One trailing space changes the digest, so only byte-identical retries match.
    ASSERT_TRUE(again.Of(request + " ", b));
    EXPECT_FALSE(CRequestDigest::Equal(a, b));

    // Not a plain hash anyone could recompute, and another installation's key differs.
    unsigned char plain[SHA256_DIGEST_LENGTH];
    // A plain SHA-256 of the request differs from the digest, which shows the digest depends on
    // the stored key.
    SHA256(reinterpret_cast<const unsigned char*>(request.data()), request.size(), plain);
    EXPECT_NE(std::memcmp(plain, a.data(), sizeof(plain)), 0);
    CTempDir other;
    CRequestDigest elsewhere(other.Path() / "lostreply.key");
    ASSERT_TRUE(elsewhere.Of(request, b));
    EXPECT_FALSE(CRequestDigest::Equal(a, b));

    // Of does not create the missing folder, so without a key file it gives no digest.
    CRequestDigest nowhere(dir.Path() / "missing-folder" / "lostreply.key");
    EXPECT_FALSE(nowhere.Of(request, b)) << "no key, no digest";
}

class LostReplyStoreTest : public ::testing::Test {
protected:
    fs::path File() const { return dir.Path() / "lostreply.db"; }
    std::string FileBytes() const { return CProgramRun::ReadFile(File()); }

    // The reply is copied without a terminator and its length is set explicitly, so the reply must
    // fit in lost.reply.
    static void Fill(SLostReply& lost, const std::string& reply, std::int64_t keptAtMs)
    {
        std::memcpy(lost.code, "F1", 2);
        lost.digest.fill(0xA5);
        std::memcpy(lost.reply, reply.data(), reply.size());
        lost.replyLength = reply.size();
        lost.keptAtMs = keptAtMs;
    }

    CTempDir dir;
    // Declared after dir, so dir exists when File() builds the store's path.
    CLostReplyStore store{File()};
};

TEST_F(LostReplyStoreTest, SavedReplyComesBackWholeAndErasedLeavesNoTrace)
{
    SLostReply none;
    EXPECT_FALSE(store.Load(none));
    EXPECT_FALSE(fs::exists(File())) << "reading never makes the file";

    // The 19-byte marker plus 413 blanks gives a 432-byte reply.
    const std::string reply = "MARKER-REPLY-941123" + std::string(413, 'r');
    SLostReply lost;
    Fill(lost, reply, 1'700'000'000'123);
    ASSERT_TRUE(store.Save(lost));
    EXPECT_EQ(ModeOf(File()), 0600u);
    EXPECT_FALSE(fs::exists(File().string() + "-journal"));

    SLostReply loaded;
    ASSERT_TRUE(store.Load(loaded));
    EXPECT_EQ(loaded.Code(), "F1");
    EXPECT_TRUE(CRequestDigest::Equal(loaded.digest, lost.digest));
    EXPECT_EQ(loaded.Reply(), reply);
    EXPECT_EQ(loaded.keptAtMs, 1'700'000'000'123);

    // A second save replaces the first: one kept reply at a time.
    Fill(lost, "SECOND", 5);
    ASSERT_TRUE(store.Save(lost));
    ASSERT_TRUE(store.Load(loaded));
    EXPECT_EQ(loaded.Reply(), "SECOND");
    // The replaced reply's bytes must not remain anywhere in the database file, not only in the
    // live row.
    EXPECT_EQ(FileBytes().find("MARKER-REPLY"), std::string::npos) << "the replaced row is overwritten";

    ASSERT_TRUE(store.Erase());
    EXPECT_FALSE(store.Load(loaded));
    EXPECT_EQ(FileBytes().find("SECOND"), std::string::npos);
}

TEST_F(LostReplyStoreTest, ARowThatIsNotWholeIsNotTakenUpAndTheKeeperClearsIt)
{
    SLostReply lost;
    Fill(lost, "REPLY", 0);
    ASSERT_TRUE(store.Save(lost));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    // Shrinks the digest to one byte, so the row no longer has its full size. Load must refuse it,
    // and the keeper's Load then erases it from the file.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE lost_reply SET digest = x'00'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    SLostReply loaded;
    EXPECT_FALSE(store.Load(loaded));
    CFixedClock clock;
    CLostReplyKeeper keeper(clock, dir.Path());
    keeper.Load();
    EXPECT_FALSE(keeper.Holds());
    EXPECT_EQ(FileBytes().find("REPLY"), std::string::npos);
}

// A reply kept at 09:00 under the default window of 10 minutes.
class LostReplyKeeperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.Set(2026, 12, 7, 9, 0, 0, 0);
        keeper.KeepUndelivered(kRequest, Reply());
        ASSERT_TRUE(keeper.Holds());
    }
    // A 432-byte reply with answer code "0000" at offset 61.
    static std::string Reply() { return std::string(61, ' ') + "0000" + std::string(367, ' '); }
    static constexpr const char* kRequest = "F1SHOP-0001           I00000000015000";

    CTempPrefix prefix;
    CFixedClock clock;
    CLostReplyKeeper keeper{clock, prefix.Path()};
};

TEST_F(LostReplyKeeperTest, TheWindowCountsFromKeepingAndAClockSetBackEndsIt)
{
    // Right after keeping, the whole default window of 10 minutes is left.
    EXPECT_EQ(keeper.TimeLeft(), std::chrono::milliseconds(10min));
    // A 30-second step back is tolerated. A further 31 seconds, 61 in all, puts the clock too far
    // behind the keeping time, and the reply is dropped.
    clock.Advance(-30s);
    keeper.DropIfExpired();
    EXPECT_TRUE(keeper.Holds()) << "a small step back is the clock being set right";
    clock.Advance(-31s);
    keeper.DropIfExpired();
    EXPECT_FALSE(keeper.Holds()) << "how long it has been kept is unknown";
    EXPECT_EQ(keeper.TimeLeft(), std::nullopt);
}

TEST_F(LostReplyKeeperTest, GivenIntoTheReplyAreaOnlyForTheSameBytes)
{
    char area[4096] = {};
    // A request with other bytes neither receives the reply nor drops it.
    EXPECT_FALSE(keeper.GiveBack("C2", area, sizeof(area)));
    EXPECT_TRUE(keeper.Holds()) << "a card request leaves it";
    // Only the exact kept request gets the reply, and the area then reads as the kept reply. The
    // reply is given once and then released.
    EXPECT_TRUE(keeper.GiveBack(kRequest, area, sizeof(area)));
    EXPECT_EQ(std::string(area), Reply());
    EXPECT_FALSE(keeper.Holds());
    EXPECT_FALSE(keeper.GiveBack(kRequest, area, sizeof(area))) << "given once";
}

} // namespace
