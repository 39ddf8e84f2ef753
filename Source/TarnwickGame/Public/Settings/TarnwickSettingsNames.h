#pragma once

#include "CoreMinimal.h"

namespace TarnwickSettingsNames
{
// The save slot of the local player's shared settings.
const FString SharedSettingsSaveSlot = TEXT("SharedGameSettings");
}
