#include "Blueprint/UserWidget.h"

#include "Blueprint/GameViewportSubsystem.h"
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

void UUserWidget::AddToViewport(int32 ZOrder)
{
    if (UGameViewportSubsystem* Viewport = UGameViewportSubsystem::Get(GetOwningLocalPlayer())) Viewport->AddWidget(this, ZOrder);
}

void UUserWidget::SetPositionInViewport(FVector2D Position, bool bRemoveDPIScale)
{
    UGameViewportSubsystem* Viewport = UGameViewportSubsystem::Get(GetOwningLocalPlayer());
    if (!Viewport) return;
    Viewport->SetWidgetPosition(this, bRemoveDPIScale ? Position / static_cast<double>(Viewport->GetViewportScale()) : Position);
}

bool UUserWidget::IsInViewport() const
{
    const UGameViewportSubsystem* Viewport = UGameViewportSubsystem::Get(GetOwningLocalPlayer());
    return Viewport && Viewport->IsWidgetAdded(this);
}

void UUserWidget::RemoveFromParent()
{
    if (UGameViewportSubsystem* Viewport = UGameViewportSubsystem::Get(GetOwningLocalPlayer())) Viewport->RemoveWidget(this);
    Super::RemoveFromParent();
}
