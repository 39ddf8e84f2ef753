/*
 * Registers two cave hall actor classes, one of which carries a box sized from its own fields.
 */
#include "Actors/RZ_CaveHallActor.h"

#include "Components/BoxComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ARZ_CaveHallActor);

IMPLEMENT_CLASS(AARZ_CaveHallActor)
    .Property("SizeX", &ThisClass::SizeX, CPF_Edit | CPF_BlueprintVisible)
    .Property("SizeY", &ThisClass::SizeY, CPF_Edit | CPF_BlueprintVisible)
    .Property("SizeZ", &ThisClass::SizeZ, CPF_Edit | CPF_BlueprintVisible)
    .Property("BoxComponent", &ThisClass::BoxComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly);

AARZ_CaveHallActor::AARZ_CaveHallActor()
{
    BoxComponent = CreateDefaultSubobject<UBoxComponent>(TEXT("BrushComponent"));
    BoxComponent->SetupAttachment(RootComponent);
    // Box extents are half sizes: a SizeX of 100 gives a box 200 wide. The values are those
    // present at construction.
    BoxComponent->SetBoxExtent(FVector(SizeX, SizeY, SizeZ));
}
