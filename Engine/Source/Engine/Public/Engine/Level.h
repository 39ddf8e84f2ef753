#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineBaseTypes.h"
#include "UObject/ObjectPtr.h"

class AActor;
class AWorldSettings;
class UWorld;

// A level of a world: its actors in spawn order and the tick functions registered with it.
class ULevel : public UObject
{
    DECLARE_CLASS(ULevel, UObject)

public:
    ULevel() = default;
    ~ULevel() override;

    // Actors of this level in the order they were added; destroyed actors are removed.
    TArray<TObjectPtr<AActor>> Actors;
    TObjectPtr<UWorld> OwningWorld;
    TObjectPtr<AWorldSettings> WorldSettings;
    // False while a streamed level is loaded but not shown: its actors neither tick nor begin play.
    bool bIsVisible = true;

    AWorldSettings* GetWorldSettings(bool bChecked = true) const { return WorldSettings.Get(); }
    void SetWorldSettings(AWorldSettings* NewWorldSettings) { WorldSettings = NewWorldSettings; }
    UWorld* GetWorld() const override;
    bool IsPersistentLevel() const;

    // Tick functions registered with this level, in registration order.
    const TArray<FTickFunction*>& GetTickFunctions() const { return TickFunctions; }

    void BeginDestroy() override;

private:
    friend struct FTickFunction;
    void AddTickFunction(FTickFunction* Function);
    void RemoveTickFunction(FTickFunction* Function);
    void UnregisterAllTickFunctions();

    TArray<FTickFunction*> TickFunctions;
    uint64 NextTickSerial = 1;
};
