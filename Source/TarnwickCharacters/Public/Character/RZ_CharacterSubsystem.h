#pragma once

#include "CoreMinimal.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/WeakObjectPtr.h"

class ACharacter;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(OnCharacterSpawnChange_Signature, ACharacter*, InCharacter);

// The live characters of one class.
struct FRegisteredCharacters
{
    TSet<TWeakObjectPtr<ACharacter>> Characters;
};

// The registry of a world's live characters by class, with the events scripts bind to. The
// character base registers itself at begin play and leaves at end play.
class URZ_CharacterSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_CharacterSubsystem, UWorldSubsystem)

public:
    URZ_CharacterSubsystem() = default;

    static URZ_CharacterSubsystem* Get(const UObject* WorldContextObject);

    // Adds the character to the set of its class and raises OnCharacterSpawned; with authority it
    // then sets the character up (its voxel collision invoker's radius from the navigation settings).
    void BroadcastCharacterSpawn(ACharacter* InCharacter);
    // Raises OnCharacterDespawned, then takes the character out of the set of its class.
    void BroadcastCharacterDespawn(ACharacter* InCharacter);

    // The registered characters of exactly this class that are still alive.
    TArray<ACharacter*> GetCharactersOfClass(const UClass* CharacterClass) const;
    bool IsRegistered(const ACharacter* InCharacter) const;

    OnCharacterSpawnChange_Signature OnCharacterSpawned;
    OnCharacterSpawnChange_Signature OnCharacterDespawned;

    TMap<const UClass*, FRegisteredCharacters> Characters;
};
