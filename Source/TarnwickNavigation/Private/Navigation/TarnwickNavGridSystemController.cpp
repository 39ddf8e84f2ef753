/*
 * Keeps one world grid controller per navigation data asset and remembers which asset each
 * character uses. Controllers are created on first request, ticked from here and torn down
 * together. Both maps are reported to the garbage collector by hand in AddReferencedObjects.
 */
#include "Navigation/TarnwickNavGridSystemController.h"

#include "Navigation/NavGenerationData.h"
#include "Navigation/PurroTrace.h"
#include "Navigation/RZ_WorldGridController.h"
#include "DebugMenu/TarnwickDebugData.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "UObject/GarbageCollection.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(UTarnwickNavGridSystemController);

// Reports the entries of both maps as referenced, which keeps them from being collected while they
// are listed. A new member that holds objects needs the same treatment here or through a reflected
// property.
void UTarnwickNavGridSystemController::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UTarnwickNavGridSystemController* This = static_cast<UTarnwickNavGridSystemController*>(InThis);
    Collector.AddReferencedObjects(This->WorldGridControllers, This);
    Collector.AddReferencedObjects(This->CharacterToNavGenerationDataAsset, This);
    Super::AddReferencedObjects(InThis, Collector);
}

UWorld* UTarnwickNavGridSystemController::GetWorld() const
{
    return GetTypedOuter<UWorld>();
}

void UTarnwickNavGridSystemController::Initialize()
{
    PurroTrace::SetNavigationWorld(GetWorld());
}

void UTarnwickNavGridSystemController::Tick()
{
    // A controller's tick may create controllers of no other asset, but walk a copy all the same.
    TArray<URZ_WorldGridController*> Controllers;
    for (const auto& Pair : WorldGridControllers)
    {
        Controllers.Add(Pair.Value.Get());
    }
    for (URZ_WorldGridController* Controller : Controllers)
    {
        // Checked just before each call, because an earlier controller's tick may have invalidated
        // a later one in the copied list.
        if (IsValid(Controller))
        {
            Controller->Tick();
        }
    }
}

URZ_WorldGridController* UTarnwickNavGridSystemController::FindWorldGridController(const UNavGenerationDataAsset* Asset) const
{
    if (!Asset)
    {
        return nullptr;
    }
    // The map's keys are non-const pointers, so the const is cast away for the lookup only; the
    // asset is not changed.
    const TObjectPtr<URZ_WorldGridController>* Found = WorldGridControllers.Find(const_cast<UNavGenerationDataAsset*>(Asset));
    return Found ? Found->Get() : nullptr;
}

// Returns the controller already stored for the asset, or makes, stores and initializes a new one.
// Two calls with the same asset therefore give the same controller. A null or invalid asset gives
// null and creates nothing.
URZ_WorldGridController* UTarnwickNavGridSystemController::GetOrCreateWorldGridController(const UNavGenerationDataAsset* Asset)
{
    if (!IsValid(Asset))
    {
        return nullptr;
    }
    if (URZ_WorldGridController* Existing = FindWorldGridController(Asset))
    {
        return Existing;
    }
    // This object is the outer, which places the new controller in the same outer chain that
    // GetWorld searches.
    URZ_WorldGridController* Controller = NewObject<URZ_WorldGridController>(this);
    // Stored before Initialize, so a lookup made during initialization already finds it.
    WorldGridControllers.Add(const_cast<UNavGenerationDataAsset*>(Asset), Controller);
    Controller->Initialize(Asset->GetNavGenerationData());
    return Controller;
}

void UTarnwickNavGridSystemController::RegisterCharacterNavGenerationData(ACharacter* Character, UNavGenerationDataAsset* Asset)
{
    if (!Character)
    {
        return;
    }
    // Registering a character again replaces its asset. A null asset is stored too, and the lookup
    // then returns null just as for an unknown character.
    CharacterToNavGenerationDataAsset.Add(Character, Asset);
}

void UTarnwickNavGridSystemController::UnregisterCharacter(const ACharacter* Character)
{
    CharacterToNavGenerationDataAsset.Remove(const_cast<ACharacter*>(Character));
}

UNavGenerationDataAsset* UTarnwickNavGridSystemController::FindCharacterNavGenerationData(const ACharacter* Character) const
{
    if (!Character)
    {
        return nullptr;
    }
    const TObjectPtr<UNavGenerationDataAsset>* Found = CharacterToNavGenerationDataAsset.Find(const_cast<ACharacter*>(Character));
    return Found ? Found->Get() : nullptr;
}

// Clears and marks every valid controller first and empties the map last, as the loop still
// iterates over it.
void UTarnwickNavGridSystemController::DestroyWorldGridControllers()
{
    for (const auto& Pair : WorldGridControllers)
    {
        URZ_WorldGridController* Controller = Pair.Value.Get();
        if (IsValid(Controller))
        {
            // Each grid releases its tile parts and is marked as garbage.
            Controller->ClearGrids();
            Controller->MarkAsGarbage();
        }
    }
    WorldGridControllers.Empty();
}

void UTarnwickNavGridSystemController::AddDebugSections(FDebugData& Page) const
{
    for (const auto& [Asset, Controller] : WorldGridControllers)
    {
        const URZ_WorldGridController* Grid = Controller.Get();
        if (!IsValid(Grid))
        {
            continue;
        }
        FTitleWithParagraph& Section = Page.AddTitle(FText::FromName(Grid->GetNavGenerationData().CollisionProfile));
        Section.Paragraphs.Add(FText::FromString(FString::Printf(TEXT("Active Grids: %d"), Grid->GetGrids().Num())));
        Section.Paragraphs.Add(FText::FromString(FString::Printf(TEXT("Queued Grids: %d"), Grid->GetQueuedTilesPriority().Num())));
    }
}
