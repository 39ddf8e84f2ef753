#pragma once

#include "CoreMinimal.h"
#include "Math/Transform.h"
#include "Misc/Optional.h"
#include "Templates/TypeHash.h"

class APlayerState;

enum class ERZ_TovelkIdentityType : uint8
{
    RandomizedTovelk = 0,
    AuthoredTovelk = 1,
    Gnome = 2,
    Player = 3,
    Invalid = 4,
};
DECLARE_ENUM(ERZ_TovelkIdentityType)

// The key of an identity: its kind and name.
struct FRZ_TovelkIdentityDescription
{
    DECLARE_STRUCT(FRZ_TovelkIdentityDescription)

    ERZ_TovelkIdentityType IdentityType = ERZ_TovelkIdentityType::RandomizedTovelk;
    FName IdentityName;

    bool IsValid() const { return IdentityType != ERZ_TovelkIdentityType::Invalid && !IdentityName.IsNone(); }
    bool operator==(const FRZ_TovelkIdentityDescription& Other) const = default;
    friend uint32 GetTypeHash(const FRZ_TovelkIdentityDescription& Description)
    {
        return HashCombine(static_cast<uint32>(Description.IdentityType), GetTypeHash(Description.IdentityName));
    }

    static FRZ_TovelkIdentityDescription MakeInvalid() { return {ERZ_TovelkIdentityType::Invalid, NAME_None}; }
};

enum class ERZ_TovelkWorldPlacement : uint8
{
    CampsiteSystem = 0,
    NoAvatar = 1,
    Player = 2,
};
DECLARE_ENUM(ERZ_TovelkWorldPlacement)

enum class ERZ_TovelkInitialWorldPlacement : uint8
{
    CampsiteSystem = 0,
    NoAvatar = 1,
};
DECLARE_ENUM(ERZ_TovelkInitialWorldPlacement)

struct FRZ_TovelkWorldPlacementState
{
    DECLARE_STRUCT(FRZ_TovelkWorldPlacementState)

    ERZ_TovelkInitialWorldPlacement Placement = ERZ_TovelkInitialWorldPlacement::CampsiteSystem;
};

struct FRZ_IdentityWorldLocation
{
    DECLARE_STRUCT(FRZ_IdentityWorldLocation)

    FTransform Transform;
    // The level's name.
    FName Map;
};

struct FRZ_IdentitySavedLocation
{
    DECLARE_STRUCT(FRZ_IdentitySavedLocation)

    TOptional<FRZ_IdentityWorldLocation> Value;
};

enum class ECharacterGender : uint8
{
    Male = 0,
    Female = 1,
};
DECLARE_ENUM(ECharacterGender)

namespace RZ_IdentityNames
{
// The type name of the net ids this engine gives players (it has one kind, the null service's).
FString PlayerNetIdTypeName();
// "player:<type>:<id>"; None when either part is empty.
FName MakePlayerIdentityName(const FString& NetIdTypeName, const FString& NetIdString);
// The player's identity, or an invalid description when the player state has no net id.
FRZ_TovelkIdentityDescription GetPlayerIdentityDescription(const APlayerState* PlayerState);
// The identity name an identity data class takes from its object name: a leading "Default__",
// then a leading "Identity_", then a trailing "_C" removed, each ignoring case.
FName MakeIdentityNameFromObjectName(const FString& ObjectName);
}
