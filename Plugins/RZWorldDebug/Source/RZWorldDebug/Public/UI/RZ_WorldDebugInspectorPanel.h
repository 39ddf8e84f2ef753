#pragma once

// The inspector: the right-hand panel of the debugger window. Its header names the selection and
// holds the filter box; its details list the selected observation's rows (its facts, the adapters'
// sections, related observations, its console command) and the capture's omissions and availability.
// Everything is drawn each frame from the session; clicks take effect after the pass. Also here: the
// map's hover card and the console-command runner with its local allow-list.
//
// A frame may come from a peer: an observation's Command and Arguments are then outside input. Run is
// offered only for a frame captured here, or for a command that a local provider put on the allow-list
// with an argument that provider knows; the argument loses control characters, line breaks, double
// quotes and command separators, and a line above 4,096 characters is never sent.

#include "CoreMinimal.h"
#include "Model/RZ_WorldDebugRegistry.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "Templates/Function.h"

#include <optional>

class URZ_WorldDebugSession;

// A console command that a local provider puts on observations, and the arguments it knows here.
struct FRZ_WorldDebugCommandPermit
{
    FString Command;
    // Whether the argument names something this process knows (case is the callable's choice).
    TFunction<bool(URZ_WorldDebugSession&, const FString&)> IsKnownArgument;
};
TRZ_WorldDebugRegistry<FRZ_WorldDebugCommandPermit>& GetWorldDebugCommandPermitRegistry();

namespace RZWorldDebug
{
// The longest command line the console takes.
inline constexpr int32 MaxCommandLineLength = 4096;
}

// The argument without control characters (line breaks included), double quotes and the command
// separators ';' and '|'.
FString SanitizeWorldDebugCommandArgument(const FString& Argument);
// Command, then (for a non-empty argument) a space and the sanitised argument in double quotes; unset
// when the line would exceed 4,096 characters or the command is empty or not a single word.
std::optional<FString> MakeWorldDebugCommandLine(const FString& Command, const FString& Argument);
// Whether the engine's console manager knows a console object of that name.
bool IsKnownWorldDebugConsoleObject(const FString& Command);
// Whether Run may be offered for the observation of the session's current frame with this argument:
// a known console object, the argument one of the observation's (when it has any), and the frame
// captured here or the command on the allow-list with an argument its provider knows.
bool CanRunWorldDebugEntryCommand(URZ_WorldDebugSession& Session, const FRZ_WorldDebugEntry& Entry, const FString& Argument);
// Runs the selected observation's command with the session's CommandArguments through the player's
// developer console, when CanRunWorldDebugEntryCommand allows it; nothing otherwise.
void RunWorldDebugEntryCommand(URZ_WorldDebugSession& Session);

// Whether Other is listed among the related observations of Selected: the adapters accept the pair
// and one is the other's parent or requester, or Selected is a cell and Other a positioned non-cell
// strictly inside its XY box.
bool ListsWorldDebugRelatedObservation(const FRZ_WorldDebugEntry& Selected, const FRZ_WorldDebugEntry& Other);

// The inspector's header and details; each draws one frame of its part into the current pass.
void DrawWorldDebugInspectorHeader(URZ_WorldDebugSession& Session);
void DrawWorldDebugInspectorDetails(URZ_WorldDebugSession& Session);

// The "GENERATION TRIGGER" card of a PCG component: how its generation starts, in the trigger's colour.
void DrawWorldDebugPCGTriggerCard(const FRZ_WorldDebugEntry& Entry);

// The card of the map's tooltip for a hovered observation, or for one generated-content item of it.
void DrawWorldDebugHoverCard(URZ_WorldDebugSession* Session, const FString& Key, const FString& ContentKey);
