#include "engine/api/EngineApp.h"

namespace {
// Built during library load; POSIX sockets need no start-up, so loading cannot fail here.
CEngineApp g_app;
} // namespace

CEngineApp::CEngineApp() = default;
CEngineApp::~CEngineApp() = default;

CEngineApp& CEngineApp::Instance()
{
    return g_app;
}
