#pragma once

#include "Customization/RZ_CharacterCustomizationCollection.h"
#include "Customization/RZ_CharacterCustomizationPreset.h"
#include "Customization/RZ_CustomizationAssets.h"
#include "GameplayTagContainer.h"
#include "GameFramework/Pawn.h"

class URZ_CharacterCustomizationComponent;
class USkeletalMesh;
class USkeletalMeshComponent;

#include <initializer_list>

// A pawn whose root is its main mesh, with a customization component driving it.
class ACustTestGnome : public APawn
{
    DECLARE_CLASS(ACustTestGnome, APawn)

public:
    ACustTestGnome();
    // Hands the instance's own mesh to the customization (the constructor's value is the template's).
    void PostInitializeComponents() override;
    TObjectPtr<USkeletalMeshComponent> Mesh;
    TObjectPtr<URZ_CharacterCustomizationComponent> Customization;
};

namespace CustomizationTest
{
FGameplayTag CustomizationTag(const char* Name);
// The test character type "CustTest.Type.Gnome" and another type.
FGameplayTag GnomeType();
FGameplayTag OtherType();

// Customization content made in memory: each asset lives in its own package below /Game/CustTest/
// and is listed with the asset manager (installed here when none is). Everything made is let go at
// the end.
class FContent
{
public:
    FContent();
    ~FContent();
    FContent(const FContent&) = delete;
    FContent& operator=(const FContent&) = delete;

    template <typename T>
    T* Make(const char* Name, std::initializer_list<FGameplayTag> Slots, FGameplayTag Gender = FGameplayTag(),
            std::initializer_list<FGameplayTag> Types = {})
    {
        T* Asset = static_cast<T*>(MakeAsset(T::StaticClass(), Name, Slots, Gender, Types));
        return Asset;
    }
    // A collection of the type, gathered at once.
    URZ_CharacterCustomizationCollection* MakeCollection(const char* Name, FGameplayTag Type);
    URZ_CharacterCustomizationPreset* MakePreset();
    // A preset saved as content (its own package below /Game/CustTest/), so peers can name it.
    URZ_CharacterCustomizationPreset* MakeContentPreset(const char* Name);
    // A skeletal mesh with the given number of materials.
    USkeletalMesh* MakeMesh(const char* Name, int32 NumMaterials);

    // Every asset a gnome test needs: bodies "BodyA"/"BodyB", heads, a male and a female hair, a
    // hat blocking hair, parameter sets, skin sets and a deform; and the gnome collection.
    void MakeGnomeSet();
    URZ_CharacterCustomizationCollection* GnomeCollection = nullptr;

private:
    URZ_BaseCustomizationAsset* MakeAsset(UClass* Class, const char* Name, std::initializer_list<FGameplayTag> Slots, FGameplayTag Gender,
                                          std::initializer_list<FGameplayTag> Types);
    void Keep(UObject* Object);

    TArray<UObject*> Kept;
    TArray<FPrimaryAssetId> Listed;
    bool bInstalledManager = false;
};
}
