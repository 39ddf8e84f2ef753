#pragma once

#include "CommonGameViewportClient.h"
#include "CoreMinimal.h"
#include "Templates/Function.h"
#include "UObject/WeakObjectPtrTemplates.h"

class APlayerController;
class UGameInstance;
class UWorld;

// The game's viewport client of one game instance (the engine configuration names it). The program
// runs headless, so nothing draws: the client keeps the world-rendering switch the world-creation
// tasks turn off and on, hands the players' view points to the world's significance manager every
// frame, gives the viewport the engine's plain console while the developer console does not exist,
// releases held keys when the window loses focus and applies each player's UI input configuration
// again when it regains it.
class UTarnwickGameViewportClient : public UCommonGameViewportClient
{
    DECLARE_CLASS(UTarnwickGameViewportClient, UCommonGameViewportClient)

public:
    UTarnwickGameViewportClient() = default;

    // As the engine's, except that without the developer console the viewport's console is a plain
    // UConsole whatever class the configuration (or ConsoleClass) names.
    void Init(UGameInstance* InGameInstance, UClass* ConsoleClass = nullptr) override;
    // After the frame: the significance manager gets the view of every player controller.
    void Tick(float DeltaTime) override;
    // The window lost focus: every player controller of the world lets go of its held keys.
    void LostFocus() override;
    // The window has focus again: every local player's UI action router applies its input
    // configuration again.
    void ReceivedFocus() override;

    // The viewport client of a game instance, or null.
    static UTarnwickGameViewportClient* FindFor(const UGameInstance& GameInstance);
    // Binds the world-rendering tasks' switch to the game instance's viewport client.
    static void BindWorldRenderingFlag();
    static void UnbindWorldRenderingFlag();
    // Releases the keys the controller's local player holds.
    static void FlushPressedKeys(APlayerController& Controller);

    // Whether the developer console exists in this process; the developer tools bind it. While
    // nothing is bound there is none.
    static TFunction<bool()> IsDeveloperConsoleEnabled;

    // While set, the world is not drawn.
    bool bDisableWorldRendering = false;

private:
    void UpdateSignificanceManager();

    // The first local player's controller, taken on the first tick that finds one.
    TWeakObjectPtr<APlayerController> CachedPlayerController;
};
