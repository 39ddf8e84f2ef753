// A world whose creation has finished asks its mesh-blend activator to restart, so the blends take in the
// generated terrain (before the world's own creation-finished event, as the world creation did itself).

#include "MeshBlendActivatorSubsystem.h"
#include "World/RZ_WorldCreationSubsystem.h"

namespace
{
void RestartMeshBlend(UWorld* World)
{
    if (UMeshBlendActivatorSubsystem* MeshBlend = UMeshBlendActivatorSubsystem::GetInstance(World)) MeshBlend->RequestRestart();
}

const FDelegateHandle GMeshBlendRestartOnWorldCreation = URZ_WorldCreationSubsystem::OnAnyWorldCreationFinished().AddStatic(&RestartMeshBlend);
}
