#pragma once

#include "CoreMinimal.h"
#include "Templates/SharedPointer.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

class UConsole;
class UGameInstance;
class ULocalPlayer;
class UWorld;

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
    void Init(UGameInstance* InGameInstance, UClass* ConsoleClass = nullptr);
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

    TObjectPtr<UConsole> ViewportConsole;

private:
    TObjectPtr<UGameInstance> GameInstance;
    TArray<FContentSlot> Contents;
};
