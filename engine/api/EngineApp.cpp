#include "engine/api/EngineApp.h"

namespace {
// Built during library load; POSIX sockets need no start-up, so loading cannot fail here.
CEngineApp g_app;
} // namespace

// Start-up: the engine's message boxes go through its window presenter, and the trace
// object goes to the cheque inquiry's host transaction object.
CEngineApp::CEngineApp() : m_chequeTrade(m_presenter), m_engine(m_presenter, m_cardWindows, m_signatureWindows)
{
    m_chequeTrade.SetTrace(&m_trace);
}

CEngineApp::~CEngineApp() = default;

CEngineApp& CEngineApp::Instance()
{
    return g_app;
}
