#pragma once
// The host side of a flow test: a hostsim program (or nobody listening) and the host
// trade object the flow sends through, its clock fixed so requests can be compared
// byte for byte.
#include "engine/host/HostTrade.h"
#include "support/RecordingPresenter.h"
#include "tests/tools/HostsimProcess.h"

#include <memory>
#include <string>
#include <vector>

class CFlowHost {
public:
    static constexpr const char* kNow = "20261212101010";

    // scenario: hostsim's JSON ("" approves everything); listens false: nobody answers.
    explicit CFlowHost(const std::string& scenario = "", bool listens = true)
    {
        if (listens)
            m_host = std::make_unique<CHostsimProcess>(scenario);
        trade.SetDateSource([] { return std::string(kNow); });
        trade.Link().SetResponseWaitMs(2000);
    }

    // Port 1 when nobody listens: connections there are refused.
    int Port() const { return m_host ? m_host->Port() : 1; }
    std::vector<std::string> Requests() const { return m_host ? m_host->Requests() : std::vector<std::string>{}; }
    // Everything it recorded, the file server's command lines (kind "ftp") among them.
    std::vector<CHostsimProcess::SRecord> Records() const
    {
        return m_host ? m_host->Records() : std::vector<CHostsimProcess::SRecord>{};
    }

    CRecordingPresenter presenter; // the host layer's message boxes
    CHostTrade trade{presenter};

private:
    std::unique_ptr<CHostsimProcess> m_host;
};
