#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// An object whose properties flagged for saving are kept in a save slot.
class USaveGame : public UObject
{
    DECLARE_CLASS(USaveGame, UObject)

public:
    USaveGame() = default;
};
