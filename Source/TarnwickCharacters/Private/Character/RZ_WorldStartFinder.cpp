// The world's start for the code below the player starts (the locations placer, the terrain probe): the
// player-start plugin's answer, the registered player starts before the actor tagged "StartPOI".

#include "RZ_PlayerStartSubsystem.h"
#include "RZ_WorldStart.h"

namespace
{
const bool GWorldStartFinderSet = [] {
    RZ_WorldStart::SetFinder(&URZ_PlayerStartSubsystem::FindWorldStartLocation);
    return true;
}();
}
