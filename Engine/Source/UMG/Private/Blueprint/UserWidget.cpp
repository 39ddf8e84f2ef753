#include "Blueprint/UserWidget.h"

#include "Engine/LocalPlayer.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UUserWidget);

ULocalPlayer* UUserWidget::GetOwningLocalPlayer() const
{
    return OwningLocalPlayer.Get();
}

void UUserWidget::SetOwningLocalPlayer(ULocalPlayer* InLocalPlayer)
{
    OwningLocalPlayer = InLocalPlayer;
}
