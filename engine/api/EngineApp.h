#pragma once
#include "engine/api/PaymentEngine.h"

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

    CPaymentEngine& Engine() { return m_engine; }

private:
    CPaymentEngine m_engine;
};
