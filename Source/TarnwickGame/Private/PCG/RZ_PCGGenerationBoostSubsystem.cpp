/*
 * Tracks by name which reasons for a PCG generation boost are active and logs each change.
 */
#include "PCG/RZ_PCGGenerationBoostSubsystem.h"

#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_PCGGenerationBoostSubsystem);

void URZ_PCGGenerationBoostSubsystem::BeginBoost(FName Reason)
{
    // Reasons are held once and not counted, so two begins with the same name are undone by a
    // single end.
    if (ActiveReasons.Contains(Reason)) return;
    ActiveReasons.Add(Reason);
    UE_LOG(LogTarnwick, Log, TEXT("PCG generation boost begin: '%s' (%d active)"), *Reason.ToString(), ActiveReasons.Num());
}

void URZ_PCGGenerationBoostSubsystem::EndBoost(FName Reason)
{
    if (!ActiveReasons.Contains(Reason))
    {
        UE_LOG(LogTarnwick, Warning, TEXT("PCG generation boost end: '%s' was not active."), *Reason.ToString());
        return;
    }
    ActiveReasons.Remove(Reason);
    UE_LOG(LogTarnwick, Log, TEXT("PCG generation boost end: '%s' (%d still active)"), *Reason.ToString(), ActiveReasons.Num());
}
