/*
 * Asks the reader for its self-test, writes the answer to the day's history and remembers a pass
 * in m_passedDay, so later automatic runs that local day return at once; a reported failure clears
 * it and shows the notice.
 */
#include "engine/flows/SelfProtectionCheck.h"

#include "engine/api/RoderOZ.h"
#include "engine/flows/CardWindows.h"
#include "engine/flows/ExportResults.h"
#include "engine/flows/ReaderOps.h"
#include "platform/Cp949.h"
#include "platform/TimeStamp.h"

#include <cstring>
#include <string_view>

CSelfProtectionCheck::CSelfProtectionCheck(CReaderOps& reader) : m_reader(reader)
{
    SetClock(nullptr);
}

void CSelfProtectionCheck::SetClock(FClock clock)
{
    // A null clock falls back to the system time, so m_clock is never empty when Run calls it.
    m_clock = clock ? std::move(clock) : FClock([] { return std::time(nullptr); });
}

int CSelfProtectionCheck::Run(int readerPort, bool automatic, CCardWindows& windows)
{
    const std::time_t started = m_clock();
    const std::string today = CTimeStamp::Local(started).substr(0, 8);
    // Updated before the early return, so the history path follows the local day even on skipped
    // runs.
    m_log.UpdateTodayPath(started);
    if (automatic && m_passedDay == today)
        return RZ_OK;

    // A request the reader could not take leaves m_passedDay as it was and writes no line.
    if (const EReaderOpsResult asked = m_reader.SelfCheck(readerPort); asked != EReaderOpsResult::Ok)
        return CExportResults::FromReaderOps(asked);
    const CReaderOps::SSelfCheck& answer = m_reader.SelfCheckFields();
    const std::string_view status(answer.status, ::strnlen(answer.status, 2));
    const std::string_view message(answer.message, ::strnlen(answer.message, sizeof(answer.message) - 1));
    // A history line that cannot be written does not change the check's outcome.
    m_log.Append(m_clock(), automatic ? CSelfCheckLog::EMode::Automatic : CSelfCheckLog::EMode::Manual, status,
                 message);

    if (status == "00") {
        m_passedDay = today;
        return RZ_OK;
    }
    m_passedDay.clear();
    static const std::string firstLine = CCp949::FromUtf8("보안 리더기 오류");
    static const std::string secondLine = CCp949::FromUtf8("리더기 사용 불가");
    windows.ShowNotice(firstLine, secondLine);
    return RZ_SELF_CHECK_FAILED;
}
