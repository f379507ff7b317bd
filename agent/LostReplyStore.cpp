/*
 * Stores at most one lost reply in an SQLite file. Save, Load and Erase each open their own
 * CLostReplyDb connection, which is closed when the operation returns. Save replaces the single
 * row inside a write transaction. Load returns the row only when every blob has a valid size, and
 * Erase empties the table. CStatement prepares the SQL, binds blobs and copies columns with size
 * checks.
 */
#include "agent/LostReplyStore.h"

#include "platform/Prefix.h"
#include "platform/UniqueFd.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <system_error>

namespace {

// The CHECK makes slot 1 the only row the table can hold.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS lost_reply (slot INTEGER PRIMARY KEY CHECK (slot = 1),"
    " code BLOB NOT NULL, digest BLOB NOT NULL, reply BLOB NOT NULL, kept_at_ms INTEGER NOT NULL);";
// How long a locked file is retried before a statement fails with SQLITE_BUSY.
constexpr int kLockWaitMs = 2000;

// One connection for one store operation. Deleted content is overwritten in the file,
// and the journal is removed when its transaction ends.
class CLostReplyDb {
public:
    CLostReplyDb(const std::filesystem::path& file, bool create) : m_file(file)
    {
        std::error_code ec;
        // Reading or erasing never creates the file: without it Get stays null.
        if (!create && !std::filesystem::exists(file, ec))
            return;
        if (create) {
            // Made owner-only before SQLite opens it; its journals take the same mode.
            CUniqueFd made(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
            if (!made.Valid()) {
                Report("create");
                return;
            }
        }
        if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
            Report("open");
            Close();
            return;
        }
        sqlite3_busy_timeout(m_db, kLockWaitMs);
        // Any failed step closes the connection, so callers see Get null and give up.
        if (!Exec("PRAGMA secure_delete=ON") || !Exec("PRAGMA journal_mode=DELETE") || !Exec(kSchema))
            Close();
    }
    ~CLostReplyDb() { Close(); }
    CLostReplyDb(const CLostReplyDb&) = delete;
    CLostReplyDb& operator=(const CLostReplyDb&) = delete;

    sqlite3* Get() const { return m_db; }

    bool Exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        Report(sql);
        return false;
    }

    void Report(const char* what) const
    {
        // Before the open succeeds there is no handle to ask for SQLite's message.
        std::fprintf(stderr, "lost reply store %s: %s: %s\n", m_file.c_str(), what,
                     m_db != nullptr ? sqlite3_errmsg(m_db) : "cannot open");
    }

private:
    void Close()
    {
        if (m_db != nullptr)
            sqlite3_close(m_db);
        m_db = nullptr;
    }

    std::filesystem::path m_file;
    sqlite3* m_db = nullptr;
};

class CStatement {
public:
    CStatement(const CLostReplyDb& db, const char* sql)
    {
        if (sqlite3_prepare_v2(db.Get(), sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            db.Report(sql);
            // A null statement tells the caller to give up; finalizing a null statement does
            // nothing in SQLite.
            m_stmt = nullptr;
        }
    }
    ~CStatement() { sqlite3_finalize(m_stmt); }
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;

    sqlite3_stmt* Get() const { return m_stmt; }
    // Bound without a copy: the bytes outlive the statement's step.
    void Blob(int i, const void* data, std::size_t size)
    {
        sqlite3_bind_blob(m_stmt, i, data, static_cast<int>(size), SQLITE_STATIC);
    }
    // Copies column `i` into `out` when it holds between `least` and `most` bytes.
    bool Column(int i, void* out, std::size_t least, std::size_t most, std::size_t* size = nullptr) const
    {
        const void* data = sqlite3_column_blob(m_stmt, i);
        const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, i));
        // A zero-length blob comes back as a null pointer, so it is rejected here too.
        if (data == nullptr || bytes < least || bytes > most)
            return false;
        std::memcpy(out, data, bytes);
        if (size != nullptr)
            *size = bytes;
        return true;
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace

CLostReplyStore::CLostReplyStore(std::filesystem::path file) : m_file(std::move(file)) {}

std::filesystem::path CLostReplyStore::DefaultFile()
{
    // Next to the registry database, in the same folder.
    return CPrefix::RegistryDb().parent_path() / "lostreply.db";
}

bool CLostReplyStore::Save(const SLostReply& lost)
{
    CPrefix::EnsureLayout();
    CLostReplyDb db(m_file, true);
    // BEGIN IMMEDIATE takes the write lock at once, so the delete and the insert run under it or
    // not at all.
    if (db.Get() == nullptr || !db.Exec("BEGIN IMMEDIATE"))
        return false;
    // Emptying the table first frees the single slot for the insert, whatever was kept before.
    bool saved = db.Exec("DELETE FROM lost_reply");
    if (saved) {
        CStatement st(db, "INSERT INTO lost_reply (slot, code, digest, reply, kept_at_ms) VALUES (1, ?1, ?2, ?3, ?4)");
        saved = st.Get() != nullptr;
        if (saved) {
            st.Blob(1, lost.code, sizeof(lost.code));
            st.Blob(2, lost.digest.data(), lost.digest.size());
            st.Blob(3, lost.reply, lost.replyLength);
            sqlite3_bind_int64(st.Get(), 4, lost.keptAtMs);
            saved = sqlite3_step(st.Get()) == SQLITE_DONE;
            if (!saved)
                db.Report("save");
        }
    }
    if (saved && db.Exec("COMMIT"))
        return true;
    // Reached on any failure, including a failed COMMIT, so no half-written row is left.
    db.Exec("ROLLBACK");
    return false;
}

bool CLostReplyStore::Load(SLostReply& out)
{
    CLostReplyDb db(m_file, false);
    if (db.Get() == nullptr)
        return false;
    CStatement st(db, "SELECT code, digest, reply, kept_at_ms FROM lost_reply WHERE slot = 1");
    if (st.Get() == nullptr || sqlite3_step(st.Get()) != SQLITE_ROW)
        return false;
    // Wiped first, so no bytes from an earlier reply remain past replyLength.
    out.Wipe();
    const bool whole = st.Column(0, out.code, sizeof(out.code), sizeof(out.code)) &&
                       st.Column(1, out.digest.data(), out.digest.size(), out.digest.size()) &&
                       st.Column(2, out.reply, 1, sizeof(out.reply), &out.replyLength);
    out.keptAtMs = sqlite3_column_int64(st.Get(), 3);
    // On a partial read everything is zeroed again, keptAtMs included, and false is returned.
    if (!whole)
        out.Wipe();
    return whole;
}

bool CLostReplyStore::Erase()
{
    std::error_code ec;
    // No file means nothing is kept: this counts as erased and creates no file.
    if (!std::filesystem::exists(m_file, ec))
        return true;
    CLostReplyDb db(m_file, false);
    // Only the row is deleted; the file itself stays, with secure_delete overwriting the deleted
    // content in place.
    return db.Get() != nullptr && db.Exec("DELETE FROM lost_reply");
}
