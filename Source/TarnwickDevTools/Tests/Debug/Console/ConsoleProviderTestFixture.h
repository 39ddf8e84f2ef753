#pragma once

// The console providers' tests: a listen host's own world whose player starts without a pawn, and
// helpers that ask a provider and read its preview rows.

#include "CheatTestFixture.h"
#include "Engine/AssetManager.h"
#include "GameFramework/Pawn.h"
#include "RZ_ConsolePreviewProvider.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <initializer_list>

struct FRow
{
    const TCHAR* Label;
    const TCHAR* Detail;
};

class FTwConsoleProviderTest : public FTwListenHostCheatTest
{
protected:
    // The host's player starts without a pawn; a test gives it one where it needs it.
    void SetUp() override
    {
        FTwListenHostCheatTest::SetUp();
        if (HasFatalFailure()) return;
        if (APawn* Pawn = Controller->GetPawn())
        {
            Controller->UnPossess();
            Pawn->Destroy();
        }
    }
    template <typename T>
    T* Make() const
    {
        return NewObject<T>(GetTransientPackage(), T::StaticClass());
    }
    FRZ_ConsoleValueContext Context() const
    {
        FRZ_ConsoleValueContext Query;
        Query.Player = Controller;
        return Query;
    }
    static FRZ_ConsoleOption OptionOf(const TCHAR* Value)
    {
        FRZ_ConsoleOption Option;
        Option.Value = Value;
        return Option;
    }
    // The rows of the option's preview with its asset, for the host's player, after a reset.
    TArray<FRZ_ConsolePreviewRow> PreviewWith(URZ_ConsolePreviewProvider& Provider, const FRZ_ConsoleOption& Option, UObject* Asset) const
    {
        Provider.ResetPreview();
        Provider.BeginPreview(Context(), Option, Asset);
        EXPECT_TRUE(Provider.bComplete);
        return Provider.Rows;
    }
    // The rows of the option's preview, after a reset.
    static TArray<FRZ_ConsolePreviewRow> Preview(URZ_ConsolePreviewProvider& Provider, const FRZ_ConsoleValueContext& Query, const TCHAR* Value)
    {
        Provider.ResetPreview();
        Provider.BeginPreview(Query, OptionOf(Value), nullptr);
        EXPECT_TRUE(Provider.bComplete);
        return Provider.Rows;
    }
    static void ExpectRows(const TArray<FRZ_ConsolePreviewRow>& Rows, std::initializer_list<FRow> Want)
    {
        ASSERT_EQ(Rows.Num(), static_cast<int32>(Want.size()));
        int32 Index = 0;
        for (const FRow& Row : Want)
        {
            SCOPED_TRACE(Index);
            EXPECT_EQ(Rows[Index].Label, Row.Label);
            if (Row.Detail)
            {
                EXPECT_EQ(Rows[Index].Detail, Row.Detail);
            }
            ++Index;
        }
    }
    static TArray<FString> Values(const TArray<FRZ_ConsoleOption>& Options)
    {
        TArray<FString> Out;
        for (const FRZ_ConsoleOption& Option : Options) Out.Add(Option.Value);
        return Out;
    }
};

// With an asset manager of the test's own: authored definitions added as loaded primary assets
// (in packages under /Game/<Folder>/), kept alive until the test ends.
class FTwConsoleAssetProviderTest : public FTwConsoleProviderTest
{
protected:
    explicit FTwConsoleAssetProviderTest(const TCHAR* InFolder) : Folder(InFolder) {}
    void SetUp() override
    {
        FTwConsoleProviderTest::SetUp();
        if (HasFatalFailure()) return;
        Manager = UAssetManager::InstallAssetManager();
        ASSERT_NE(Manager, nullptr);
    }
    void TearDown() override
    {
        for (UObject* Object : Rooted) Object->RemoveFromRoot();
        FTwConsoleProviderTest::TearDown();
        UAssetManager::UninstallAssetManager();
        CollectGarbage();
    }
    template <typename T>
    T* AddAsset(const TCHAR* Type, const TCHAR* Name)
    {
        UPackage* Package = CreatePackage(*FString::Printf(TEXT("/Game/%s/%s"), *Folder, Name));
        T* Asset = NewObject<T>(Package, T::StaticClass(), FName(Name), RF_Public);
        Asset->AddToRoot();
        Rooted.Add(Asset);
        EXPECT_TRUE(Manager->AddPrimaryAsset(FPrimaryAssetId(FPrimaryAssetType(Type), Name), FSoftObjectPath(Asset)));
        return Asset;
    }

    FString Folder;
    UAssetManager* Manager = nullptr;
    TArray<UObject*> Rooted;
};
