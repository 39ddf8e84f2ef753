// The suggestion thumbnail: its brush for each kind of preview, the asynchronous load of a preview
// not in memory (a completion for a replaced preview shows nothing, clearing and releasing cancel
// it), a script subclass choosing its own picture, and fitting a picture into a row.

#include "Async/TaskGraphInterfaces.h"
#include "Engine/AssetManager.h"
#include "Engine/Texture2D.h"
#include "Materials/MaterialInterface.h"
#include "Misc/Paths.h"
#include "RZ_ConsoleThumbnail.h"
#include "ScriptHost.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
// An asset manager (installed for the test when none is) and a loader for "/Game/<Folder>/Far" (an
// 8 x 8 texture) and "/Game/<Folder>/Wide" (16 x 4); it counts what it loaded.
class FConsoleThumbnail : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Read before installing, because afterwards a manager exists either way and TearDown
        // could no longer tell whether it was this fixture that added it.
        bInstalled = !UAssetManager::IsInitialized();
        ASSERT_NE(UAssetManager::InstallAssetManager(), nullptr);
        // The lambda captures this fixture, so TearDown has to remove the hook by the kept id
        // before the fixture is destroyed.
        Hook = AddAssetLoaderHook([this](UClass*, const FString& Path) -> UObject* { return Load(Path); });
        // The 4 x 2 size is what the table below expects as Small, so the two change together.
        Texture = UTexture2D::CreateTransient(4, 2);
        Material = NewObject<UMaterial>(GetTransientPackage());
        Other = NewObject<UObject>(GetTransientPackage());
        // The fixture holds these by raw pointer, which the garbage collector does not see;
        // rooting keeps them alive until TearDown.
        for (UObject* Object : {static_cast<UObject*>(Texture), static_cast<UObject*>(Material), Other}) Object->AddToRoot();
    }
    void TearDown() override
    {
        // Queued work runs first, while the hook, the rooted objects and the asset manager it may
        // need are all still there.
        FinishLoads();
        for (UObject* Object : {static_cast<UObject*>(Texture), static_cast<UObject*>(Material), Other}) Object->RemoveFromRoot();
        RemoveAssetLoaderHook(Hook);
        if (bInstalled) UAssetManager::UninstallAssetManager();
    }

    // Answers null for a path outside the test folders and for a name other than Far or Wide. For
    // "/Game/TwThumbs3/Far.Far" the split gives the package "/Game/TwThumbs3/Far" and the name
    // "Far".
    UObject* Load(const FString& Path)
    {
        FString Package;
        FString Name;
        if (!Path.StartsWith(TEXT("/Game/TwThumbs")) || !Path.Split(TEXT("."), &Package, &Name)) return nullptr;
        const bool bWide = Name == TEXT("Wide");
        if (!bWide && Name != TEXT("Far")) return nullptr;
        UTexture2D* Loaded = NewObject<UTexture2D>(CreatePackage(*Package), *Name);
        Loaded->GetPlatformData()->SizeX = bWide ? 16 : 8;
        Loaded->GetPlatformData()->SizeY = bWide ? 4 : 8;
        // Noted only once a texture was made, so asking for Missing leaves the list empty.
        Loads.Add(Path);
        return Loaded;
    }
    // Runs the game thread's queued tasks until none is left. The tests call it at the moment a
    // load should complete, which lets them look at the thumbnail while it is still pending.
    static void FinishLoads() { FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread); }

    bool bInstalled = false;
    int32 Hook = 0;
    UTexture2D* Texture = nullptr;
    UMaterial* Material = nullptr;
    UObject* Other = nullptr;
    TArray<FString> Loads;
};
}

