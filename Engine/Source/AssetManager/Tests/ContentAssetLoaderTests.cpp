#include "AssetManagerTestTypes.h"

#include "Engine/ContentAssetLoader.h"
#include "Logging/LogCapture.h"
#include "UObject/SoftObjectPath.h"

#include <gtest/gtest.h>

TEST(ContentAssetLoader, LoadsAnObjectWithItsPropertiesAtItsSoftPath)
{
    FTempContent Content;
    Content.WriteObject(TEXT("Items/Lantern"), UAssetTestItem::StaticClass(), TEXT("\"Weight\": 7, \"Label\": \"Brass lantern\""));

    UAssetTestItem* Lantern = LoadObject<UAssetTestItem>(nullptr, TEXT("/Game/Items/Lantern.Lantern"));
    ASSERT_NE(Lantern, nullptr);
    EXPECT_EQ(Lantern->Weight, 7);
    EXPECT_EQ(Lantern->Label, FString(TEXT("Brass lantern")));
    EXPECT_EQ(Lantern->GetPathName(), FString(TEXT("/Game/Items/Lantern.Lantern")));
    EXPECT_TRUE(Lantern->HasAnyFlags(RF_WasLoaded));
    // A second load finds the object in memory; a soft path resolves it.
    EXPECT_EQ(LoadObject<UAssetTestItem>(nullptr, TEXT("/Game/Items/Lantern.Lantern")), Lantern);
    EXPECT_EQ(FSoftObjectPath(TEXT("/Game/Items/Lantern.Lantern")).ResolveObject(), Lantern);
}

TEST(ContentAssetLoader, ReferencesToOtherAssetsLoadThemToo)
{
    FTempContent Content;
    Content.WriteObject(TEXT("Data/Target"), UAssetTestPlainData::StaticClass(), TEXT("\"Count\": 3"));
    Content.WriteObject(TEXT("Data/Pointer"), UAssetTestPlainData::StaticClass(), TEXT("\"Other\": \"/Game/Data/Target.Target\""));
    // A reference back to the asset finds the object being loaded; a content class that derives from
    // itself gets no class rather than loading without end.
    Content.WriteObject(TEXT("Data/Loop"), UAssetTestPlainData::StaticClass(), TEXT("\"Other\": \"/Game/Data/Loop.Loop\""));
    Content.Write(TEXT("Data/Circle"), TEXT("{ \"ParentClass\": \"/Game/Data/Circle.Circle_C\" }"));

    UAssetTestPlainData* Pointer = LoadObject<UAssetTestPlainData>(nullptr, TEXT("/Game/Data/Pointer.Pointer"));
    ASSERT_NE(Pointer, nullptr);
    UAssetTestPlainData* Target = Cast<UAssetTestPlainData>(Pointer->Other.Get());
    ASSERT_NE(Target, nullptr);
    EXPECT_EQ(Target->Count, 3);

    FLogCapture Capture;
    UAssetTestPlainData* Loop = LoadObject<UAssetTestPlainData>(nullptr, TEXT("/Game/Data/Loop.Loop"));
    ASSERT_NE(Loop, nullptr);
    EXPECT_EQ(Loop->Other.Get(), Loop);
    EXPECT_EQ(LoadClass<UObject>(nullptr, TEXT("/Game/Data/Circle.Circle_C")), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("/Game/Data/Circle.Circle_C refers to itself while it loads")));
}

TEST(ContentAssetLoader, ContentClassesDeriveFromTheirParentWithTheirOwnDefaults)
{
    FTempContent Content;
    Content.Write(TEXT("Classes/HeavyItem"),
                  FString::Printf(TEXT("{ \"ParentClass\": \"%s\", \"Properties\": { \"Weight\": 40 } }"),
                                  *UAssetTestItem::StaticClass()->GetPathName()));

    UClass* Heavy = LoadClass<UAssetTestItem>(nullptr, TEXT("/Game/Classes/HeavyItem.HeavyItem_C"));
    ASSERT_NE(Heavy, nullptr);
    EXPECT_TRUE(Heavy->IsChildOf(UAssetTestItem::StaticClass()));
    EXPECT_FALSE(Heavy->IsNative());
    EXPECT_TRUE(Heavy->HasAnyClassFlags(CLASS_CompiledFromBlueprint));
    UAssetTestItem* Instance = NewObject<UAssetTestItem>(GetTransientPackage(), Heavy);
    ASSERT_NE(Instance, nullptr);
    EXPECT_EQ(Instance->Weight, 40);
    // The class file is not an object asset under the plain name.
    EXPECT_EQ(LoadObject<UObject>(nullptr, TEXT("/Game/Classes/HeavyItem.HeavyItem")), nullptr);
}

