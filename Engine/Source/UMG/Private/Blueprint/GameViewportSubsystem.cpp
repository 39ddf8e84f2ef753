/*
 * Keeps track of the widgets placed on the game viewport without a list of its own: the viewport
 * client's content slots are the only state, and each query walks them. AddWidget wraps a widget
 * in FWidgetViewportContent, and Find later matches a slot to its widget through that wrapper.
 * Everything depends on the client that GetGameViewportClient finds, so with no client adds fail,
 * removals do nothing and queries give empty or zero results.
 */
#include "Blueprint/GameViewportSubsystem.h"

#include "Components/Widget.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UGameViewportSubsystem);

// Tries the context as a game instance, then as a local player, then through its world. Null gives
// null, so callers can pass an owning player that was never set.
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

namespace
{
// Gives null for a slot that holds another kind of content, so code walking the client's list must
// check the result.
const FWidgetViewportContent* AsWidgetContent(const UGameViewportClient::FContentSlot& Slot)
{
    return dynamic_cast<const FWidgetViewportContent*>(&Slot.Content.Get());
}
}

UGameViewportClient* UGameViewportSubsystem::GetGameViewportClient() const
{
    const UGameInstance* GameInstance = GetGameInstance();
    if (!GameInstance) return nullptr;
    // The game instance's own client wins; otherwise the first local player that has one supplies
    // it.
    if (UGameViewportClient* Client = GameInstance->GetGameViewportClient()) return Client;
    for (const TObjectPtr<ULocalPlayer>& Player : GameInstance->GetLocalPlayers())
    {
        if (Player && Player->ViewportClient) return Player->ViewportClient.Get();
    }
    return nullptr;
}

const UGameViewportClient::FContentSlot* UGameViewportSubsystem::Find(const UWidget* Widget) const
{
    const UGameViewportClient* Client = GetGameViewportClient();
    // A null widget is turned away here because it would otherwise match a slot whose weak widget
    // pointer has expired.
    if (!Client || !Widget) return nullptr;
    for (const UGameViewportClient::FContentSlot& Slot : Client->GetViewportWidgets())
    {
        const FWidgetViewportContent* Content = AsWidgetContent(Slot);
        if (Content && Content->Widget.Get() == Widget) return &Slot;
    }
    return nullptr;
}

bool UGameViewportSubsystem::AddWidget(UWidget* Widget, int32 ZOrder)
{
    UGameViewportClient* Client = GetGameViewportClient();
    // A widget that is already on the viewport is refused and keeps its present z-order.
    if (!Client || !Widget || Find(Widget)) return false;
    Client->AddViewportWidgetContent(MakeShared<FWidgetViewportContent>(Widget), ZOrder);
    return true;
}

void UGameViewportSubsystem::RemoveWidget(UWidget* Widget)
{
    UGameViewportClient* Client = GetGameViewportClient();
    if (!Client) return;
    // Matches are gathered first, because removing content inside the loop would change the list
    // being walked.
    TArray<TSharedRef<FViewportWidgetContent>> Gone;
    for (const UGameViewportClient::FContentSlot& Slot : Client->GetViewportWidgets())
    {
        const FWidgetViewportContent* Content = AsWidgetContent(Slot);
        // Slots whose widget no longer exists are swept out too, whichever widget was asked for.
        if (Content && (!Content->Widget.IsValid() || Content->Widget.Get() == Widget)) Gone.Add(Slot.Content);
    }
    for (const TSharedRef<FViewportWidgetContent>& Content : Gone) Client->RemoveViewportWidgetContent(Content);
}

bool UGameViewportSubsystem::IsWidgetAdded(const UWidget* Widget) const
{
    return Find(Widget) != nullptr;
}

TArray<UWidget*> UGameViewportSubsystem::GetWidgets() const
{
    TArray<UWidget*> Result;
    const UGameViewportClient* Client = GetGameViewportClient();
    if (!Client) return Result;
    for (const UGameViewportClient::FContentSlot& Slot : Client->GetViewportWidgets())
    {
        const FWidgetViewportContent* Content = AsWidgetContent(Slot);
        if (UWidget* Widget = Content ? Content->Widget.Get() : nullptr) Result.Add(Widget);
    }
    return Result;
}

int32 UGameViewportSubsystem::GetWidgetZOrder(const UWidget* Widget) const
{
    const UGameViewportClient::FContentSlot* Slot = Find(Widget);
    // 0 is also a valid z-order; IsWidgetAdded tells the two cases apart.
    return Slot ? Slot->ZOrder : 0;
}

void UGameViewportSubsystem::SetWidgetPosition(const UWidget* Widget, FVector2D Position)
{
    if (const UGameViewportClient::FContentSlot* Slot = Find(Widget))
    {
        // The static_cast relies on Find returning only slots that passed the dynamic_cast in
        // AsWidgetContent. A widget that has not been added is ignored, so add it before placing
        // it.
        static_cast<FWidgetViewportContent&>(Slot->Content.Get()).Position = Position;
    }
}

FVector2D UGameViewportSubsystem::GetWidgetPosition(const UWidget* Widget) const
{
    const UGameViewportClient::FContentSlot* Slot = Find(Widget);
    return Slot ? AsWidgetContent(*Slot)->Position : FVector2D::ZeroVector;
}
