#pragma once

// The host operations (download, approval with automatic cancel, cash trade, key
// renewal, firmware information, cheque inquiry) over one host link each.
class CHostTrade {
public:
    CHostTrade();
    ~CHostTrade();
    CHostTrade(const CHostTrade&) = delete;
    CHostTrade& operator=(const CHostTrade&) = delete;
};
