#pragma once
#include <chrono>

struct sqlite3;

// One connection to the settings database for one store operation, closed with the
// object. Readers open the file for reading and writing too, without creating it: the
// first opener after a crashed writer must be able to roll back its journal or recover
// its log, and a reader only ever runs queries. Writers create the file and its schema
// and keep it in write-ahead-log mode, so that a writer never holds readers up.
//
// A lock held by another connection is waited for with one deadline for the whole
// operation, however many statements it runs.
class CStoreConnection {
public:
    enum class Purpose { kRead, kWrite };
    static constexpr std::chrono::milliseconds kLockWait{3000};

    explicit CStoreConnection(Purpose purpose);
    ~CStoreConnection();
    CStoreConnection(const CStoreConnection&) = delete;
    CStoreConnection& operator=(const CStoreConnection&) = delete;

    // The open connection, or null when the file is absent or could not be opened.
    sqlite3* Get() const { return m_db; }
    // A reader found no database: a store never written reads as empty.
    bool Absent() const { return m_absent; }

    bool Exec(const char* sql);
    // Writes the failure of `what` with the database's own message to stderr.
    void Report(const char* what) const;

private:
    static int WaitForLock(void* self, int attempt);
    void Close();

    sqlite3* m_db = nullptr;
    bool m_absent = false;
    std::chrono::steady_clock::time_point m_deadline;
};
