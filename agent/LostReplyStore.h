#pragma once
#include "agent/LostReply.h"

#include <filesystem>

// The kept lost reply on disk, so that a restart of the agent does not lose it: one row
// in a small SQLite file beside the settings database. Each operation opens the file,
// works in one transaction and closes it. Deleted rows are overwritten in the file
// (secure_delete) and the rollback journal does not outlive its transaction, so nothing
// of a given or dropped reply stays in the file. The file is for the owner only.
class CLostReplyStore {
public:
    explicit CLostReplyStore(std::filesystem::path file);

    // $PREFIX/lostreply.db, beside registry.db.
    static std::filesystem::path DefaultFile();

    // Replaces whatever was kept. False when it could not be written (reported on stderr).
    bool Save(const SLostReply& lost);
    // The kept reply into `out`; false when there is none or the file cannot be read.
    bool Load(SLostReply& out);
    // Deletes the kept reply. False when the file could not be written.
    bool Erase();

    const std::filesystem::path& File() const { return m_file; }

private:
    std::filesystem::path m_file;
};
