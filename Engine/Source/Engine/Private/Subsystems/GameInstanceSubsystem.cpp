/*
 * Finds a subsystem's game instance through its outer object, and its world through that instance;
 * a different or missing outer gives null for both.
 */
#include "Subsystems/GameInstanceSubsystem.h"

#include "Engine/GameInstance.h"
#include "Templates/Casts.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UGameInstanceSubsystem)
    .Abstract();

UGameInstance* UGameInstanceSubsystem::GetGameInstance() const
{
    return Cast<UGameInstance>(GetOuter());
}

UWorld* UGameInstanceSubsystem::GetWorld() const
{
    UGameInstance* GameInstance = GetGameInstance();
    return GameInstance ? GameInstance->GetWorld() : nullptr;
}
