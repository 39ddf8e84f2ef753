/*
 * Keeps a register of characters grouped by class and tells listeners when one spawns or despawns.
 * A character is filed under its exact class, so asking for a parent class does not return
 * instances of its children. References are weak: a destroyed character may still have an entry,
 * which GetCharactersOfClass skips.
 */
#include "Character/RZ_CharacterSubsystem.h"

#include "DeveloperSettings/TarnwickNavigationDeveloperSettings.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelStampComponent.h"

IMPLEMENT_CLASS(URZ_CharacterSubsystem)
    .Property("OnCharacterSpawned", &ThisClass::OnCharacterSpawned, CPF_BlueprintAssignable)
    .Property("OnCharacterDespawned", &ThisClass::OnCharacterDespawned, CPF_BlueprintAssignable);

URZ_CharacterSubsystem* URZ_CharacterSubsystem::Get(const UObject* WorldContextObject)
{
    const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    return World ? World->GetSubsystem<URZ_CharacterSubsystem>() : nullptr;
}

void URZ_CharacterSubsystem::BroadcastCharacterSpawn(ACharacter* InCharacter)
{
    if (!IsValid(InCharacter)) return;
    // Registered before the broadcast, so a listener that queries the register already finds the
    // character. The first character of a class creates its set.
    Characters.FindOrAdd(InCharacter->GetClass()).Characters.Add(InCharacter);
    OnCharacterSpawned.Broadcast(InCharacter);

    // The collision invokers are set up only where the character has authority.
    if (!InCharacter->HasAuthority()) return;
    // The navigation invoker and the primitives' navigation relevance wait for the engine's
    // navigation system; the voxel collision invoker is set here.
    if (const UTarnwickNavigationDeveloperSettings* Settings = UTarnwickNavigationDeveloperSettings::Get())
    {
        TArray<UVoxelCollisionInvokerComponent*> Invokers;
        InCharacter->GetComponents(Invokers);
        for (UVoxelCollisionInvokerComponent* Invoker : Invokers)
        {
            if (Invoker) Invoker->Radius = Settings->VoxelLandscapeCollisionInvokerRadius;
        }
    }
}

void URZ_CharacterSubsystem::BroadcastCharacterDespawn(ACharacter* InCharacter)
{
    if (!IsValid(InCharacter)) return;
    // Announced before removal, so listeners still find the character registered.
    OnCharacterDespawned.Broadcast(InCharacter);
    FRegisteredCharacters* Set = Characters.Find(InCharacter->GetClass());
    if (!Set)
    {
        UE_LOG(LogTarnwick, Error, TEXT("%s When despawning character %s, no matching Set was found"),
               TEXT("URZ_CharacterSubsystem::BroadcastCharacterDespawn"), *InCharacter->GetName());
        return;
    }
    Set->Characters.Remove(InCharacter);
}

TArray<ACharacter*> URZ_CharacterSubsystem::GetCharactersOfClass(const UClass* CharacterClass) const
{
    TArray<ACharacter*> Result;
    if (const FRegisteredCharacters* Set = Characters.Find(CharacterClass))
    {
        for (const TWeakObjectPtr<ACharacter>& Character : Set->Characters)
        {
            if (ACharacter* Live = Character.Get()) Result.Add(Live);
        }
    }
    return Result;
}

bool URZ_CharacterSubsystem::IsRegistered(const ACharacter* InCharacter) const
{
    const FRegisteredCharacters* Set = InCharacter ? Characters.Find(InCharacter->GetClass()) : nullptr;
    // The cast only serves to build the weak key for the lookup; the character is not changed.
    return Set && Set->Characters.Contains(TWeakObjectPtr<ACharacter>(const_cast<ACharacter*>(InCharacter)));
}
