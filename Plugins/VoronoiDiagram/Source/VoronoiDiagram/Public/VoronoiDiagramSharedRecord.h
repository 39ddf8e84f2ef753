#pragma once

#include "CoreMinimal.h"

// The plugin's shared record, made once while the program loads: an index field that starts at
// -1 (none), followed by zeroed storage.
struct FVoronoiDiagramSharedRecord
{
    int32 Index = -1;
    uint8 Storage[28] = {};
};

// The record created at load; never null.
const TSharedPtr<FVoronoiDiagramSharedRecord>& GetVoronoiDiagramSharedRecord();
