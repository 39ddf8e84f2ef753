/*
 * Builds two one-line world summaries, one counting structure pieces and one listing recipes, and
 * registers them for new-world, host-end and client-end reports. Both walk the world's actors
 * afresh on each call and keep no state between reports.
 */
#include "Construction/RZ_StructureReport.h"

#include "Construction/RZ_StructureGridActor.h"
#include "Crafting/RZ_ReplicatedRecipeList.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "System/TarnwickSummaryLines.h"
#include "UObject/UnrealType.h"

namespace
{
// What the world's structures and recipes are: as the world is made, at a host's end and at a client's.
const FTarnwickSummaryLine GStructuresLine(TEXT("Construction.Structures"),
                                           {{ETarnwickReport::NewWorld, 600}, {ETarnwickReport::HostEnd, 200}, {ETarnwickReport::ClientEnd, 400}},
                                           &RZStructureReport::DescribeStructures);
const FTarnwickSummaryLine GRecipesLine(TEXT("Construction.Recipes"),
                                        {{ETarnwickReport::NewWorld, 700}, {ETarnwickReport::HostEnd, 300}, {ETarnwickReport::ClientEnd, 500}},
                                        &RZStructureReport::DescribeRecipes);
}

// Counts records over the grid actors that are not being destroyed. A piece without a support
// visual, or with zero support, adds to Pieces but not to Supported. A null world gives zeros.
FRZ_StructureCounts RZStructureReport::CountStructures(const UWorld* World)
{
    FRZ_StructureCounts Counts;
    if (!World) return Counts;
    for (TActorIterator<ARZ_StructureGridActor> It(const_cast<UWorld*>(World)); It; ++It)
    {
        const ARZ_StructureGridActor* Grid = *It;
        if (!IsValid(Grid) || Grid->IsActorBeingDestroyed()) continue;
        for (const FStructureRecord& Record : Grid->StructureRecords.Items)
        {
            ++Counts.Pieces;
            const FStructureSupportVisual* Visual = Grid->FindSupportVisual(Record.StructureId);
            if (Visual && Visual->Support > 0.0f) ++Counts.Supported;
        }
    }
    return Counts;
}

FString RZStructureReport::DescribeStructures(const UWorld* World)
{
    const FRZ_StructureCounts Counts = CountStructures(World);
    return FString::Printf(TEXT("Structures: %d pieces, %d supported"), Counts.Pieces, Counts.Supported);
}

// Finds recipe lists by reflection, so any actor class with such a property is covered without
// being named here.
FString RZStructureReport::DescribeRecipes(const UWorld* World)
{
    TArray<FString> Names;
    for (TActorIterator<AActor> It(const_cast<UWorld*>(World)); World && It; ++It)
    {
        const AActor* Actor = *It;
        if (!IsValid(Actor) || Actor->IsActorBeingDestroyed()) continue;
        for (const FStructProperty* Property : TFieldRange<FStructProperty>(Actor->GetClass()))
        {
            // The exact type match is what makes the typed pointer below valid. Properties of
            // other struct types, and lists nested inside them, are passed over.
            if (Property->Struct != FRZ_ReplicatedRecipeList::StaticStruct()) continue;
            const auto& List = *Property->ContainerPtrToValuePtr<FRZ_ReplicatedRecipeList>(Actor);
            for (const FPrimaryAssetId& Recipe : URZ_ReplicatedRecipeListMixin::GetRecipes(List)) Names.AddUnique(Recipe.ToString());
        }
    }
    // Sorted so that the text does not depend on the order in which actors are met; a recipe found
    // on two actors was already added only once.
    Names.Sort();
    return TEXT("Recipes: ") + (Names.IsEmpty() ? FString(TEXT("none")) : FString::Join(Names, TEXT(", ")));
}