// Runs each case's steps on a new thumbnail and compares only the state after the last step, so a
// case that cares about an intermediate state has to end there.
TEST_F(FConsoleThumbnail, EachStepLeavesTheBrushItsPreviewGives)
{
    enum class EStep : uint8
    {
        ShowTexture,
        ShowMaterial,
        ShowOther,
        ShowFar,
        ShowWide,
        ShowMissing,
        Clear,
        // The brush is changed behind the thumbnail's back, to see whether the next step redoes it.
        Tamper,
        Complete,
        Release,
    };
    enum class EShown : uint8
    {
        Nothing,
        Texture,
        Material,
        Far,
        Wide,
    };
    struct FCase
    {
        const char* Name;
        TArray<EStep> Steps;
        EShown Shown;
        // The brush's size (a material or nothing keeps the size it had; 32 x 32 at first).
        FVector2D Size;
        bool bDraws;
        bool bLoading;
        // The loads made (by name), and whether a preview is still kept.
        TArray<FString> Loaded;
        bool bKeepsPreview;
    };
    using enum EStep;
    const FVector2D First(32, 32);
    const FVector2D Small(4, 2);
    // In the case of the same object twice, ShowTexture sets a 4 x 2 brush, Tamper swaps in the
    // material, and the second ShowTexture finds its preview unchanged and leaves the material
    // there. Clear, Tamper, Clear ends the other way: null is applied even when the preview is
    // already null, so the material goes.
    const FCase Cases[] = {
        {"a texture in memory at its own size", {ShowTexture}, EShown::Texture, Small, true, false, {}, true},
        {"a material", {ShowMaterial}, EShown::Material, First, true, false, {}, true},
        {"neither texture nor material draws nothing", {ShowTexture, ShowOther}, EShown::Nothing, Small, false, false, {}, true},
        {"the same object twice does nothing", {ShowTexture, Tamper, ShowTexture}, EShown::Material, Small, true, false, {}, true},
        {"null clears", {ShowTexture, Clear}, EShown::Nothing, Small, false, false, {}, false},
        {"null is applied again", {Clear, Tamper, Clear}, EShown::Nothing, First, false, false, {}, false},
        {"an unloaded texture draws nothing while it loads", {ShowTexture, ShowFar}, EShown::Nothing, Small, false, true, {}, true},
        {"an unloaded texture completes", {ShowFar, Complete}, EShown::Far, FVector2D(8, 8), true, false, {TEXT("Far")}, true},
        {"a new preview cancels the pending one", {ShowFar, ShowWide, Complete}, EShown::Wide, FVector2D(16, 4), true, false, {TEXT("Wide")}, true},
        {"a loaded preview after a pending one", {ShowFar, ShowTexture, Complete}, EShown::Texture, Small, true, false, {}, true},
        {"clearing cancels the load", {ShowFar, Clear, Complete}, EShown::Nothing, First, false, false, {}, false},
        {"releasing cancels the load and forgets", {ShowFar, Release, Complete}, EShown::Nothing, First, false, false, {}, false},
        {"releasing clears the image shown", {ShowTexture, Release}, EShown::Nothing, Small, false, false, {}, false},
        {"a missing asset ends with nothing", {ShowMissing, Complete}, EShown::Nothing, First, false, false, {}, true},
    };
    int32 Folder = 0;
    for (const FCase& Case : Cases)
    {
        // Each case loads from its own folder, so nothing an earlier case loaded is in memory.
        const FString Base = FString::Printf(TEXT("/Game/TwThumbs%d/"), ++Folder);
        // A soft pointer built from a path only names the asset and loads nothing, so showing it
        // has to start a load.
        const TSoftObjectPtr<UObject> Far(FSoftObjectPath(Base + TEXT("Far.Far")));
        const TSoftObjectPtr<UObject> Wide(FSoftObjectPath(Base + TEXT("Wide.Wide")));
        const TSoftObjectPtr<UObject> Missing(FSoftObjectPath(Base + TEXT("Missing.Missing")));
        Loads.Reset();
        URZ_ConsoleThumbnail* Thumbnail = NewObject<URZ_ConsoleThumbnail>(GetTransientPackage());
        // Only this local pointer refers to the thumbnail, so it stays rooted while tasks run.
        Thumbnail->AddToRoot();
        for (const EStep Step : Case.Steps)
        {
            switch (Step)
            {
            case ShowTexture: Thumbnail->SetPreview(Texture); break;
            case ShowMaterial: Thumbnail->SetPreview(Material); break;
            case ShowOther: Thumbnail->SetPreview(Other); break;
            case ShowFar: Thumbnail->SetPreview(Far); break;
            case ShowWide: Thumbnail->SetPreview(Wide); break;
            case ShowMissing: Thumbnail->SetPreview(Missing); break;
            case Clear: Thumbnail->SetPreview(nullptr); break;
            // Sets the brush directly instead of through SetPreview, so the preview the thumbnail
            // keeps is still the one from the step before.
            case Tamper: Thumbnail->SetBrushFromMaterial(Material); break;
            case Complete: FinishLoads(); break;
            case Release: Thumbnail->ReleaseSlateResources(true); break;
            }
        }
        UObject* Expected = nullptr;
        switch (Case.Shown)
        {
        case EShown::Nothing: break;
        case EShown::Texture: Expected = Texture; break;
        case EShown::Material: Expected = Material; break;
        // Get() finds the object only if it is in memory by now, so it gives null when the load
        // did not happen.
        case EShown::Far: Expected = Far.Get(); break;
        case EShown::Wide: Expected = Wide.Get(); break;
        }
        EXPECT_EQ(Thumbnail->GetBrushResource(), Expected) << Case.Name;
        // Without this, a Far or Wide that never loaded would give a null Expected, match an empty
        // brush and let the case pass.
        EXPECT_EQ(Expected == nullptr, Case.Shown == EShown::Nothing) << Case.Name;
        EXPECT_EQ(Thumbnail->GetBrush().ImageSize, Case.Size) << Case.Name;
        EXPECT_EQ(Thumbnail->DrawsImage(), Case.bDraws) << Case.Name;
        EXPECT_EQ(Thumbnail->IsLoading(), Case.bLoading) << Case.Name;
        EXPECT_EQ(!Thumbnail->GetPreview().IsNull(), Case.bKeepsPreview) << Case.Name;
        TArray<FString> Names;
        // Takes the part after the dot, so "/Game/TwThumbs1/Far.Far" is compared as "Far" and the
        // numbered folder does not matter.
        for (const FString& Path : Loads) Names.Add(FPaths::GetExtension(Path));
        EXPECT_EQ(Names, Case.Loaded) << Case.Name;
        // A case may end with its load still pending; finishing it here keeps it from being
        // counted among the next case's loads.
        FinishLoads();
        Thumbnail->RemoveFromRoot();
    }
}

