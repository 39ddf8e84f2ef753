/*
 * Gives the volume actor a box component, attached to its root and sized from its three size
 * fields.
 */
#include "PCG/RZ_VoxelStampAndPCGVolume.h"

#include "Components/BoxComponent.h"
#include "UObject/ReflectionBuilder.h"

ARZ_VoxelStampAndPCGVolume::ARZ_VoxelStampAndPCGVolume()
{
    BoxComponent = CreateDefaultSubobject<UBoxComponent>(TEXT("BrushComponent"));
    BoxComponent->SetupAttachment(GetRootComponent());
    // The extent is measured from the centre, so a SizeX of 100 makes a box 200 wide.
    BoxComponent->SetBoxExtent(FVector(SizeX, SizeY, SizeZ));
}

IMPLEMENT_CLASS(ARZ_VoxelStampAndPCGVolume)
    .Property("SizeX", &ThisClass::SizeX, CPF_Edit)
    .Property("SizeY", &ThisClass::SizeY, CPF_Edit)
    .Property("SizeZ", &ThisClass::SizeZ, CPF_Edit)
    .Property("BoxComponent", &ThisClass::BoxComponent, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly);
