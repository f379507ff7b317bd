/*
 * Tests the profile store against its SQLite database: reads on a fresh prefix, separate string
 * and number types, raw reads, engine writes, a damaged file, a writer killed mid-transaction, and
 * serial port listing. StoredRow opens the database read-only to inspect the rows the store wrote,
 * bypassing the store. KillWriterMidTransaction forks a child that leaves a large write open, so
 * the store's next reads and writes must cope with its leftovers.
 */
#include "config/ConfigStore.h"
#include "platform/Cp949.h"
#include "platform/Prefix.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The stored row of a value, read straight from the database file.
bool StoredRow(const std::string& path, const std::string& name, int* type, std::string* data)
{
    sqlite3* db = nullptr;
    // sqlite3_open_v2 can hand back a handle even when it fails, so the handle is closed before
    // returning.
    if (sqlite3_open_v2(CPrefix::RegistryDb().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* st = nullptr;
    // ?1 and ?2 take path and name. SQLITE_TRANSIENT makes SQLite copy both strings.
    sqlite3_prepare_v2(db, "SELECT type, data FROM reg_value WHERE path = ?1 AND name = ?2", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, path.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    bool found = sqlite3_step(st) == SQLITE_ROW;
    if (found) {
        *type = sqlite3_column_int(st, 0);
        // Reading by byte count keeps embedded zeros, such as a string's terminator or the padding
        // of a 20-byte field.
        data->assign(static_cast<const char*>(sqlite3_column_blob(st, 1)), sqlite3_column_bytes(st, 1));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return found;
}

// The path column value that the CONFIG section is stored under.
const std::string kConfigPath = "HKCU\\Software\\RIVARUVERO\\RivarUVEro\\CONFIG";

// Another process that starts a large write transaction in `journalMode`, changes the
// CONFIG values and spills thousands of new rows past its small page cache, so that the
// database file itself holds uncommitted pages; it is killed with SIGKILL there.
// Returns false when the writer never got that far.
bool KillWriterMidTransaction(const char* journalMode)
{
    // The pipe lets the child tell the parent that its uncommitted pages have reached disk.
    int ready[2];
    if (::pipe(ready) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        sqlite3* db = nullptr;
        sqlite3_open_v2(CPrefix::RegistryDb().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // cache_size=8 forces the page cache to spill. BEGIN IMMEDIATE takes the write lock at
        // once. The 3000 inserted rows of 1000 random bytes are far beyond the cache, so pages are
        // written before any commit.
        const std::string sql = std::string("PRAGMA journal_mode=") + journalMode + ";"
            "PRAGMA cache_size=8;"
            "BEGIN IMMEDIATE;"
            "UPDATE reg_value SET data = X'393900' WHERE path LIKE '%CONFIG';"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
            " INSERT INTO reg_value SELECT 'HKCU\\Software\\BULK', 'V' || i, 1, randomblob(1000) FROM n;";
        // "R" is sent only when the whole batch ran. Otherwise the parent times out and returns
        // false.
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
            (void)!::write(ready[1], "R", 1);
        // The child never commits or rolls back, so SIGKILL finds the transaction open.
        for (;;)
            ::pause(); // killed here, the transaction still open
    }
    ::close(ready[1]);
    pollfd wait{ready[0], POLLIN, 0};
    char mark = 0;
    // A failed fork (-1) gives false. Otherwise the parent waits up to 20 seconds for the one-byte
    // mark.
    const bool reached = pid > 0 && ::poll(&wait, 1, 20000) == 1 && ::read(ready[0], &mark, 1) == 1;
    ::close(ready[0]);
    // SIGKILL allows no cleanup. waitpid reaps the child, so its locks and files are gone before
    // the test reads.
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    return reached;
}

} // namespace

TEST(ConfigStore, FreshProfileReadsEmptyAndZeroWithoutCreatingTheFile)
{
    CTempPrefix prefix;
    EXPECT_EQ(CConfigStore::ReadProfileString("CONFIG", "IP"), "");
    EXPECT_EQ(CConfigStore::ReadProfileInt("CONFIG", "NETPORT"), 0);
    char buffer[1025];
    std::memset(buffer, 'x', sizeof(buffer));
    buffer[1024] = '\0';
    CConfigStore::ReadConfigRaw("SLNETPORT", buffer);
    // The buffer is 1025 'x' bytes with a terminator at 1024.
    EXPECT_EQ(buffer[0], 'x') << "a missing value leaves the caller's buffer as it was";
    // Reading on a fresh prefix does not create the database.
    EXPECT_FALSE(std::filesystem::exists(CPrefix::RegistryDb()));
}

TEST(ConfigStore, StringsAndNumbersAreDistinctTypes)
{
    CTempPrefix prefix;
    const std::string used = CCp949::FromUtf8("사용");
    ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", "SICPADYN", used));
    ASSERT_TRUE(CConfigStore::WriteProfileInt("CONFIG", "NETPORT", 9100));
    ASSERT_TRUE(CConfigStore::WriteProfileInt("CONFIG", "NEGATIVE", -2));
    EXPECT_EQ(CConfigStore::ReadProfileString("CONFIG", "SICPADYN"), used);
    EXPECT_EQ(CConfigStore::ReadProfileInt("CONFIG", "NETPORT"), 9100);
    EXPECT_EQ(CConfigStore::ReadProfileInt("CONFIG", "NEGATIVE"), -2);
    // A number read finds only numbers, a string read only strings.
    EXPECT_EQ(CConfigStore::ReadProfileInt("CONFIG", "SICPADYN"), 0);
    EXPECT_EQ(CConfigStore::ReadProfileString("CONFIG", "NETPORT"), "");

    int type = 0;
    std::string data;
    ASSERT_TRUE(StoredRow(kConfigPath, "SICPADYN", &type, &data));
    EXPECT_EQ(type, 1);
    EXPECT_EQ(data, used + '\0') << "a profile write stores the terminating zero";
    ASSERT_TRUE(StoredRow(kConfigPath, "NETPORT", &type, &data));
    EXPECT_EQ(type, 4);
    EXPECT_EQ(data, std::string("\x8c\x23\x00\x00", 4)) << "numbers are 4 bytes little-endian";
}

TEST(ConfigStore, RawReadCopiesTheWholeQueryBuffer)
{
    CTempPrefix prefix;
    ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", "IP", "10.1.2.3"));
    char buffer[1025];
    std::memset(buffer, 'x', sizeof(buffer));
    CConfigStore::ReadConfigRaw("IP", buffer);
    EXPECT_STREQ(buffer, "10.1.2.3");
    for (int i = 8; i < 1024; ++i)
        ASSERT_EQ(buffer[i], '\0') << "byte " << i << " comes from the zeroed 1024-byte query buffer";
    EXPECT_EQ(buffer[1024], 'x') << "the 1025th byte is the caller's";

    // The engine's reader copies only up to the zero, bounded by its buffer.
    char small[5];
    std::memset(small, 'y', sizeof(small));
    // With five bytes, four characters fit plus the zero, giving "10.1".
    CConfigStore::ReadConfigRawToZero("IP", small, sizeof(small));
    EXPECT_STREQ(small, "10.1");
}

TEST(ConfigStore, EngineWritesCreateTheirKeys)
{
    CTempPrefix prefix;
    char termId[20] = "1234567890";
    for (int target : {CConfigStore::kTargetConfig, CConfigStore::kTargetDown})
        EXPECT_EQ(CConfigStore::WriteFixed20("TERMID", termId, target), 0);
    // Only the two known targets are accepted. Target 3 is refused with -1.
    EXPECT_EQ(CConfigStore::WriteFixed20("TERMID", termId, 3), -1);

    int type = 0;
    std::string data;
    ASSERT_TRUE(StoredRow("HKCU\\Software\\RIVARUVERO\\RivarUVEro\\DOWN", "TERMID", &type, &data));
    EXPECT_EQ(type, 1);
    // Ten characters, zero-padded to twenty.
    EXPECT_EQ(data, std::string("1234567890\0\0\0\0\0\0\0\0\0\0", 20)) << "exactly 20 bytes";
    EXPECT_EQ(CConfigStore::ReadProfileString("CONFIG", "TERMID"), "1234567890");
    EXPECT_EQ(CConfigStore::ReadProfileString("DOWN", "TERMID"), "1234567890");

    // Sixteen bytes with no terminator, stored as exactly sixteen.
    const char tmlc[16] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P'};
    EXPECT_EQ(CConfigStore::WriteTmlcNo(tmlc), 0);
    ASSERT_TRUE(StoredRow("HKCU\\Software\\ZEZER", "TmlcNo", &type, &data));
    EXPECT_EQ(data, std::string(tmlc, 16));
}

TEST(ConfigStore, DamagedDatabaseIsReportedAndNeverOverwritten)
{
    CTempPrefix prefix;
    CPrefix::EnsureLayout();
    const std::string garbage(4096, 'G');
    // 4096 'G' bytes cannot be read as a SQLite database.
    std::ofstream(CPrefix::RegistryDb(), std::ios::binary) << garbage;

    EXPECT_EQ(CConfigStore::ReadProfileString("CONFIG", "IP"), "");
    EXPECT_EQ(CConfigStore::ReadProfileInt("CONFIG", "NETPORT"), 0);
    // Writes on the damaged file are refused, whether from the profile side or the engine side.
    EXPECT_FALSE(CConfigStore::WriteProfileString("CONFIG", "IP", "1.2.3.4"));
    char termId[20] = {};
    EXPECT_EQ(CConfigStore::WriteFixed20("TERMID", termId, 1), -1);

    std::ifstream in(CPrefix::RegistryDb(), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file is unchanged byte for byte.
    EXPECT_EQ(content, garbage);
}

TEST(ConfigStore, WriterKilledMidTransactionLeavesTheOldValuesReadable)
{
    // Rollback journal: the database file holds uncommitted pages and a hot journal the
    // next opener must roll back. Write-ahead log: uncommitted frames the next opener
    // must skip.
    for (const char* mode : {"DELETE", "WAL"}) {
        SCOPED_TRACE(mode);
        CTempPrefix prefix;
        ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", "SLNETPORT", "03"));
        ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", "IP", "10.1.2.3"));
        ASSERT_TRUE(KillWriterMidTransaction(mode));
        // Which side file remains depends on the journal mode.
        const char* leftOver = std::string(mode) == "WAL" ? "registry.db-wal" : "registry.db-journal";
        ASSERT_TRUE(std::filesystem::exists(prefix.Path() / leftOver)) << "the kill left no unfinished write";

        char slnetport[1025] = {};
        CConfigStore::ReadConfigRaw("SLNETPORT", slnetport);
        EXPECT_STREQ(slnetport, "03");
        EXPECT_EQ(CConfigStore::ReadProfileString("CONFIG", "IP"), "10.1.2.3");
        std::string bulk;
        // The killed writer's bulk rows must not be visible.
        EXPECT_FALSE(CConfigStore::ReadValue("Software\\BULK", "V1", 1, &bulk)) << "uncommitted rows stay unseen";

        // After the leftovers are handled, a new write succeeds and the other values survive.
        ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", "SLNETPORT", "04"));
        EXPECT_EQ(CConfigStore::ReadProfileString("CONFIG", "SLNETPORT"), "04");
        EXPECT_EQ(CConfigStore::ReadProfileString("CONFIG", "IP"), "10.1.2.3");
    }
}

TEST(ConfigStore, SerialPortsListedFromDosDevicesSortedAsText)
{
    CTempPrefix prefix;
    CPrefix::EnsureLayout();
    // Only names of the form com followed by digits are listed, upper-cased. They are sorted as
    // text, so COM10 comes before COM2, and lpt1 and comx are left out.
    for (const char* name : {"com2", "com10", "com1", "lpt1", "comx"})
        std::filesystem::create_symlink("/dev/null", CPrefix::DosDevices() / name);
    EXPECT_EQ(CConfigStore::ListSerialPorts(), (std::vector<std::string>{"COM1", "COM10", "COM2"}));
}
