#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineBaseTypes.h"
#include "Math/Vector2D.h"
#include "Templates/SharedPointer.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

class UConsole;
class UGameInstance;
class ULocalPlayer;
class UWorld;
class SWidget;

// Something shown over the game viewport. The stand-in keeps what is added; nothing draws it.
class FViewportWidgetContent
{
public:
    virtual ~FViewportWidgetContent() = default;
};

// The game's view on a game instance's world: its local players look through it, it owns the
// engine console of the viewport and the content shown over it, ordered by Z-order.
class UGameViewportClient : public UObject
{
    DECLARE_CLASS(UGameViewportClient, UObject)

public:
    struct FContentSlot
    {
        TSharedRef<FViewportWidgetContent> Content;
        int32 ZOrder = 0;
    };

    UGameViewportClient() = default;

    // Binds the client to the game instance (it becomes the viewport of the instance's world context)
    // and makes its console: of ConsoleClass when given, else
    // of the class named by "ConsoleClassName" in "/Script/Engine.Engine" of the engine
    // configuration, else UConsole.
    virtual void Init(UGameInstance* InGameInstance, UClass* ConsoleClass = nullptr);
    // Once a frame, after the worlds ticked (the engine ticks the viewport of every world context).
    virtual void Tick(float DeltaTime) {}
    // The window that shows the viewport lost or regained the keyboard focus.
    virtual void LostFocus() {}
    virtual void ReceivedFocus() {}
    // Makes the local player look through this viewport and its console run lines for it.
    void AddLocalPlayer(ULocalPlayer* Player);

    UGameInstance* GetGameInstance() const { return GameInstance; }
    UWorld* GetWorld() const override;

    // Content above the viewport; a higher Z-order is drawn above. Adding content already there
    // only changes its Z-order.
    void AddViewportWidgetContent(const TSharedRef<FViewportWidgetContent>& Content, int32 ZOrder = 0);
    void RemoveViewportWidgetContent(const TSharedRef<FViewportWidgetContent>& Content);
    bool HasViewportWidgetContent(const FViewportWidgetContent& Content) const;
    // Lowest Z-order first; equal ones in the order they were added.
    const TArray<FContentSlot>& GetViewportWidgets() const { return Contents; }

    // How the viewport takes the mouse; nothing moves here, the settings are kept for who reads them.
    void SetMouseCaptureMode(EMouseCaptureMode Mode) { MouseCaptureMode = Mode; }
    EMouseCaptureMode GetMouseCaptureMode() const { return MouseCaptureMode; }
    void SetHideCursorDuringCapture(bool bInHide) { bHideCursorDuringCapture = bInHide; }
    bool HideCursorDuringCapture() const { return bHideCursorDuringCapture; }
    void SetMouseLockMode(EMouseLockMode Mode) { MouseLockMode = Mode; }
    EMouseLockMode GetMouseLockMode() const { return MouseLockMode; }

    // The windowing layer's widget of the game viewport, when a host made one (none headless).
    TSharedPtr<SWidget> GetGameViewportWidget() const { return GameViewportWidget; }
    void SetGameViewportWidget(TSharedPtr<SWidget> InWidget) { GameViewportWidget = MoveTemp(InWidget); }

    // The size of the viewport in pixels: what the window that shows it reports, 1280x720 without one.
    void GetViewportSize(FVector2D& OutSize) const { OutSize = ViewportSize; }
    void SetViewportSize(const FVector2D& InSize) { ViewportSize = InSize; }

    // The viewport client class the engine configuration names ("GameViewportClientClassName" in
    // "/Script/Engine.Engine"), else UGameViewportClient.
    static UClass* GetConfiguredClass();

    TObjectPtr<UConsole> ViewportConsole;

private:
    TObjectPtr<UGameInstance> GameInstance;
    TArray<FContentSlot> Contents;
    TSharedPtr<SWidget> GameViewportWidget;
    EMouseCaptureMode MouseCaptureMode = EMouseCaptureMode::CapturePermanently;
    EMouseLockMode MouseLockMode = EMouseLockMode::LockOnCapture;
    bool bHideCursorDuringCapture = false;
    FVector2D ViewportSize = FVector2D(1280.0, 720.0);
};
