#include "Blueprint/GameViewportSubsystem.h"

#include "Components/Widget.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UGameViewportSubsystem);

UGameViewportSubsystem* UGameViewportSubsystem::Get(const UObject* WorldContextObject)
{
    if (!WorldContextObject) return nullptr;
    const UGameInstance* GameInstance = Cast<UGameInstance>(WorldContextObject);
    if (!GameInstance)
    {
        if (const ULocalPlayer* Player = Cast<ULocalPlayer>(WorldContextObject)) GameInstance = Player->GetGameInstance();
    }
    if (!GameInstance)
    {
        if (const UWorld* World = WorldContextObject->GetWorld()) GameInstance = World->GetGameInstance();
    }
    return GameInstance ? GameInstance->GetSubsystem<UGameViewportSubsystem>() : nullptr;
}

const UGameViewportSubsystem::FViewportWidget* UGameViewportSubsystem::Find(const UWidget* Widget) const
{
    for (const FViewportWidget& Entry : Widgets)
    {
        if (Widget && Entry.Widget.Get() == Widget) return &Entry;
    }
    return nullptr;
}

bool UGameViewportSubsystem::AddWidget(UWidget* Widget, int32 ZOrder)
{
    if (!Widget || Find(Widget)) return false;
    int32 Index = Widgets.Num();
    while (Index > 0 && Widgets[Index - 1].ZOrder > ZOrder) --Index;
    Widgets.Insert(FViewportWidget{Widget, ZOrder, FVector2D::ZeroVector}, Index);
    return true;
}

void UGameViewportSubsystem::RemoveWidget(UWidget* Widget)
{
    Widgets.RemoveAll([Widget](const FViewportWidget& Entry) { return !Entry.Widget.IsValid() || Entry.Widget.Get() == Widget; });
}

bool UGameViewportSubsystem::IsWidgetAdded(const UWidget* Widget) const
{
    return Find(Widget) != nullptr;
}

TArray<UWidget*> UGameViewportSubsystem::GetWidgets() const
{
    TArray<UWidget*> Result;
    for (const FViewportWidget& Entry : Widgets)
    {
        if (UWidget* Widget = Entry.Widget.Get()) Result.Add(Widget);
    }
    return Result;
}

int32 UGameViewportSubsystem::GetWidgetZOrder(const UWidget* Widget) const
{
    const FViewportWidget* Entry = Find(Widget);
    return Entry ? Entry->ZOrder : 0;
}

void UGameViewportSubsystem::SetWidgetPosition(const UWidget* Widget, FVector2D Position)
{
    if (FViewportWidget* Entry = const_cast<FViewportWidget*>(Find(Widget))) Entry->Position = Position;
}

FVector2D UGameViewportSubsystem::GetWidgetPosition(const UWidget* Widget) const
{
    const FViewportWidget* Entry = Find(Widget);
    return Entry ? Entry->Position : FVector2D::ZeroVector;
}
