/*
 * Keeps registry-style values in an SQLite database, where each value row holds a key path
 * prefixed with "HKCU\", a name, a type (1 for text, 4 for a 4-byte number) and a blob. Each read
 * or write opens its own CStoreConnection and uses CStatement to prepare, bind and finalize one
 * statement. The profile calls map a section to a fixed key path and convert text or numbers to
 * and from the stored bytes. The raw config reads copy stored text into caller buffers of fixed
 * size. Writes put the key row and the value row in one immediate transaction.
 */
#include "config/ConfigStore.h"

#include "config/StoreConnection.h"
#include "platform/Prefix.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sqlite3.h>
#include <string_view>

namespace {

constexpr int kTypeString = 1;
constexpr int kTypeNumber = 4;

std::string FullPath(const std::string& keyPath) { return "HKCU\\" + keyPath; }

class CStatement {
public:
    CStatement(const CStoreConnection& db, const char* sql)
    {
        // On a failed prepare the error is reported and the handle is left null; callers check
        // Get() before binding, and finalizing a null handle does nothing in SQLite.
        if (sqlite3_prepare_v2(db.Get(), sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            db.Report("prepare");
            m_stmt = nullptr;
        }
    }
    ~CStatement() { sqlite3_finalize(m_stmt); }
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;
    sqlite3_stmt* Get() const { return m_stmt; }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the bound string may go away before the
    // statement steps.
    void Text(int i, const std::string& s) { sqlite3_bind_text(m_stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT); }
    void Blob(int i, const std::string& s) { sqlite3_bind_blob(m_stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT); }
    std::string ColumnBlob(int i) const
    {
        const void* blob = sqlite3_column_blob(m_stmt, i);
        const int size = sqlite3_column_bytes(m_stmt, i);
        // SQLite gives a null pointer for a zero-length blob, so that case also becomes an empty
        // string.
        return blob != nullptr ? std::string(static_cast<const char*>(blob), static_cast<std::size_t>(size)) : std::string();
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// Returns true and fills data only when the first matching row has the requested type; data is
// untouched otherwise.
bool ReadRaw(const std::string& keyPath, const std::string& name, int type, std::string* data)
{
    CStoreConnection db(CStoreConnection::Purpose::kRead);
    if (db.Get() == nullptr)
        return false;
    CStatement st(db, "SELECT type, data FROM reg_value WHERE path = ?1 AND name = ?2");
    if (st.Get() == nullptr)
        return false;
    st.Text(1, FullPath(keyPath));
    st.Text(2, name);
    int rc = sqlite3_step(st.Get());
    // No row (SQLITE_DONE) just means the value is absent and is not reported; only other codes
    // are.
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE)
            db.Report("read");
        return false;
    }
    // A value stored under another type counts as absent, so a text read never sees a number's
    // bytes.
    if (sqlite3_column_int(st.Get(), 0) != type)
        return false;
    *data = st.ColumnBlob(1);
    return true;
}

// The raw read's copy: the value goes into a zeroed query buffer of 1024 bytes, and that
// whole buffer to the caller's. A value longer than the query buffer does not fit; the
// query fails and the caller's buffer stays as it was.
void CopyRaw(const std::string& data, char* out)
{
    if (data.size() > CConfigStore::kRawReadSize)
        return;
    char buffer[CConfigStore::kRawReadSize] = {};
    std::memcpy(buffer, data.data(), data.size());
    std::memcpy(out, buffer, sizeof(buffer));
}

std::string StringData(const std::string& text)
{
    // A profile write stores the text with the terminating zero.
    std::string data = text.substr(0, text.find('\0'));
    // "AB" is stored as the three bytes 'A', 'B', 0; any text after an embedded zero is dropped.
    data.push_back('\0');
    return data;
}

std::string NumberData(std::int32_t value)
{
    std::uint32_t v = static_cast<std::uint32_t>(value);
    std::string data(4, '\0');
    // The bytes are little-endian: -1 is stored as FF FF FF FF, and 258 as 02 01 00 00.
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
    CStoreConnection db(CStoreConnection::Purpose::kWrite);
    if (db.Get() == nullptr)
        return false;
    // Everything is prepared before the write lock is taken, so the lock is held only for
    // the two rows and the commit.
    CStatement key(db, "INSERT OR IGNORE INTO reg_key(path) VALUES (?1)");
    CStatement value(db, "INSERT OR REPLACE INTO reg_value(path, name, type, data) VALUES (?1, ?2, ?3, ?4)");
    if (key.Get() == nullptr || value.Get() == nullptr)
        return false;
    key.Text(1, FullPath(keyPath));
    value.Text(1, FullPath(keyPath));
    value.Text(2, name);
    sqlite3_bind_int(value.Get(), 3, type);
    value.Blob(4, data);
    if (!db.Exec("BEGIN IMMEDIATE"))
        return false;
    // Both rows must step to DONE before the commit; on any failure the transaction is rolled
    // back, so neither row stays.
    if (sqlite3_step(key.Get()) == SQLITE_DONE && sqlite3_step(value.Get()) == SQLITE_DONE)
        return db.Exec("COMMIT");
    db.Report("write");
    db.Exec("ROLLBACK");
    return false;
}

std::string CConfigStore::ReadProfileString(const std::string& section, const std::string& name)
{
    std::string data;
    if (!ReadRaw(SectionPath(section), name, kTypeString, &data))
        return {};
    // Text is cut at the first zero, so the stored terminator never reaches the caller.
    return data.substr(0, data.find('\0'));
}

std::int32_t CConfigStore::ReadProfileInt(const std::string& section, const std::string& name)
{
    std::string data;
    // A missing number, or one stored with any length other than four bytes, reads as 0.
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
    // out must have room for kRawReadSize bytes because CopyRaw writes the whole buffer; a missing
    // value leaves out as it was.
    if (out != nullptr && ReadRaw(kConfigKey, name, kTypeString, &data))
        CopyRaw(data, out);
}

bool CConfigStore::ReadConfigRawSet(std::span<const SRawValue> values)
{
    CStoreConnection db(CStoreConnection::Purpose::kRead);
    // A store that does not exist yet counts as success, with every buffer left as it was.
    if (db.Absent())
        return true;
    if (db.Get() == nullptr)
        return false;
    // One statement is one read transaction: the values come from one committed state,
    // and a lock held elsewhere is waited for once.
    CStatement st(db, "SELECT name, data FROM reg_value WHERE path = ?1 AND type = 1");
    if (st.Get() == nullptr)
        return false;
    st.Text(1, FullPath(kConfigKey));
    std::map<std::string, std::string, std::less<>> found;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st.Get())) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st.Get(), 0));
        const auto wanted = [&](const SRawValue& v) { return v.name != nullptr && std::string_view(v.name) == name; };
        // Only rows whose names were requested are kept; if a name comes twice, emplace keeps the
        // first.
        if (name != nullptr && std::any_of(values.begin(), values.end(), wanted))
            found.emplace(name, st.ColumnBlob(1));
    }
    if (rc != SQLITE_DONE) {
        db.Report("read");
        return false;
    }
    // Entries with a null name or buffer are skipped; a name not found leaves its buffer as it
    // was, and a name listed twice is copied into both buffers.
    for (const SRawValue& v : values) {
        if (v.name == nullptr || v.out == nullptr)
            continue;
        if (const auto it = found.find(std::string_view(v.name)); it != found.end())
            CopyRaw(it->second, v.out);
    }
    return true;
}