TEST(ContentAssetLoader, OnlySafeContentPathsReachTheDisk)
{
    FTempContent Content;
    Content.WriteObject(TEXT("Safe/Thing"), UAssetTestPlainData::StaticClass());
    const FString ContentDir = FPaths::ProjectContentDir();
    EXPECT_EQ(FContentAssetLoader::GetAssetFilePath(TEXT("/Game/Safe/Thing.Thing")), FPaths::Combine(ContentDir, TEXT("Safe/Thing.json")));
    EXPECT_EQ(FContentAssetLoader::GetAssetFilePath(TEXT("/Game/Safe/Thing.Thing_C")), FPaths::Combine(ContentDir, TEXT("Safe/Thing.json")));

    const TCHAR* Rejected[] = {
        TEXT("/Game/../Secret.Secret"),        // leaves the content folder
        TEXT("/Game/Safe/../../Secret.Secret"),
        TEXT("/Game/./Safe/Thing.Thing"),      // "." segment
        TEXT("/Game//Thing.Thing"),            // empty segment
        TEXT("/Game/Safe\\Thing.Thing"),       // another separator
        TEXT("/Engine/Safe/Thing.Thing"),      // not the game's content
        TEXT("/Game/Safe/Thing.Other"),        // object name is not the asset's
        TEXT("/Game/Safe/Thing"),              // no object name
        TEXT("/Game/Safe/Thing."),
        TEXT("/Game/.Thing"),
        TEXT("/Game/Maps/Arena.Arena"),        // maps are the map loader's
    };
    for (const TCHAR* Path : Rejected)
    {
        EXPECT_TRUE(FContentAssetLoader::GetAssetFilePath(Path).IsEmpty()) << Path;
        EXPECT_EQ(FContentAssetLoader::LoadAsset(Path), nullptr) << Path;
    }
}

TEST(ContentAssetLoader, UnreadableAssetsGiveNoObjectWithAWarning)
{
    FTempContent Content;
    Content.Write(TEXT("Bad/NotJson"), TEXT("this is not json"));
    Content.Write(TEXT("Bad/NoClass"), TEXT("{ \"Properties\": {} }"));
    Content.Write(TEXT("Bad/UnknownClass"), TEXT("{ \"Class\": \"/Script/Nowhere.NoSuchClass\" }"));
    Content.WriteObject(TEXT("Bad/OddProperty"), UAssetTestPlainData::StaticClass(), TEXT("\"Count\": [1, 2], \"Missing\": 1"));

    FLogCapture Capture;
    EXPECT_EQ(LoadObject<UObject>(nullptr, TEXT("/Game/Bad/NotJson.NotJson")), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("NotJson.json is not a JSON object"), ELogVerbosity::Warning));
    EXPECT_EQ(LoadObject<UObject>(nullptr, TEXT("/Game/Bad/NoClass.NoClass")), nullptr);
    EXPECT_EQ(LoadObject<UObject>(nullptr, TEXT("/Game/Bad/UnknownClass.UnknownClass")), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("/Script/Nowhere.NoSuchClass is not a class assets can be made of"), ELogVerbosity::Warning));
    EXPECT_EQ(LoadObject<UObject>(nullptr, TEXT("/Game/Bad/Missing.Missing")), nullptr);

    // Properties that cannot be read are skipped; the asset still loads.
    UAssetTestPlainData* Odd = LoadObject<UAssetTestPlainData>(nullptr, TEXT("/Game/Bad/OddProperty.OddProperty"));
    ASSERT_NE(Odd, nullptr);
    EXPECT_EQ(Odd->Count, 0);
    EXPECT_TRUE(Capture.Contains(TEXT("has no property Missing"), ELogVerbosity::Warning));
    EXPECT_TRUE(Capture.Contains(TEXT("the value of Count could not be read"), ELogVerbosity::Warning));
}

TEST(ContentAssetLoader, ScanListsAssetsInPathOrderWithoutLoadingThemAndSkipsMaps)
{
    FTempContent Content;
    Content.WriteObject(TEXT("B/Second"), UAssetTestItem::StaticClass());
    Content.WriteObject(TEXT("A/First"), UAssetTestPlainData::StaticClass());
    Content.Write(TEXT("A/Broken"), TEXT("[1, 2"));
    Content.Write(TEXT("Maps/Arena"), TEXT("{ \"Actors\": [] }"));
    Content.Write(TEXT("C/Kind"), FString::Printf(TEXT("{ \"ParentClass\": \"%s\" }"), *UAssetTestItem::StaticClass()->GetPathName()));

    const TArray<FContentAssetLoader::FAssetHeader> Headers = FContentAssetLoader::ScanContent();
    ASSERT_EQ(Headers.Num(), 3);
    EXPECT_EQ(Headers[0].ObjectPath, FString(TEXT("/Game/A/First.First")));
    EXPECT_EQ(Headers[0].Class, UAssetTestPlainData::StaticClass());
    EXPECT_EQ(Headers[1].ObjectPath, FString(TEXT("/Game/B/Second.Second")));
    EXPECT_EQ(Headers[1].AssetName, FName(TEXT("Second")));
    EXPECT_EQ(Headers[2].ObjectPath, FString(TEXT("/Game/C/Kind.Kind_C")));
    EXPECT_TRUE(Headers[2].bIsClassAsset);
    EXPECT_EQ(Headers[2].Class, UAssetTestItem::StaticClass());
    EXPECT_EQ(FSoftObjectPath(TEXT("/Game/B/Second.Second")).ResolveObject(), nullptr);
}
