#pragma once

#include "CoreMinimal.h"

// Writes save files so that a reader never meets half a file: the text goes to a temporary file
// beside the target, which is renamed over the target only when complete. Saves of one path are
// numbered when they start on the game thread; a write whose number is older than the file already
// in place does not replace it, so of two overlapping saves the one started last stays.
namespace RZ_SaveFileWriter
{
// The number of a save of Path that starts now (game thread). Later calls answer larger numbers.
uint64 BeginWrite(const FString& Path);
// Writes Text (encoded as save files are) to a temporary file beside Path and renames it into place,
// unless a later-started save of Path is in place already (then nothing changes and the answer is
// true). False when the file could not be written or renamed; the previous file then stays as it was.
// Any thread.
bool WriteAtomically(const FString& Text, const FString& Path, uint64 Sequence);
// For tests: makes writes fail after their temporary file was written, before the rename, as a
// process killed at that moment would.
void SetFailBeforeRenameForTesting(bool bFail);
}
