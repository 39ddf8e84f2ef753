#pragma once

#include "CoreMinimal.h"
#include "Engine/AssetManager.h"
#include "Engine/DataAsset.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"

#include <filesystem>
#include <string>
#include <unistd.h>
#include <gtest/gtest.h>

class UAssetTestItem : public UPrimaryDataAsset
{
    DECLARE_CLASS(UAssetTestItem, UPrimaryDataAsset)

public:
    UAssetTestItem() = default;

    int32 Weight = 1;
    FString Label;
    TSoftObjectPtr<UObject> Related;
};

// A primary asset class that names its assets' type itself.
class UAssetTestRecipe : public UPrimaryDataAsset
{
    DECLARE_CLASS(UAssetTestRecipe, UPrimaryDataAsset)

public:
    UAssetTestRecipe() = default;
    FPrimaryAssetId GetPrimaryAssetId() const override { return FPrimaryAssetId(FPrimaryAssetType(TEXT("Recipe")), GetFName()); }
};

// A primary asset that names itself from its saved values (as a tag-named asset does): IdType
// ("Tagged" when none) and IdName; without IdName it is known by its class and name.
class UAssetTestTaggedItem : public UPrimaryDataAsset
{
    DECLARE_CLASS(UAssetTestTaggedItem, UPrimaryDataAsset)

public:
    UAssetTestTaggedItem() = default;
    FPrimaryAssetId GetPrimaryAssetId() const override
    {
        if (IdName.IsNone()) return Super::GetPrimaryAssetId();
        return FPrimaryAssetId(FPrimaryAssetType(IdType.IsNone() ? FName(TEXT("Tagged")) : IdType), IdName);
    }

    FName IdType;
    FName IdName;
    TObjectPtr<UObject> Other;
    TArray<TObjectPtr<UObject>> Others;
    TSoftObjectPtr<UObject> Related;
};

class UAssetTestPlainData : public UDataAsset
{
    DECLARE_CLASS(UAssetTestPlainData, UDataAsset)

public:
    UAssetTestPlainData() = default;

    int32 Count = 0;
    TObjectPtr<UObject> Other;
};

// A node of a small graph written inline in its asset's file.
class UAssetTestNode : public UObject
{
    DECLARE_CLASS(UAssetTestNode, UObject)

public:
    UAssetTestNode() = default;
    void PostLoad() override
    {
        Super::PostLoad();
        bPostLoaded = true;
    }

    int32 Value = 0;
    TObjectPtr<UAssetTestNode> Next;
    TArray<TObjectPtr<UAssetTestNode>> Children;
    TSoftObjectPtr<UObject> Soft;
    bool bPostLoaded = false;
};

class UAssetTestLeafNode : public UAssetTestNode
{
    DECLARE_CLASS(UAssetTestLeafNode, UAssetTestNode)

public:
    UAssetTestLeafNode() = default;
};

class UAssetTestAbstractNode : public UAssetTestNode
{
    DECLARE_CLASS(UAssetTestAbstractNode, UAssetTestNode)

public:
    UAssetTestAbstractNode() = default;
};

struct FAssetTestEdge
{
    DECLARE_STRUCT(FAssetTestEdge)

    TObjectPtr<UAssetTestNode> Target;
    int32 Weight = 0;
};

class UAssetTestGraph : public UDataAsset
{
    DECLARE_CLASS(UAssetTestGraph, UDataAsset)

public:
    UAssetTestGraph() = default;

    TObjectPtr<UAssetTestNode> Root;
    TArray<TObjectPtr<UAssetTestNode>> Nodes;
    TArray<FAssetTestEdge> Edges;
};

class UAssetTestManager : public UAssetManager
{
    DECLARE_CLASS(UAssetTestManager, UAssetManager)

public:
    UAssetTestManager() = default;

    void StartInitialLoading() override
    {
        Super::StartInitialLoading();
        ++StartCount;
    }
    int32 StartCount = 0;
};

// A project folder of its own for one test: its Content/ folder is where assets are read from.
class FTempContent
{
public:
    FTempContent()
    {
        const ::testing::TestInfo* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        Root = std::filesystem::temp_directory_path() /
               (std::string("tw_assets_") + std::to_string(::getpid()) + "_" + Info->test_suite_name() + "_" + Info->name());
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root / "Content");
        PreviousProjectDir = FPaths::ProjectDir();
        FPaths::SetProjectDir(FString(Root.string().c_str()) + TEXT("/"));
    }
    ~FTempContent()
    {
        FPaths::SetProjectDir(PreviousProjectDir);
        std::error_code Ignored;
        std::filesystem::remove_all(Root, Ignored);
    }
    FTempContent(const FTempContent&) = delete;
    FTempContent& operator=(const FTempContent&) = delete;

    // Writes Content/<RelativePath>.json.
    void Write(const FString& RelativePath, const FString& Json) const
    {
        const std::filesystem::path File = Root / "Content" / (std::string(*RelativePath) + ".json");
        std::filesystem::create_directories(File.parent_path());
        ASSERT_TRUE(FFileHelper::SaveStringToFile(Json, File.string().c_str()));
    }
    // An asset of Class with the properties (a JSON object's members, without the braces).
    void WriteObject(const FString& RelativePath, const UClass* Class, const FString& Properties = FString()) const
    {
        Write(RelativePath, FString::Printf(TEXT("{ \"Class\": \"%s\", \"Properties\": { %s } }"), *Class->GetPathName(), *Properties));
    }

    std::filesystem::path Root;

private:
    FString PreviousProjectDir;
};
