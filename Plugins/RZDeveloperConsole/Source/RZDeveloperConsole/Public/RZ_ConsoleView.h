#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Misc/DateTime.h"
#include "RZ_ConsoleRecords.h"

// What the console view's layout reads besides the console's own state.
namespace RZ_Console
{
// The colour a message of that level is drawn in.
FLinearColor GetOutputColor(ERZ_ConsoleOutputLevel Level);
// Length characters of a record's output from Offset (carriage returns removed), with the level
// and category of the span that covers Offset (Log and none between spans).
FRZ_ConsoleOutputMessage GetRecordOutput(const FRZ_ConsoleRecord& Record, int32 Offset, int32 Length);
// "12s ago", "3m ago", "5h ago", "2d ago" from an ISO 8601 time; empty for a time that does not parse.
FString TimeAgo(const FString& Timestamp, const FDateTime& Now = FDateTime::UtcNow());
}
