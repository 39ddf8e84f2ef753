#include "Game/TarnwickGameMode.h"

#include "EngineUtils.h"
#include "Engine/World.h"
#include "Game/TarnwickFrameworkComponents.h"
#include "Save/RZ_AutoSaveComponent.h"
#include "Game/TarnwickWorldSettings.h"
#include "GameFramework/PlayerStart.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ARZ_GameSession);
IMPLEMENT_CLASS(ATarnwickGameMode)
    .Property("AutoSaveComponent", &ThisClass::AutoSaveComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly);
IMPLEMENT_CLASS(ATarnwickWorldSettings)
    .Property("ForceWaitNavigationGeneration", &ThisClass::ForceWaitNavigationGeneration, CPF_Edit)
    .Property("WaitWithGenerationTime", &ThisClass::WaitWithGenerationTime, CPF_Edit);

ATarnwickGameMode::ATarnwickGameMode()
{
    GameSessionClass = ARZ_GameSession::StaticClass();
    AutoSaveComponent = CreateDefaultSubobject<URZ_AutoSaveComponent>(TEXT("AutoSaveComponent"));
}

bool ATarnwickGameMode::AllowCheats(APlayerController* P)
{
    return true;
}

bool ATarnwickGameMode::ReadyToStartMatch()
{
    UWorld* World = GetWorld();
    if (!World) return false;
    for (TActorIterator<APlayerStart> It(World); It; ++It)
    {
        if (IsValid(*It)) return true;
    }
    return false;
}
