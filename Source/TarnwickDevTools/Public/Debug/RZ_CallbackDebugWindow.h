#pragma once

#include "CoreMinimal.h"

class URZ_CallbackSubsystem;
struct FRZ_CallbackHistoryRecord;

// The "Callback System" debug window of a world's callback subsystem: the "History" tab lists the
// recorded emissions newest first, each with a button that emits it again; the "State" tab lists
// every category with native listeners, its registrations and its own history. Drawn with ImGui
// inside the current window; game thread only.
struct FRZ_CallbackDebugWindow
{
    static void DrawHistoryTab(URZ_CallbackSubsystem& Subsystem);
    static void DrawStateTab(URZ_CallbackSubsystem& Subsystem);
    // Draws one record; true when its "Retrigger" button was pressed.
    static bool DrawHistoryRecord(const FRZ_CallbackHistoryRecord& Record);
};
