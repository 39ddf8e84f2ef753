#pragma once

// The inspector: the right-hand panel of the debugger window. Its header names the selection and
// holds the filter box; its details list the selected observation's rows (its facts, the adapters'
// sections, related observations, its console command) and the capture's omissions and availability.
// Everything is drawn each frame from the session; clicks take effect after the pass. Also here: the
// map's hover card, the map's context menu of a point and the console-command runner with its local
// allow-list.
//
// A frame may come from a peer: an observation's Command and Arguments are then outside input. Run is
// offered only for a frame captured here, or for a command that a local provider put on the allow-list
// with an argument that provider knows; the argument loses control characters, line breaks, double
// quotes and command separators, and a line above 4,096 characters is never sent.

#include "Components/EditableTextBox.h"
#include "CoreMinimal.h"
#include "Model/RZ_WorldDebugRegistry.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "Templates/Function.h"
#include "UI/RZ_WorldDebugNativeWidgets.h"
#include "UObject/ObjectPtr.h"

#include <optional>

class UButton;
class URZ_WorldDebugSession;
class URZ_WorldDebugWindow;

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

// The look of the inspector's filter box, made once: dark rounded boxes (corner radius 3, 1-wide
// outlines muted at rest, accent hovered and focused), padding 8 x 5, the regular face at size 10 in
// the text colour.
const FEditableTextBoxStyle& MakeWorldDebugFilterTextBoxStyle();

// The inspector's header and details; each draws one frame of its part into the current pass. The
// header ends with the filter box (key "inspector.filter"), bound to the session's filter text both
// ways, with the hint "Filter properties by name or value..." while it is empty.
void DrawWorldDebugInspectorHeader(URZ_WorldDebugSession& Session);
void DrawWorldDebugInspectorDetails(URZ_WorldDebugSession& Session);

// The "GENERATION TRIGGER" card of a PCG component: how its generation starts, in the trigger's colour.
void DrawWorldDebugPCGTriggerCard(const FRZ_WorldDebugEntry& Entry);

// The card of the map's tooltip for a hovered observation, or for one generated-content item of it.
void DrawWorldDebugHoverCard(URZ_WorldDebugSession* Session, const FString& Key, const FString& ContentKey);

// A point as the context menu shows it: "V(X=1.00, Y=-2.50, Z=0.00)", two decimals, "V(0)" for the
// zero vector.
FString FormatWorldDebugCompactVector(const FVector& Point);

// The map's context menu of the point last right-clicked: a 255-wide popup with the "World position"
// header, the point, and the session's camera and travel actions for it. The map widget makes one at
// every right click and sets its Window; nothing is drawn without a window or its session.
class URZ_WorldDebugContextMenu : public URZ_WorldDebugEmmsWidget
{
    DECLARE_CLASS(URZ_WorldDebugContextMenu, URZ_WorldDebugEmmsWidget)

public:
    URZ_WorldDebugContextMenu() = default;

    void DrawWidget_Implementation() override { Draw(); }
    void Draw();

    // A command row of the menu: the debugger's button without the numeric suffix split. True when
    // it was clicked since the previous frame.
    static bool AddCommand(const FString& Label, const FString& Badge, const FString& Key, bool bHighlighted, UButton** OutButton = nullptr);

    TObjectPtr<URZ_WorldDebugWindow> Window;
};
