#pragma once
#include "engine/api/PaymentEngine.h"
#include "engine/flows/ReaderOps.h"
#include "engine/host/HostTrace.h"
#include "engine/host/HostTrade.h"
#include "engine/windows/QtCardWindows.h"
#include "engine/windows/QtMessagePresenter.h"
#include "engine/windows/QtSignatureWindows.h"
#include "engine/windows/SelfCheckViewer.h"

// The engine's application object: one static instance built when the library loads,
// before any export can run, and destroyed when it unloads. Its members are built in
// declaration order and destroyed in reverse.
class CEngineApp {
public:
    CEngineApp();
    ~CEngineApp();
    CEngineApp(const CEngineApp&) = delete;
    CEngineApp& operator=(const CEngineApp&) = delete;

    static CEngineApp& Instance();

    CHostTrade& ChequeTrade() { return m_chequeTrade; }
    CHostTrace& Trace() { return m_trace; }
    CPaymentEngine& Engine() { return m_engine; }
    CReaderOps& ReaderOps() { return m_readerOps; }
    CSelfCheckViewer& Viewer() { return m_viewer; }

private:
    CQtMessagePresenter m_presenter; // the engine's message boxes, handed to whoever shows one
    CHostTrade m_chequeTrade; // the second host transaction object, for cheque inquiry
    CHostTrace m_trace;       // an empty operation, handed to m_chequeTrade at start-up
    CQtCardWindows m_cardWindows;           // the card windows the engine's flows show
    CQtSignatureWindows m_signatureWindows; // the signature windows the credit flow shows
    CPaymentEngine m_engine;
    CReaderOps m_readerOps;   // for the card-control exports
    CSelfCheckViewer m_viewer{m_presenter}; // the self-protection history window
};
