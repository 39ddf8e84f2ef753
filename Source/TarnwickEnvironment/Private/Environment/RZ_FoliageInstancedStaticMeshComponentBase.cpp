/*
 * Applies the static mesh's stored settings to the component at three points of its life:
 * registration, initialisation and begin play. Each hook lets the base class run first and then
 * calls the same helper, which must therefore tolerate being repeated.
 */
#include "Environment/RZ_FoliageInstancedStaticMeshComponentBase.h"

#include "Engine/StaticMesh.h"
#include "Libraries/RZ_StaticMeshFunctionLibrary.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_FoliageInstancedStaticMeshComponentBase);

void URZ_FoliageInstancedStaticMeshComponentBase::OnRegister()
{
    Super::OnRegister();
    ApplyMeshSettings();
}

// The engine calls this just for components that ask for initialisation, so the other two hooks
// cannot depend on it.
void URZ_FoliageInstancedStaticMeshComponentBase::InitializeComponent()
{
    Super::InitializeComponent();
    ApplyMeshSettings();
}

void URZ_FoliageInstancedStaticMeshComponentBase::BeginPlay()
{
    Super::BeginPlay();
    ApplyMeshSettings();
}

void URZ_FoliageInstancedStaticMeshComponentBase::ApplyMeshSettings()
{
    UStaticMesh* Mesh = GetStaticMesh();
    if (!IsValid(Mesh)) return;
    // A mesh without collision data has no profile to give; the component keeps its own.
    URZ_StaticMeshFunctionLibrary::ApplyStaticMeshActorSettings(Mesh, this, Mesh->GetBodySetup() != nullptr);
}
