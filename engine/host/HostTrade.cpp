#include "engine/host/HostTrade.h"

CHostTrade::CHostTrade() = default;
CHostTrade::~CHostTrade() = default;
