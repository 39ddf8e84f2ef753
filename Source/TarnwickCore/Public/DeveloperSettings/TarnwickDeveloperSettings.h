#pragma once

#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"

// When a cheat of the developer settings runs.
enum class ECheatExecutionTime : uint8
{
    // When the cheat manager is created.
    OnCheatManagerCreated = 0,
    // When the player's pawn is possessed.
    OnPlayerPawnPossession = 1,
};
DECLARE_ENUM(ECheatExecutionTime)

struct FTarnwickCheatToRun
{
    DECLARE_STRUCT(FTarnwickCheatToRun)

    bool Enabled = false;
    ECheatExecutionTime Phase = ECheatExecutionTime::OnCheatManagerCreated;
    // The cheat command.
    FString Cheat;
};

// Developer-only options of the game.
class UTarnwickDeveloperSettings : public UDeveloperSettings
{
    DECLARE_CLASS(UTarnwickDeveloperSettings, UDeveloperSettings)

public:
    UTarnwickDeveloperSettings();

    bool TestFullGameFlowInPIE = false;
    bool SkipLoadingCosmeticBackgroundsInPIE = false;
    FString DeveloperCulture;
    bool EnableCheatsToRun = false;
    TArray<FTarnwickCheatToRun> CheatsToRun;
};
