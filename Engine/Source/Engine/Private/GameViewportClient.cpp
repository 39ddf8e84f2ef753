/*
 * Links a game instance to its viewport, creates the console and keeps an ordered list of widget
 * content. Init must come before AddLocalPlayer if the first player is to become the console's
 * target. The world is looked up through the game instance each time, so it follows map changes.
 */
#include "Engine/GameViewportClient.h"

#include "Engine/Console.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Misc/ConfigCacheIni.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(UGameViewportClient)
    .Property("ViewportConsole", &ThisClass::ViewportConsole, CPF_Transient)
    .Property("GameInstance", &ThisClass::GameInstance, CPF_Transient)
    .Transient();

namespace
{
UClass* ConfiguredConsoleClass()
{
    FString Name;
    if (!GConfig || !GConfig->GetString(TEXT("/Script/Engine.Engine"), TEXT("ConsoleClassName"), Name, GEngineIni) || Name.IsEmpty())
    {
        return nullptr;
    }
    return StaticLoadClass(UConsole::StaticClass(), nullptr, *Name);
}
}

UClass* UGameViewportClient::GetConfiguredClass()
{
    FString Name;
    UClass* Class = nullptr;
    if (GConfig && GConfig->GetString(TEXT("/Script/Engine.Engine"), TEXT("GameViewportClientClassName"), Name, GEngineIni) && !Name.IsEmpty())
    {
        Class = StaticLoadClass(UGameViewportClient::StaticClass(), nullptr, *Name);
    }
    // A missing, unloadable or unrelated class falls back to the base viewport client.
    return Class && Class->IsChildOf(UGameViewportClient::StaticClass()) ? Class : UGameViewportClient::StaticClass();
}

void UGameViewportClient::Init(UGameInstance* InGameInstance, UClass* ConsoleClass)
{
    GameInstance = InGameInstance;
    if (FWorldContext* Context = GameInstance ? GameInstance->GetWorldContext() : nullptr) Context->GameViewport = this;
    UClass* Class = ConsoleClass ? ConsoleClass : ConfiguredConsoleClass();
    // The caller's class comes first, then the configured one; anything not derived from UConsole
    // is replaced by UConsole itself.
    if (!Class || !Class->IsChildOf(UConsole::StaticClass())) Class = UConsole::StaticClass();
    ViewportConsole = NewObject<UConsole>(this, Class);
}

void UGameViewportClient::AddLocalPlayer(ULocalPlayer* Player)
{
    if (!Player) return;
    Player->ViewportClient = this;
    // Only the first player becomes the target; later ones leave it alone.
    if (ViewportConsole && !ViewportConsole->ConsoleTargetPlayer) ViewportConsole->ConsoleTargetPlayer = Player;
}

UWorld* UGameViewportClient::GetWorld() const
{
    return GameInstance ? GameInstance->GetWorld() : nullptr;
}

void UGameViewportClient::AddViewportWidgetContent(const TSharedRef<FViewportWidgetContent>& Content, int32 ZOrder)
{
    // Removing first means that adding content again moves it instead of listing it twice.
    RemoveViewportWidgetContent(Content);
    // Searches from the end so that equal orders keep insertion order: adding 5 to 0, 5, 5, 10
    // gives index 3.
    int32 Position = Contents.Num();
    while (Position > 0 && Contents[Position - 1].ZOrder > ZOrder) --Position;
    Contents.Insert(FContentSlot{Content, ZOrder}, Position);
}

void UGameViewportClient::RemoveViewportWidgetContent(const TSharedRef<FViewportWidgetContent>& Content)
{
    // Content is matched by address, so two equal but separate objects count as different.
    Contents.RemoveAll([&](const FContentSlot& Slot) { return &Slot.Content.Get() == &Content.Get(); });
}

bool UGameViewportClient::HasViewportWidgetContent(const FViewportWidgetContent& Content) const
{
    return Contents.ContainsByPredicate([&](const FContentSlot& Slot) { return &Slot.Content.Get() == &Content; });
}
