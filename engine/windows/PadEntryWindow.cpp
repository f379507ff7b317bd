/*
 * Runs the steps the pad-entry windows share, on a reader link the object owns. The derived window
 * supplies the start command, the answer poll and the dialog's contents. While the dialog is up, a
 * CWindowWorker calls ReceiveAnswer every 100 ms and closes the dialog once an answer arrives.
 * After the dialog closes, the ending comes from how exec returned and from the answered flag. The
 * reader is then reset and the link closed.
 */
#include "engine/windows/PadEntryWindow.h"

#include "engine/reader/ReaderCommands.h"
#include "engine/windows/CustomerDialog.h"
#include "engine/windows/WindowApplication.h"

#include <chrono>

namespace {

// The pad's answer is polled in tries of 100 ms.
constexpr std::chrono::milliseconds kPollInterval{100};

}  // namespace

CPadEntryWindow::CPadEntryWindow(int widthDlu, int heightDlu, const char* workerName)
    : m_widthDlu(widthDlu), m_heightDlu(heightDlu), m_workerName(workerName)
{
}

CPadEntryWindow::~CPadEntryWindow() = default;

void CPadEntryWindow::WindowEnded(CCustomerDialog&, EEnding) {}

EWindowResult CPadEntryWindow::ConfirmedResult() const
{
    return EWindowResult::Ok;
}

EWindowResult CPadEntryWindow::Run(int port, int baud, EEnding& ending)
{
    // Starts as Cancelled, so a failure before the window, or a missing window application, hands
    // back Cancelled.
    ending = EEnding::Cancelled;
    m_link.Close();
    // When ChecksOpen is false, a port that failed to open goes on to the reset, which then
    // reports the failure as ResetFailed.
    if (m_link.Open(port, baud) != EReaderResult::Ok && ChecksOpen())
        return EWindowResult::PortNotOpened;
    CReaderCommands commands(m_link);
    if (ResetsBeforeStart() && commands.ResetReader() != EReaderResult::Ok) {
        m_link.Close();
        return EWindowResult::ResetFailed;
    }
    CReaderTransactionCommands reader(m_link);
    if (SendStart(reader) != EReaderResult::Ok) {
        commands.ResetReader();
        m_link.Close();
        return EWindowResult::StartFailed;
    }

    // Cleared before the worker starts, so an answer from an earlier Run is not taken as this
    // one's.
    m_answered = false;
    int shown = QDialog::Rejected;
    if (CWindowApplication::Ensure()) {
        CCustomerDialog dialog(m_widthDlu, m_heightDlu);
        BuildWindow(dialog);
        CWindowWorker worker;  // declared after the dialog: stopped and joined before it goes
        worker.Start(m_workerName, [&](std::stop_token stop) {
            const auto receive = [&] { return ReceiveAnswer(reader); };
            if (CWindowWorker::PollForAnswer(stop, receive, kPollInterval, Failures())) {
                // The flag is set before RequestClose, so the window thread already sees it when
                // exec returns.
                m_answered = true;
                dialog.RequestClose();
            }
        });
        shown = dialog.exec();
        worker.Stop();
        // Accepted wins: a window confirmed on the PC is Confirmed even if the pad also answered.
        // Otherwise the flag tells Answered from Cancelled.
        ending = shown == QDialog::Accepted ? EEnding::Confirmed : m_answered ? EEnding::Answered : EEnding::Cancelled;
        WindowEnded(dialog, ending);
    }

    // A confirmed window whose ConfirmedResult is not Ok closes the link and returns that result,
    // with no reset of the reader.
    if (ending == EEnding::Confirmed && ConfirmedResult() != EWindowResult::Ok) {
        m_link.Close();
        return ConfirmedResult();
    }
    commands.ResetReader();  // the pad leaves its entry screen
    m_link.Close();
    return ending == EEnding::Cancelled ? EWindowResult::Cancelled : EWindowResult::Ok;
}
