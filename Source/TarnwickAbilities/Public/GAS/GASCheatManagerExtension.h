#pragma once

#include "CoreMinimal.h"
#include "RZ_CheatManagerExtension.h"

// Console cheats that change an attribute of the player's pawn: by its property name, added to
// (AddAttribute) or set (SetAttribute). They act only where the pawn's owner has authority and the
// game allows this player cheats.
class UGASCheatManagerExtension : public URZ_CheatManagerExtension
{
    DECLARE_CLASS(UGASCheatManagerExtension, URZ_CheatManagerExtension)

public:
    UGASCheatManagerExtension() = default;

    void AddAttribute(const FString& AttributeName, float NewValue);
    void SetAttribute(const FString& AttributeName, float NewValue);

private:
    void ChangeAttribute(const FString& AttributeName, float NewValue, bool bOverride);
};
