#include "config/StoreConnection.h"

#include "platform/Prefix.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <sqlite3.h>
#include <string>

namespace {

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS reg_key (path TEXT PRIMARY KEY);"
    "CREATE TABLE IF NOT EXISTS reg_value (path TEXT NOT NULL, name TEXT NOT NULL,"
    " type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY (path, name));";

// Pauses between attempts to take a lock: short at first, for the common case of a
// writer that is about to commit, then longer.
constexpr int kBackOffMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};

} // namespace

CStoreConnection::CStoreConnection(Purpose purpose)
    : m_deadline(std::chrono::steady_clock::now() + kLockWait)
{
    const std::string path = CPrefix::RegistryDb().string();
    const bool writing = purpose == Purpose::kWrite;
    if (writing) {
        CPrefix::EnsureLayout();
    } else {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            m_absent = true;
            return;
        }
    }
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (writing ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        Report("open");
        Close();
        return;
    }
    sqlite3_busy_handler(m_db, &CStoreConnection::WaitForLock, this);
    if (!writing)
        return;
    if (sqlite3_exec(m_db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        // A damaged file is reported and left alone.
        Report("schema");
        Close();
        return;
    }
    // Best effort: while another connection has a file in rollback mode open, the switch
    // waits for a later writer; the store works in either mode.
    sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
}

CStoreConnection::~CStoreConnection() { Close(); }

bool CStoreConnection::Exec(const char* sql)
{
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    Report(sql);
    return false;
}

void CStoreConnection::Report(const char* what) const
{
    std::fprintf(stderr, "settings store %s: %s: %s\n", CPrefix::RegistryDb().c_str(), what,
                 m_db != nullptr ? sqlite3_errmsg(m_db) : "cannot open");
}

int CStoreConnection::WaitForLock(void* self, int attempt)
{
    const auto* connection = static_cast<const CStoreConnection*>(self);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        connection->m_deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return 0; // give up: the statement fails with "database is locked"
    const int step = kBackOffMs[std::min<std::size_t>(static_cast<std::size_t>(std::max(attempt, 0)),
                                                      std::size(kBackOffMs) - 1)];
    sqlite3_sleep(static_cast<int>(std::min<long long>(step, left.count())));
    return 1;
}

void CStoreConnection::Close()
{
    if (m_db != nullptr)
        sqlite3_close(m_db);
    m_db = nullptr;
}
