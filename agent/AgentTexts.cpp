#include "agent/AgentTexts.h"

#include <cstring>
#include <initializer_list>

// Matches only the three unlock warnings, byte for byte in UTF-8; any other text gives false.
bool CAgentTexts::AsksToConfirm(const char* utf8)
{
    for (const char* warning : {kUnlockIpWarning, kUnlockPortWarning, kUnlockTidWarning})
        if (std::strcmp(utf8, warning) == 0)
            return true;
    return false;
}
