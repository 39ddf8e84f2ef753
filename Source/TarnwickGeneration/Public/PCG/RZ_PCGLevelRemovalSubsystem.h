#pragma once

#include "CoreMinimal.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/WeakObjectPtrTemplates.h"

class ULevel;
class UPCGComponent;
class UWorld;

// Keeps the runtime generation scheduler away from the PCG components of a level that is leaving the
// world: when the level's removal begins, its active runtime-triggered components are deactivated (their
// flag only, nothing is cleaned up) and remembered; when the same level is added back they are
// activated again. Game and play-in-editor worlds only.
class URZ_PCGLevelRemovalSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_PCGLevelRemovalSubsystem, UWorldSubsystem)

public:
    URZ_PCGLevelRemovalSubsystem() = default;

    bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;
    // Listens to the engine's level notifications (FWorldDelegates) while the subsystem lives.
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    // The handlers of the engine's level notifications: before a level is removed from a world, and
    // after one was added to it.
    void OnPreLevelRemoved(ULevel* Level, UWorld* World);
    void OnLevelAdded(ULevel* Level, UWorld* World);

    int32 GetNumDeactivatedComponents() const { return DeactivatedComponents.Num(); }

private:
    TArray<TWeakObjectPtr<UPCGComponent>> DeactivatedComponents;
};
