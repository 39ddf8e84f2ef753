#pragma once

#include "CoreMinimal.h"
#include "Math/Transform.h"
#include "Templates/Function.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

class APlayerController;
class UGameInstance;
class UWorld;

// The game's viewport client of one game instance. The program runs headless, so nothing draws:
// the client keeps the world-rendering switch the world-creation tasks turn off and on, hands the
// players' view points to the significance update every frame, and releases held keys when the
// window loses focus.
class UTarnwickGameViewportClient : public UObject
{
    DECLARE_CLASS(UTarnwickGameViewportClient, UObject)

public:
    UTarnwickGameViewportClient() = default;

    void Init(UGameInstance* InOwningGameInstance);
    // After the frame: the significance update with the view of every player controller.
    void Tick(float DeltaTime);
    // The window lost focus: every player controller of the world lets go of its held keys.
    void LostFocus();
    // The window has focus again. (No UI action router exists to apply its input configuration.)
    void ReceivedFocus() {}

    UGameInstance* GetGameInstance() const { return OwningGameInstance; }
    UWorld* GetWorld() const override;

    // The viewport client of a game instance, or null.
    static UTarnwickGameViewportClient* FindFor(const UGameInstance& GameInstance);
    // Binds the world-rendering tasks' switch to the game instance's viewport client.
    static void BindWorldRenderingFlag();
    static void UnbindWorldRenderingFlag();
    // Releases the keys the controller's local player holds.
    static void FlushPressedKeys(APlayerController& Controller);

    // The view points (rotation, location, unit scale) of the world's player controllers, in the
    // world's order, reach the significance manager through this (the engine has none yet).
    using FSignificanceUpdate = TFunction<void(UWorld& World, const TArray<FTransform>& ViewPoints)>;
    static FSignificanceUpdate UpdateSignificance;

    // While set, the world is not drawn.
    bool bDisableWorldRendering = false;
    TObjectPtr<UGameInstance> OwningGameInstance;

private:
    void UpdateSignificanceManager();

    TWeakObjectPtr<APlayerController> CachedPlayerController;
};
