#pragma once

#include "CoreMinimal.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityTypes.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"

class ARZ_CharacterBase;
class URZ_CharacterCustomizationPreset;
class URZ_TovelkIdentityRuntimeData;

// The authored data of one identity. Each identity is a content class deriving from this one, and
// its data object is that class's default object.
class URZ_BaseTovelkIdentityData : public UObject
{
    DECLARE_CLASS(URZ_BaseTovelkIdentityData, UObject)

public:
    URZ_BaseTovelkIdentityData() = default;

    virtual bool TryPopulateRuntimeData(URZ_TovelkIdentityRuntimeData* DataToPopulate) { return true; }
    virtual void SetIdentityCustomizationPreset(URZ_CharacterCustomizationPreset* InPreset) {}
    virtual URZ_CharacterCustomizationPreset* GetIdentityCustomizationPreset() const { return nullptr; }
    virtual void InitializeAvatar(ARZ_CharacterBase* Avatar) {}
    // AvatarClass (none unless the identity's class names one); subclasses may answer otherwise.
    virtual UClass* GetAvatarClass() const;
    virtual bool TryInitializeRuntimeIdentity(URZ_TovelkIdentityRuntimeData* RuntimeIdentity) { return true; }
    virtual UClass* GetIdentityRuntimeDataClass() const;
    virtual bool TryPopulateEditorPreviewRuntimeData(URZ_TovelkIdentityRuntimeData* DataToPopulate) { return false; }

    // Hooks for content without a native body.
    virtual void OnPreSave() {}
    virtual void ReceiveRestoreRuntimeData(URZ_TovelkIdentityRuntimeData* DataToRestore) {}

    // Run when the data object is saved as an asset: takes IdentityName from the object's name,
    // then raises OnPreSave.
    void PreSaveAsset();

    // Read-only in the editor.
    FName IdentityName;
    ERZ_TovelkIdentityType IdentityType = ERZ_TovelkIdentityType::RandomizedTovelk;
    // The character class that represents the identity in the world, as the identity's content class
    // gives it (content classes carry values, not code).
    TSubclassOf<ARZ_CharacterBase> AvatarClass;
};
