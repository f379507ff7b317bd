#include "config/ConfigStore.h"

#include "platform/Prefix.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sqlite3.h>

namespace {

constexpr int kTypeString = 1;
constexpr int kTypeNumber = 4;

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS reg_key (path TEXT PRIMARY KEY);"
    "CREATE TABLE IF NOT EXISTS reg_value (path TEXT NOT NULL, name TEXT NOT NULL,"
    " type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY (path, name));";

std::string FullPath(const std::string& keyPath) { return "HKCU\\" + keyPath; }

void Report(sqlite3* db, const char* what)
{
    std::fprintf(stderr, "settings store %s: %s: %s\n", CPrefix::RegistryDb().c_str(), what,
                 db != nullptr ? sqlite3_errmsg(db) : "cannot open");
}

// One open connection for one operation.
class CDatabase {
public:
    explicit CDatabase(bool forWriting)
    {
        const std::string path = CPrefix::RegistryDb().string();
        if (!forWriting) {
            std::error_code ec;
            if (!std::filesystem::exists(path, ec))
                return; // a store never written reads as empty
        } else {
            CPrefix::EnsureLayout();
        }
        int flags = forWriting ? (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) : SQLITE_OPEN_READONLY;
        if (sqlite3_open_v2(path.c_str(), &m_db, flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
            Report(m_db, "open");
            Close();
            return;
        }
        sqlite3_busy_timeout(m_db, 3000);
        if (forWriting && sqlite3_exec(m_db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
            // A damaged file is reported and left alone.
            Report(m_db, "schema");
            Close();
        }
    }
    ~CDatabase() { Close(); }
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    sqlite3* Get() const { return m_db; }
    bool Exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        Report(m_db, sql);
        return false;
    }

private:
    void Close()
    {
        if (m_db != nullptr)
            sqlite3_close(m_db);
        m_db = nullptr;
    }
    sqlite3* m_db = nullptr;
};

class CStatement {
public:
    CStatement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            Report(db, "prepare");
            m_stmt = nullptr;
        }
    }
    ~CStatement() { sqlite3_finalize(m_stmt); }
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;
    sqlite3_stmt* Get() const { return m_stmt; }
    void Text(int i, const std::string& s) { sqlite3_bind_text(m_stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT); }
    void Blob(int i, const std::string& s) { sqlite3_bind_blob(m_stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT); }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

bool ReadRaw(const std::string& keyPath, const std::string& name, int type, std::string* data)
{
    CDatabase db(false);
    if (db.Get() == nullptr)
        return false;
    CStatement st(db.Get(), "SELECT type, data FROM reg_value WHERE path = ?1 AND name = ?2");
    if (st.Get() == nullptr)
        return false;
    st.Text(1, FullPath(keyPath));
    st.Text(2, name);
    int rc = sqlite3_step(st.Get());
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE)
            Report(db.Get(), "read");
        return false;
    }
    if (sqlite3_column_int(st.Get(), 0) != type)
        return false;
    const void* blob = sqlite3_column_blob(st.Get(), 1);
    int size = sqlite3_column_bytes(st.Get(), 1);
    data->assign(blob != nullptr ? static_cast<const char*>(blob) : "", static_cast<std::size_t>(size));
    return true;
}

std::string StringData(const std::string& text)
{
    // A profile write stores the text with the terminating zero.
    std::string data = text.substr(0, text.find('\0'));
    data.push_back('\0');
    return data;
}

std::string NumberData(std::int32_t value)
{
    std::uint32_t v = static_cast<std::uint32_t>(value);
    std::string data(4, '\0');
    for (int i = 0; i < 4; ++i)
        data[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return data;
}

} // namespace

std::string CConfigStore::SectionPath(const std::string& section)
{
    return "Software\\RIVARUVERO\\RivarUVEro\\" + section;
}

bool CConfigStore::ReadValue(const std::string& keyPath, const std::string& name, int type, std::string* data)
{
    return ReadRaw(keyPath, name, type, data);
}

