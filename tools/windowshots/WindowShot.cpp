/*
 * Keeps the one shot list, built on first use by any registration.
 */
#include "tools/windowshots/WindowShot.h"

std::vector<SWindowShot>& CWindowShots::All()
{
    static std::vector<SWindowShot> shots;
    return shots;
}
