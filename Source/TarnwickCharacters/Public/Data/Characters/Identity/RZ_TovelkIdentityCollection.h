#pragma once

#include "CoreMinimal.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityTypes.h"
#include "Engine/DataAsset.h"
#include "Templates/SubclassOf.h"

class URZ_BaseTovelkIdentityData;

// The identity data classes of one content folder, by name, in three maps.
class URZ_TovelkIdentityCollection : public UDataAsset
{
    DECLARE_CLASS(URZ_TovelkIdentityCollection, UDataAsset)

public:
    // Rebuilds the maps from the identity data classes under IdentityDataPath (recursively). A
    // folder outside "/Game/" or with empty, "." or ".." steps gathers nothing, and a class whose
    // identity name could not stand as a content name is skipped, both with an error.
    void GatherIdentities();
    // Every identity name of the three maps, sorted.
    TArray<FName> GetAllIdentityNames() const;
    // The data object of the description (none for players and invalid descriptions).
    URZ_BaseTovelkIdentityData* GetIdentityObject(const FRZ_TovelkIdentityDescription& InDescription) const;
    // A uniformly drawn gnome identity name; None without gnomes.
    FName GetRandomGnomeIdentity() const;

    // The content folder, as "/Game/…".
    FString IdentityDataPath;
    TMap<FName, TSubclassOf<URZ_BaseTovelkIdentityData>> AuthoredTovelkIdentityList;
    TMap<FName, TSubclassOf<URZ_BaseTovelkIdentityData>> RandomizedTovelkIdentityList;
    TMap<FName, TSubclassOf<URZ_BaseTovelkIdentityData>> GnomeIdentityList;
};
