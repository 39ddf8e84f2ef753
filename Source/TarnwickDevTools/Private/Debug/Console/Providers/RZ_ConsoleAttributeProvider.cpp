/*
 * Offers the gameplay attributes of the player's pawn as console values and previews the current
 * and base value of a chosen one. Both paths start from the ability system component on the pawn
 * and go through its spawned attribute sets, using reflection to pick out the properties that hold
 * attribute data. Nothing is stored between calls, so the list follows the pawn the player has at
 * that moment.
 */
#include "Debug/Console/Providers/RZ_ConsoleAttributeProvider.h"

#include "AbilitySystemComponent.h"
#include "AttributeSet.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UnrealType.h"

IMPLEMENT_CLASS(URZ_ConsoleAttributeProvider);

namespace
{
// The component is looked for on the pawn itself, so a player without a pawn, or whose pawn lacks
// the component, gives null and therefore no options and no preview rows.
const UAbilitySystemComponent* AbilitySystemOf(const APlayerController* Player)
{
    const APawn* Pawn = Player ? Player->GetPawn() : nullptr;
    return Pawn ? Pawn->FindComponentByClass<UAbilitySystemComponent>() : nullptr;
}

// An attribute is a property holding gameplay attribute data (or a struct derived from it).
const FStructProperty* AsAttribute(const FProperty* Property)
{
    // CastField gives null for properties that are not structs, and for a null property, so the
    // result of a failed name lookup can be passed in directly. The IsChildOf test is what allows
    // BuildPreview_Implementation to read the value as FGameplayAttributeData.
    const FStructProperty* Struct = CastField<FStructProperty>(Property);
    return Struct && Struct->Struct && Struct->Struct->IsChildOf(FGameplayAttributeData::StaticStruct()) ? Struct : nullptr;
}
}

URZ_ConsoleAttributeProvider::URZ_ConsoleAttributeProvider()
{
    TypeId = TEXT("Attribute");
    Title = TEXT("ATTRIBUTE PREVIEW");
    RefreshSeconds = 1.0f;
}

TArray<FRZ_ConsoleOption> URZ_ConsoleAttributeProvider::Complete_Implementation(const FRZ_ConsoleValueContext& Query) const
{
    TArray<FRZ_ConsoleOption> Options;
    const APlayerController* Player = Query.Player.Get();
    const UAbilitySystemComponent* Abilities = Player && Player->GetWorld() ? AbilitySystemOf(Player) : nullptr;
    if (!Abilities) return Options;
    for (const UAttributeSet* Set : Abilities->GetSpawnedAttributes())
    {
        if (!Set) continue;
        // The iterator includes properties inherited from parent set classes. Two sets with an
        // attribute of the same name yield two options with the same value and identity, and the
        // preview then shows the first set's.
        for (TFieldIterator<FProperty> It(Set->GetClass()); It; ++It)
        {
            if (!AsAttribute(*It)) continue;
            FRZ_ConsoleOption& Option = Options.AddDefaulted_GetRef();
            Option.Value = It->GetName();
            Option.Label = Option.Value;
            Option.Detail = TEXT("Attribute:") + Option.Value;
            Option.Identity = FName(*Option.Value);
        }
    }
    return Options;
}

void URZ_ConsoleAttributeProvider::BuildPreview_Implementation(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleOption& Option, UObject* Asset)
{
    BuildWorldPreview(Context, Option.Value, [&](UWorld& World, APlayerController& Player) {
        const UAbilitySystemComponent* Abilities = AbilitySystemOf(&Player);
        if (!Abilities) return;
        for (const UAttributeSet* Set : Abilities->GetSpawnedAttributes())
        {
            // Names compare without letter case.
            const FStructProperty* Attribute = Set ? AsAttribute(Set->GetClass()->FindPropertyByName(FName(*Option.Value))) : nullptr;
            // A set without the name, or with a property of that name that is not an attribute, is
            // passed over and the next set is tried.
            if (!Attribute) continue;
            // The property only describes where the value lies within its class, so the set
            // instance is needed to reach the actual numbers.
            const FGameplayAttributeData* Data = Attribute->ContainerPtrToValuePtr<FGameplayAttributeData>(Set);
            Add(Option.Value, Set->GetClass()->GetName(), 0);
            Add(TEXT("Current / base"), FString::Printf(TEXT("%g / %g"), Data->GetCurrentValue(), Data->GetBaseValue()), 0);
            Add(TEXT("Operation"), TEXT("SetAttribute applies an override; AddAttribute applies an additive modifier. The first matching attribute set is used."), 0);
            // Stops at the first match so that rows of two sets are not mixed. If no set matches,
            // this lambda adds no rows.
            return;
        }
    });
}