// The base shows an option's icon; a script subclass shows a picture of its own choosing, here the
// asset the option stands for (a material, say) in place of its icon, and nothing for one option.
TEST_F(FConsoleThumbnail, AScriptSubclassShowsItsOwnPictureForAnOption)
{
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Thumbnail"), TEXT("Thumbnail.as"), R"(
class UScriptSwatchThumbnail : URZ_ConsoleThumbnail
{
    void SetOption(const FRZ_ConsoleOption&in Option) override
    {
        if (Option.Value == "blank")
            SetPreview(null);
        else
            SetPreview(RZ_ConsoleAssetValues::LoadedObject(Option));
    }
}
)"));
    UClass* Class = Host.FindScriptClass(TEXT("UScriptSwatchThumbnail"));
    ASSERT_NE(Class, nullptr);
    URZ_ConsoleThumbnail* Scripted = NewObject<URZ_ConsoleThumbnail>(GetTransientPackage(), Class);
    URZ_ConsoleThumbnail* Base = NewObject<URZ_ConsoleThumbnail>(GetTransientPackage());
    FRZ_ConsoleOption Option;
    Option.Value = TEXT("stone");
    Option.Icon = Texture;
    // The icon and the asset path name different objects, so the brush tells which of the two a
    // thumbnail used.
    Option.AssetPath = FSoftObjectPath(Material);

    Base->SetOption(Option);
    EXPECT_EQ(Base->GetBrushResource(), Texture);
    Scripted->SetOption(Option);
    EXPECT_EQ(Scripted->GetBrushResource(), Material);
    EXPECT_TRUE(Scripted->DrawsImage());

    // The asset path still names the material, so an empty brush can only come from the script's
    // own branch for "blank".
    Option.Value = TEXT("blank");
    Scripted->SetOption(Option);
    EXPECT_EQ(Scripted->GetBrushResource(), nullptr);
    EXPECT_FALSE(Scripted->DrawsImage());
    Option.Icon.Reset();
    Base->SetOption(Option);
    EXPECT_EQ(Base->GetBrushResource(), nullptr);
}

// The rows of a list each keep their own thumbnail; releasing the rows cancels what they load.
TEST_F(FConsoleThumbnail, ListRowsKeepOneThumbnailEachAndReleaseCancelsTheirLoads)
{
    FRZ_ConsoleOption Near;
    Near.Icon = Texture;
    FRZ_ConsoleOption Pending;
    // The folder begins with the prefix Load accepts, so this load would be recorded if it ran;
    // that gives the empty list at the end its meaning.
    Pending.Icon = TSoftObjectPtr<UObject>(FSoftObjectPath(FString(TEXT("/Game/TwThumbsRows/Far.Far"))));
    {
        // The inner scope destroys the rows before FinishLoads runs, while the second row's load
        // is still pending.
        FRZ_ConsoleThumbnailRows Rows;
        URZ_ConsoleThumbnail& First = Rows.Show(0, Near);
        URZ_ConsoleThumbnail& Second = Rows.Show(2, Pending);
        EXPECT_EQ(&Rows.Show(0, Near), &First);
        EXPECT_NE(&First, &Second);
        EXPECT_EQ(First.GetBrushResource(), Texture);
        EXPECT_TRUE(Second.IsLoading());
        // Rows 0 and 2 were shown, yet the count is 3: it reaches up to the highest row and
        // includes row 1, which was skipped.
        EXPECT_EQ(Rows.Num(), 3);
    }
    FinishLoads();
    EXPECT_TRUE(Loads.IsEmpty());
}

TEST(TwConsoleThumbnailFit, APictureScalesToFitItsBoxKeepingItsProportions)
{
    struct FCase
    {
        FVector2D Image;
        FVector2D Box;
        FVector2D Fitted;
    };
    // The expected scale is the smaller of the two side ratios: 16 x 4 in 20 x 10 gives 1.25 and
    // 2.5, so 1.25 makes it 20 x 5. A small picture grows, as 5 x 5 does to 20 x 20, and a zero
    // side in image or box gives 0 x 0. These ratios are exact in binary, which lets the test
    // compare without a tolerance.
    const FCase Cases[] = {
        {{40, 20}, {20, 20}, {20, 10}}, {{10, 40}, {20, 20}, {5, 20}}, {{5, 5}, {20, 20}, {20, 20}},
        {{16, 4}, {20, 10}, {20, 5}},   {{0, 8}, {20, 20}, {0, 0}},    {{8, 8}, {0, 20}, {0, 0}},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(URZ_ConsoleThumbnail::FitToBox(Case.Image, Case.Box), Case.Fitted) << Case.Image.X << "x" << Case.Image.Y;
    }
}
