// A world whose creation has finished asks its mesh-blend activator to restart, so the blends take in the
// generated terrain (before the world's own creation-finished event, as the world creation did itself).
// The new world's report tells what the activator holds of it.

#include "EngineUtils.h"
#include "MeshBlendActivatorSubsystem.h"
#include "MeshBlendNames.h"
#include "System/TarnwickSummaryLines.h"
#include "World/RZ_WorldCreationSubsystem.h"

namespace
{
void RestartMeshBlend(UWorld* World)
{
    if (UMeshBlendActivatorSubsystem* MeshBlend = UMeshBlendActivatorSubsystem::GetInstance(World)) MeshBlend->RequestRestart();
}

const FDelegateHandle GMeshBlendRestartOnWorldCreation = URZ_WorldCreationSubsystem::OnAnyWorldCreationFinished().AddStatic(&RestartMeshBlend);

// "Mesh blend: 240 actors checked, 12 blended, 3 waiting, 0 to check": the world's actors the activator
// has checked against their blend options since it last started over (the restart above), the actors
// that carry blend ids, those waiting for activation near the view, and those not yet checked.
FString DescribeMeshBlend(UWorld* World)
{
    const UMeshBlendActivatorSubsystem* MeshBlend = UMeshBlendActivatorSubsystem::GetInstance(World);
    const UMeshBlendActivatorLogic* Logic = MeshBlend ? MeshBlend->GetLogic() : nullptr;
    if (!Logic) return FString(TEXT("Mesh blend: no activator"));
    int32 Blended = 0;
    for (TActorIterator<AActor> It(World); It; ++It) Blended += It->Tags.Contains(MeshBlendNames::AutoBlendHasPrimitiveData) ? 1 : 0;
    return FString::Printf(TEXT("Mesh blend: %d actors checked, %d blended, %d waiting, %d to check"), Logic->NumActorsChecked, Blended,
                           Logic->ActorInformationQueue.Num(), Logic->ActorsToCheckQueue.Num());
}

const FTarnwickSummaryLine GMeshBlendLine(TEXT("MeshBlend.Activator"), {{ETarnwickReport::NewWorld, 750}}, &DescribeMeshBlend);
}
