#pragma once

// The front end as the program runs it: the front-end map opened for the local player, whose flow
// shows the press-start screen and then the main screen on the menu layer of the player's root
// layout (drawn in the program's window when it has one).

#include "CoreMinimal.h"
#include "System/TarnwickHeadlessSession.h"

#include <atomic>

namespace TarnwickSession
{
// The front end's map.
inline const TCHAR* const FrontendMapName = TEXT("Frontend");

// Runs the front end for the options' time (or until StopRequested is set), printing the flow's
// steps ("Front-end flow: <step>", then "Front-end flow: finished" or "cancelled") and each screen
// the menu layer shows ("Menu screen: <class>"). Failed when the map does not open or no screen
// came up; it waits for the first screen (up to FirstScreenSeconds) even when its time is shorter.
ETarnwickExitCode RunFrontend(const FTarnwickSessionOptions& Options, const std::atomic<bool>& StopRequested);

inline constexpr double FirstScreenSeconds = 10.0;
}
