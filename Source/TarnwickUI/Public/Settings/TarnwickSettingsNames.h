#pragma once

#include "CoreMinimal.h"
#include "Internationalization/Text.h"

namespace TarnwickSettingsNames
{
// The save slot of the local player's shared settings.
const FString SharedSettingsSaveSlot = TEXT("SharedGameSettings");

// Shown for a key mapping the settings do not know.
const FText UnknownMappingName = NSLOCTEXT("RZ_GameSettings", "RZErrors_UnknownMappingName", "Unknown Mapping");
}
