#pragma once

#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "UObject/WeakObjectPtrTemplates.h"

class ULocalPlayer;

// A widget made of other widgets. The owner runs the lifecycle: pre-construction (also at design
// time), construction when it is shown, a tick per frame, destruction when it leaves the screen.
class UUserWidget : public UWidget
{
    DECLARE_CLASS(UUserWidget, UWidget)

public:
    UUserWidget() = default;

    virtual void NativePreConstruct() {}
    virtual void NativeConstruct() {}
    virtual void NativeTick(float InDeltaTime) {}
    virtual void NativeDestruct() {}

    // The local player the widget was made for; null for a widget of no player.
    ULocalPlayer* GetOwningLocalPlayer() const;
    void SetOwningLocalPlayer(ULocalPlayer* InLocalPlayer);
    // Whether the widget is being shown in a widget editor rather than in the game.
    bool IsDesignTime() const { return bDesignTime; }
    void SetDesignTime(bool bInDesignTime) { bDesignTime = bInDesignTime; }

private:
    TWeakObjectPtr<ULocalPlayer> OwningLocalPlayer;
    bool bDesignTime = false;
};