void CConfigStore::ReadConfigRawToZero(const std::string& name, char* out, std::size_t outSize)
{
    std::string data;
    if (out == nullptr || outSize == 0 || !ReadRaw(kConfigKey, name, kTypeString, &data) || data.size() > kRawReadSize)
        return;
    // Copies up to the first zero, at most outSize - 1 bytes, and always terminates: stored "ABC"
    // with outSize 3 gives "AB".
    const std::size_t text = std::min(data.find('\0') == std::string::npos ? data.size() : data.find('\0'), outSize - 1);
    std::memcpy(out, data.data(), text);
    out[text] = '\0';
}

int CConfigStore::WriteFixed20(const std::string& name, const char* data20, int target)
{
    if (data20 == nullptr || (target != kTargetConfig && target != kTargetDown))
        return -1;
    const char* key = target == kTargetConfig ? kConfigKey : kDownKey;
    // Exactly 20 bytes are stored, zeros included, so data20 must point at 20 readable bytes; 0
    // means written, and -1 means a bad argument or a failed write.
    return WriteValue(key, name, kTypeString, std::string(data20, 20)) ? 0 : -1;
}

int CConfigStore::WriteTmlcNo(const char* data16)
{
    if (data16 == nullptr)
        return -1;
    // The 16 bytes are stored as they are, zeros included, with the same 0 or -1 result.
    return WriteValue(kZezerKey, "TmlcNo", kTypeString, std::string(data16, 16)) ? 0 : -1;
}

std::vector<std::string> CConfigStore::ListSerialPorts()
{
    std::vector<std::string> ports;
    std::error_code ec;
    // A directory error ends the listing and keeps what was found so far.
    for (std::filesystem::directory_iterator it(CPrefix::DosDevices(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Only entries named "com" followed by one or more digits qualify: "com3" becomes "COM3",
        // while "COM3" and "com3a" are skipped.
        if (name.size() > 3 && name.compare(0, 3, "com") == 0
            && std::all_of(name.begin() + 3, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            ports.push_back("COM" + name.substr(3));
    }
    // The sort is by text, so "COM10" comes before "COM2".
    std::sort(ports.begin(), ports.end());
    return ports;
}
