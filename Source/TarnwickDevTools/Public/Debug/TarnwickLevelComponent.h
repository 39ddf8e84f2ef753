#pragma once

#include "CoreMinimal.h"
#include "DebugMenu/TarnwickDebugMenu.h"
#include "Debug/TarnwickGameStateActorComponent.h"

// A debug-menu provider for its world whose page and button handling are the scripts': it registers
// while it plays and hands each request to a script event.
class UTarnwickLevelComponent : public UTarnwickGameStateActorComponent, public ITarnwickDebugMenu
{
    DECLARE_CLASS(UTarnwickLevelComponent, UTarnwickGameStateActorComponent)

public:
    UTarnwickLevelComponent() = default;

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    // A fresh page filled by ReceiveGetDebugData.
    FDebugData GetDebugData() override;
    void OnDebugButtonPressed(const FDebugButtonData& Button) override;

    // Script events.
    virtual void ReceiveGetDebugData_Implementation(FDebugData& DebugData) {}
    virtual void ReceiveOnDebugMenuButtonPressed_Implementation(const FDebugButtonData& Button) {}
};
