// Script classes hold identity descriptions as reflected properties of their own.

#include "Data/Characters/Identity/RZ_TovelkIdentityTypes.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

// Compiles a small script class that holds an identity description as a property and checks it
// from both sides. Native code looks the property up by reflection, the script fills it in and
// reads it back, and native code then reads the same memory. The script function returns 1 only if
// its own read-back matches, 0 if it does not and -1 if the object is of another class.
TEST(IdentityScriptProperty, AScriptClassDeclaresAnIdentityDescriptionThatNativeCodeReads)
{
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("SpawnSettings"), TEXT("SpawnSettings.as"), R"(
class USpawnSettingsForTest : UObject
{
    UPROPERTY(EditAnywhere) FRZ_TovelkIdentityDescription Identity;
}

int Name(UObject@ Object)
{
    USpawnSettingsForTest@ Settings = cast<USpawnSettingsForTest>(Object);
    if (Settings is null) return -1;
    FRZ_TovelkIdentityDescription Description;
    Description.IdentityType = ERZ_TovelkIdentityType::Gnome;
    Description.IdentityName = FName("Fern");
    Settings.Identity = Description;
    return Settings.Identity.IdentityName == FName("Fern") ? 1 : 0;
}
)"));
    UClass* Class = Host.FindScriptClass(TEXT("USpawnSettingsForTest"));
    ASSERT_NE(Class, nullptr);
    const FStructProperty* Property = CastField<FStructProperty>(Class->FindPropertyByName(FName(TEXT("Identity"))));
    ASSERT_NE(Property, nullptr);
    EXPECT_EQ(Property->Struct, FRZ_TovelkIdentityDescription::StaticStruct());

    UObject* Settings = NewObject<UObject>(GetTransientPackage(), Class);
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("SpawnSettings"), "int Name(UObject@)", {Settings}), TOptional<int32>(1));
    // No native type describes the script class, so the value is reached through the property's
    // offset inside the object.
    const FRZ_TovelkIdentityDescription& Written = *Property->ContainerPtrToValuePtr<FRZ_TovelkIdentityDescription>(Settings);
    EXPECT_EQ(Written.IdentityType, ERZ_TovelkIdentityType::Gnome);
    EXPECT_EQ(Written.IdentityName, FName(TEXT("Fern")));
    CollectGarbage();
}
