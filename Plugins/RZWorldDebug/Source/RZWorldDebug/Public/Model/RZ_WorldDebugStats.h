#pragma once

// The statistics table as the capture spine carries it: the identity of a table template, its
// layer and its completeness with the capture issues that explain it. Columns, rows, values,
// findings and rules are added by the statistics tables themselves; a frame carries its tables by
// value in Stats.

#include "CoreMinimal.h"
#include "Model/RZ_WorldDebugEnums.h"
#include "UObject/NameTypes.h"

struct FRZ_WorldDebugStatGroup
{
    // "layer:" followed by the layer number for a layer table.
    FString Id;
    bool bFollowSelection = false;
    ERZ_WorldDebugLayer Layer = ERZ_WorldDebugLayer::Streaming;
    FString Label;
    FString Scope;
    bool bComplete = true;
    TArray<FRZ_WorldDebugCaptureIssue> CaptureIssues;
    // The table is the statistics table of its Layer.
    bool bLayerTable = false;
    bool bCountLayerRecords = false;
};
