#pragma once
#include "engine/flows/CardWindows.h"
#include "engine/reader/ReaderLink.h"
#include "engine/reader/ReaderTransactionCommands.h"
#include "engine/windows/WindowWorker.h"

#include <atomic>

class CCustomerDialog;

// What the PIN, customer number, card PIN and account windows share: while the customer
// answers on the reader's pad, a small window on the POS screen and a worker thread that
// polls the pad's answer. One call runs: open the port, reset the reader, send the start
// command with the pad's texts, show the window with the worker, take the answer, reset
// the reader, close the port. Each window says how it differs.
class CPadEntryWindow {
public:
    virtual ~CPadEntryWindow();
    CPadEntryWindow(const CPadEntryWindow&) = delete;
    CPadEntryWindow& operator=(const CPadEntryWindow&) = delete;

protected:
    // How the window ended: the pad's answer arrived, the window was confirmed on the PC
    // (Enter, or a confirming button), or it was cancelled (button, Esc, close box, time
    // limit) without an answer.
    enum class EEnding { Answered, Confirmed, Cancelled };

    // Template size in dialog units; the worker thread's name (a literal).
    CPadEntryWindow(int widthDlu, int heightDlu, const char* workerName);

    // The whole sequence; `ending` says which answer the window hands back (only
    // meaningful for a result of Ok).
    EWindowResult Run(int port, int baud, EEnding& ending);
    // Whether the pad's answer arrived (read on the window's thread after the worker ended).
    bool Answered() const { return m_answered; }

    // ---- how a window differs ----
    virtual EReaderResult SendStart(CReaderTransactionCommands& reader) = 0;
    // One poll of the pad's answer, kept in the window's own area on success.
    virtual EReaderResult ReceiveAnswer(CReaderTransactionCommands& reader) = 0;
    virtual void BuildWindow(CCustomerDialog& dialog) = 0;
    // Called after the worker ended, while the window still exists.
    virtual void WindowEnded(CCustomerDialog& dialog, EEnding ending);
    // A port that did not open ends the call (-1); otherwise the reset reports it (-2).
    virtual bool ChecksOpen() const { return true; }
    virtual bool ResetsBeforeStart() const { return true; }
    virtual CWindowWorker::EFailures Failures() const { return CWindowWorker::EFailures::End; }
    // The result of a confirmed window; anything but Ok ends without a reset.
    virtual EWindowResult ConfirmedResult() const;

private:
    int m_widthDlu;
    int m_heightDlu;
    const char* m_workerName;
    CReaderLink m_link;
    std::atomic<bool> m_answered{false};
};
