// RivarUVEro: the POS-facing agent. It lives in the desktop's notification area, serves the
// POS on a loopback port and calls the engine for every request.
#include "agent/PosAgentApp.h"

int main(int argc, char** argv)
{
    return CPosAgentApp().Run(argc, argv);
}
