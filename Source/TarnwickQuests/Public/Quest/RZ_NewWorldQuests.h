#pragma once

#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"
#include "GameplayTagContainer.h"

class APlayerState;
class UWorld;

// The quests a newly created world starts for its first player (a continued world has its own
// quest state from its save).
class URZ_NewWorldQuestSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_NewWorldQuestSettings, UDeveloperSettings)

public:
    URZ_NewWorldQuestSettings() = default;

    TArray<FGameplayTag> Quests;
};

namespace RZNewWorldQuests
{
// Starts each configured quest whose start conditions hold, for Player, on the server or
// standalone; answers the quests that are active or completed afterwards. A quest that is
// unknown or whose conditions fail is logged and left waiting.
TArray<FGameplayTag> StartNewWorldQuests(UWorld* World, APlayerState* Player);

// One line per quest the world's quest state knows, in load order, as this machine sees it:
// "Quest <tag> '<name>': <state>; <objective>: <state>, ..." where a quest is "not started",
// "active", "ready to turn in" or "completed" and an objective "waiting", "active" or "done".
TArray<FString> DescribeQuests(const UWorld* World);
}
