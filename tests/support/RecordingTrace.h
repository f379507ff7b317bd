#pragma once
// A host trace sink that keeps every text (as UTF-8) and every response block it is given.
#include "engine/host/HostTrace.h"
#include "platform/Cp949.h"

#include <algorithm>
#include <string>
#include <vector>

class CRecordingTrace : public CHostTrace {
public:
    void Text(const std::string& cp949) override { texts.push_back(CCp949::ToUtf8(cp949)); }
    void Block(const char* data, std::size_t size) override { blocks.emplace_back(data, size); }
    bool Has(const std::string& utf8) const { return std::find(texts.begin(), texts.end(), utf8) != texts.end(); }

    std::vector<std::string> texts;
    std::vector<std::string> blocks;
};