bool CConfigStore::WriteValue(const std::string& keyPath, const std::string& name, int type, const std::string& data)
{
    CDatabase db(true);
    if (db.Get() == nullptr || !db.Exec("BEGIN IMMEDIATE"))
        return false;
    bool ok = false;
    {
        CStatement key(db.Get(), "INSERT OR IGNORE INTO reg_key(path) VALUES (?1)");
        CStatement value(db.Get(), "INSERT OR REPLACE INTO reg_value(path, name, type, data) VALUES (?1, ?2, ?3, ?4)");
        if (key.Get() != nullptr && value.Get() != nullptr) {
            key.Text(1, FullPath(keyPath));
            value.Text(1, FullPath(keyPath));
            value.Text(2, name);
            sqlite3_bind_int(value.Get(), 3, type);
            value.Blob(4, data);
            ok = sqlite3_step(key.Get()) == SQLITE_DONE && sqlite3_step(value.Get()) == SQLITE_DONE;
            if (!ok)
                Report(db.Get(), "write");
        }
    }
    if (ok)
        return db.Exec("COMMIT");
    db.Exec("ROLLBACK");
    return false;
}

std::string CConfigStore::ReadProfileString(const std::string& section, const std::string& name)
{
    std::string data;
    if (!ReadRaw(SectionPath(section), name, kTypeString, &data))
        return {};
    return data.substr(0, data.find('\0'));
}

std::int32_t CConfigStore::ReadProfileInt(const std::string& section, const std::string& name)
{
    std::string data;
    if (!ReadRaw(SectionPath(section), name, kTypeNumber, &data) || data.size() != 4)
        return 0;
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(data[static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(v);
}

bool CConfigStore::WriteProfileString(const std::string& section, const std::string& name, const std::string& value)
{
    return WriteValue(SectionPath(section), name, kTypeString, StringData(value));
}

bool CConfigStore::WriteProfileInt(const std::string& section, const std::string& name, std::int32_t value)
{
    return WriteValue(SectionPath(section), name, kTypeNumber, NumberData(value));
}

void CConfigStore::ReadConfigRaw(const std::string& name, char* out)
{
    std::string data;
    if (out == nullptr || !ReadRaw(kConfigKey, name, kTypeString, &data))
        return;
    char buffer[kRawReadSize] = {};
    // A value longer than the query buffer does not fit; the query fails and the
    // caller's buffer stays as it was.
    if (data.size() > kRawReadSize)
        return;
    std::memcpy(buffer, data.data(), data.size());
    std::memcpy(out, buffer, kRawReadSize);
}

void CConfigStore::ReadConfigRawToZero(const std::string& name, char* out, std::size_t outSize)
{
    std::string data;
    if (out == nullptr || outSize == 0 || !ReadRaw(kConfigKey, name, kTypeString, &data) || data.size() > kRawReadSize)
        return;
    const std::size_t text = std::min(data.find('\0') == std::string::npos ? data.size() : data.find('\0'), outSize - 1);
    std::memcpy(out, data.data(), text);
    out[text] = '\0';
}

int CConfigStore::WriteFixed20(const std::string& name, const char* data20, int target)
{
    if (data20 == nullptr || (target != kTargetConfig && target != kTargetDown))
        return -1;
    const char* key = target == kTargetConfig ? kConfigKey : kDownKey;
    return WriteValue(key, name, kTypeString, std::string(data20, 20)) ? 0 : -1;
}

int CConfigStore::WriteTmlcNo(const char* data16)
{
    if (data16 == nullptr)
        return -1;
    return WriteValue(kZezerKey, "TmlcNo", kTypeString, std::string(data16, 16)) ? 0 : -1;
}

std::vector<std::string> CConfigStore::ListSerialPorts()
{
    std::vector<std::string> ports;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(CPrefix::DosDevices(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 3 && name.compare(0, 3, "com") == 0
            && std::all_of(name.begin() + 3, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            ports.push_back("COM" + name.substr(3));
    }
    std::sort(ports.begin(), ports.end());
    return ports;
}
