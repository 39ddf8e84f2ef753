/*
 * Lets scripts open the invite overlay through the session subsystem. The call walks from the
 * context object to its world, game instance and subsystem, and returns false with a logged error
 * when a link is missing or there is no local player.
 */
#include "FunctionLibraries/OnlineFunctionLibrary.h"

#include "CommonSessionSubsystem.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "UObject/ReflectionBuilder.h"

DEFINE_LOG_CATEGORY_STATIC(LogOnline, Log, All);

bool UOnlineFunctionLibrary::ShowInviteUI(UObject* WorldContextObject, int32 LocalUserNum)
{
    // The online services here are the sessions of this machine, one per game instance; their
    // overlay exists only where a local user can see it.
    const UWorld* World = GEngine ? GEngine->GetWorldFromContextObject(WorldContextObject, EGetWorldErrorMode::ReturnNull) : nullptr;
    const UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
    // A null at an earlier step carries through to here, so the single test below covers a missing
    // engine, world, game instance or subsystem.
    UCommonSessionSubsystem* Online = GameInstance ? GameInstance->GetSubsystem<UCommonSessionSubsystem>() : nullptr;
    if (!Online)
    {
        UE_LOG(LogOnline, Error, TEXT("%s%s"), TEXT("OSS: "), TEXT("ShowInviteUI failed because online subsystem was null."));
        return false;
    }
    // Without local players, as on a dedicated server, the request stops before it reaches the
    // subsystem.
    if (GameInstance->GetNumLocalPlayers() == 0)
    {
        UE_LOG(LogOnline, Error, TEXT("%s%s"), TEXT("OSS: "), TEXT("ShowInviteUI failed because external ui interface was null."));
        return false;
    }
    return Online->ShowInviteUI(LocalUserNum, NAME_GameSession);
}

IMPLEMENT_CLASS(UOnlineFunctionLibrary)
    .Function("ShowInviteUI", &UOnlineFunctionLibrary::ShowInviteUI, FUNC_BlueprintCallable, {"WorldContextObject", "LocalUserNum"});
