/*
 * Drives a pocket stage from spawn to picture: the stage makes its capture, the capture draws
 * actors into diffuse and alpha-mask targets, and a character widget shows those targets through a
 * material. The fixture supplies the first player and the helpers that spawn stages and mesh
 * actors. A subsystem of the world ties this together by gameplay tag, finding the level instance
 * recorded under a tag and the stage that carries it. Viewport sizes live outside the world, and a
 * size change reaches a stage on the next frame, so tests run a frame before they look at the
 * targets.
 */
#include "Components/StaticMeshComponent.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "GameFramework/PlayerController.h"
#include "GameplayTagsManager.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "PocketCapture.h"
#include "PocketLevel.h"
#include "PocketLevelInstance.h"
#include "UObject/Package.h"
#include "PocketWorlds/RZ_CharacterRepresentation.h"
#include "PocketWorlds/RZ_LocalPlayerUIPocketWorldsSubsystem.h"
#include "PocketWorlds/RZ_PocketLevelStageManager.h"
#include "PocketWorlds/RZ_ViewportSize.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

// A representation that counts the script event.
class UPocketWorldsTestRepresentation : public URZ_CharacterRepresentation
{
    DECLARE_CLASS(UPocketWorldsTestRepresentation, URZ_CharacterRepresentation)

public:
    // Appends without looking for duplicates, so the array length is the number of ready events
    // and a level announced twice shows up as two entries.
    void OnLevelReady_Implementation(UPocketLevelInstance* LevelInstance) override { ReadyLevels.Add(LevelInstance); }
    TArray<UPocketLevelInstance*> ReadyLevels;
};
IMPLEMENT_CLASS(UPocketWorldsTestRepresentation);

namespace
{
// Adds a first local player with a player controller to the world fixture. Tests resize the
// viewport through that player, and pocket levels are spawned on its behalf.
class FPocketWorlds : public FWorldGenerationFixture
{
protected:
    // The base set-up has to come first, because the loop and the world used below belong to it.
    // The three asserts stop a test early if the player, its controller or the link between them
    // is absent.
    void SetUp() override
    {
        FWorldGenerationFixture::SetUp();
        // The sizes are held statically, outside the loop and the world, so they are cleared
        // before and after each test. Otherwise a resolution set by one test would decide the
        // target size in the next.
        RZ_ViewportSize::Reset();
        FString Error;
        ULocalPlayer* Local = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
        ASSERT_NE(Local, nullptr) << *Error;
        FirstPlayer = World->GetFirstPlayerController();
        ASSERT_NE(FirstPlayer, nullptr);
        ASSERT_NE(FirstPlayer->GetLocalPlayer(), nullptr);
    }
    void TearDown() override
    {
        RZ_ViewportSize::Reset();
        FWorldGenerationFixture::TearDown();
    }

    // A plain AActor has no component of its own, so the mesh becomes its root. Tests then
    // recognise the actor in a capture record by comparing the recorded primitive with
    // GetRootComponent().
    AActor* SpawnWithMesh(const FVector& Location)
    {
        AActor* Actor = World->SpawnActor<AActor>(AActor::StaticClass(), Location, FRotator::ZeroRotator);
        UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(Actor, TEXT("Mesh"));
        Actor->SetRootComponent(Mesh);
        Mesh->RegisterComponent();
        return Actor;
    }

    // Spawns deferred, which leaves a gap between construction and FinishSpawning for setting the
    // capture class and the mask actors. The stage makes its capture from these values, so they
    // must be in place before spawning finishes. With no argument the stage has nothing to put
    // into the alpha mask.
    ARZ_PocketLevelStageManager* SpawnStage(TArray<AActor*> AlphaMasked = {})
    {
        ARZ_PocketLevelStageManager* Stage =
            World->SpawnActorDeferred<ARZ_PocketLevelStageManager>(ARZ_PocketLevelStageManager::StaticClass(), FTransform());
        Stage->PocketCaptureClass = URZ_PocketCapture::StaticClass();
        for (AActor* Actor : AlphaMasked) Stage->AlphaMaskTargets.Add(Actor);
        Stage->FinishSpawning(FTransform());
        return Stage;
    }

    APlayerController* FirstPlayer = nullptr;
};
}

TEST_F(FPocketWorlds, TheStageCreatesItsCaptureAtTheSystemResolution)
{
    // Set before the stage is spawned, because the stage takes its first size from it. No frame is
    // run in this test, so the sizes checked below are those chosen at creation.
    RZ_ViewportSize::SetSystemResolution(FIntPoint(1600, 900));
    AActor* Gnome = SpawnWithMesh(FVector::ZeroVector);
    ARZ_PocketLevelStageManager* Stage = SpawnStage({Gnome});

    URZ_PocketCapture* Capture = Cast<URZ_PocketCapture>(Stage->GetPocketCapture());
    ASSERT_NE(Capture, nullptr);
    EXPECT_EQ(Capture->GetCaptureTarget(), Stage);
    ASSERT_EQ(Capture->GetAlphaMaskedActors().Num(), 1);
    EXPECT_EQ(Capture->GetAlphaMaskedActors()[0].Get(), Gnome);
    EXPECT_EQ(Stage->GetCurrentRenderTargetSize(), FIntPoint(1600, 900));
    EXPECT_EQ(Capture->GetRenderTargetWidth(), 1600);
    EXPECT_EQ(Capture->GetRenderTargetHeight(), 900);
    // The camera's ratio follows the target: 1600 / 900 is about 1.78.
    EXPECT_FLOAT_EQ(Stage->CameraComponent->WidthToHeight, 1600.0f / 900.0f);

    // The camera's place on the stage.
    EXPECT_EQ(Stage->CameraComponent->GetAttachParent(), Stage->RootSceneComponent.Get());
    EXPECT_EQ(Stage->CameraComponent->GetRelativeLocation(), FVector(600.0, 0.0, 150.0));
    // The camera stands 600 units out along X and 150 up. The yaw of -180 turns it back towards
    // the root and the pitch of -10 tilts it down, so over 600 units its line of sight drops about
    // 106 and passes some 44 units above the root.
    EXPECT_EQ(Stage->CameraComponent->GetRelativeRotation(), FRotator(-10.0, -180.0, 0.0));
    EXPECT_FALSE(Stage->CameraComponent->bConstrainWidthToHeight);
}

TEST_F(FPocketWorlds, RenderTargetsFollowTheViewportUntilASizeIsSet)
{
    ARZ_PocketLevelStageManager* Stage = SpawnStage();
    UPocketCapture* Capture = Stage->GetPocketCapture();
    ASSERT_NE(Capture, nullptr);
    // Fetched before any resize and kept, so the later size checks on the same pointer show that
    // the existing target is resized and not replaced by a new one.
    UTextureRenderTarget2D* Diffuse = Capture->GetOrCreateDiffuseRenderTarget();
    Frame();
    EXPECT_EQ(Stage->GetCurrentRenderTargetSize(), FIntPoint(1280, 720));

    // A window resize.
    RZ_ViewportSize::SetViewportSize(FirstPlayer->GetLocalPlayer(), FIntPoint(1000, 500));
    // The new viewport size alone changes nothing. The stage picks it up during the next frame, so
    // the old size must still stand here.
    EXPECT_EQ(Stage->GetCurrentRenderTargetSize(), FIntPoint(1280, 720));
    Frame();
    EXPECT_EQ(Stage->GetCurrentRenderTargetSize(), FIntPoint(1000, 500));
    EXPECT_EQ(Diffuse->SizeX, 1000);
    EXPECT_EQ(Diffuse->SizeY, 500);
    // 1000 / 500 gives 2.0: the camera's ratio is updated together with the targets.
    EXPECT_FLOAT_EQ(Stage->CameraComponent->WidthToHeight, 2.0f);

    // An explicit size ends the following of the viewport. Like a resize, it is checked after a
    // frame has run.
    Stage->SetRenderTargetSize(FIntPoint(256, 256));
    Frame();
    EXPECT_EQ(Stage->GetCurrentRenderTargetSize(), FIntPoint(256, 256));
    EXPECT_EQ(Capture->GetOrCreateAlphaMaskRenderTarget()->SizeX, 256);
    EXPECT_FLOAT_EQ(Stage->CameraComponent->WidthToHeight, 1.0f);
    RZ_ViewportSize::SetViewportSize(FirstPlayer->GetLocalPlayer(), FIntPoint(1920, 1080));
    // The viewport has just become 1920 by 1080. Two frames give a stage that still followed it
    // time to show the change, yet the size stays 256 by 256.
    Frames(2);
    EXPECT_EQ(Stage->GetCurrentRenderTargetSize(), FIntPoint(256, 256));
}

TEST_F(FPocketWorlds, ACaptureNeedsATargetACaptureTargetAndActors)
{
    ARZ_PocketLevelStageManager* Stage = SpawnStage();
    URZ_PocketCapture* Capture = Cast<URZ_PocketCapture>(Stage->GetPocketCapture());
    ASSERT_NE(Capture, nullptr);
    AActor* Gnome = SpawnWithMesh(FVector(10.0, 0.0, 0.0));
    UTextureRenderTarget2D* Target = Capture->GetOrCreateDiffuseRenderTarget();

    // An empty actor list is refused although the target is valid; the next call has an actor but
    // no target. Each call leaves out one thing, so each refusal has one cause.
    EXPECT_FALSE(Capture->CaptureScene(Target, {}, ESceneCaptureSource::SCS_SceneColorHDR, nullptr));
    EXPECT_FALSE(Capture->CaptureScene(nullptr, {Gnome}, ESceneCaptureSource::SCS_SceneColorHDR, nullptr));
    // The alpha mask has no actors to draw.
    Capture->CaptureAlphaMask();
    // Covers the two refused calls and the mask capture together: none of them may leave a record
    // behind.
    EXPECT_TRUE(Capture->GetCaptureComponent()->Captures.IsEmpty());

    // Gives the settings a value of their own, so the comparison with the record below shows that
    // they were handed on to the component for this capture.
    Capture->PostProcessSettings.bOverride_BloomIntensity = true;
    Capture->PostProcessSettings.BloomIntensity = 3.0f;
    ASSERT_TRUE(Capture->CaptureScene(Target, {Gnome}, ESceneCaptureSource::SCS_FinalColorLDR, nullptr));
    const USceneCaptureComponent2D* Component = Capture->GetCaptureComponent();
    ASSERT_EQ(Component->Captures.Num(), 1);
    const USceneCaptureComponent2D::FCaptureRecord& Record = Component->Captures[0];
    EXPECT_EQ(Record.Target.Get(), Target);
    ASSERT_EQ(Record.Primitives.Num(), 1);
    // The record lists components, not actors. The gnome contributes its one mesh, which is also
    // its root.
    EXPECT_EQ(Record.Primitives[0].Get(), Gnome->GetRootComponent());
    EXPECT_EQ(Record.Source, ESceneCaptureSource::SCS_FinalColorLDR);
    EXPECT_EQ(Record.PostProcess, Capture->PostProcessSettings);
    // The view comes from the camera of the stage, which is the capture's target actor.
    EXPECT_TRUE(Record.View.GetLocation().Equals(Stage->CameraComponent->GetComponentLocation()));
    // With both automatic triggers off, the component draws when a capture is asked for. Turning
    // one on would add captures that nobody requested and upset the record counts in these tests.
    EXPECT_FALSE(Component->bCaptureEveryFrame);
    EXPECT_FALSE(Component->bCaptureOnMovement);
    // Without this flag a component that does not capture every frame drops its rendering state
    // between captures, and effects that build on earlier frames lose their history.
    EXPECT_TRUE(Component->bAlwaysPersistRenderingState);
    EXPECT_EQ(Component->ProfilingEventName, TEXT("Pocket Capture"));

    // Takes away the last requirement. The target and the actor are the ones that succeeded above,
    // so the missing capture target is what makes the call fail.
    Capture->SetCaptureTarget(nullptr);
    EXPECT_FALSE(Capture->CaptureScene(Target, {Gnome}, ESceneCaptureSource::SCS_SceneColorHDR, nullptr));
}

TEST_F(FPocketWorlds, SpawnedLevelsAreFoundByTagWhileValid)
{
    URZ_LocalPlayerUIPocketWorldsSubsystem* PocketWorlds = World->GetSubsystem<URZ_LocalPlayerUIPocketWorldsSubsystem>();
    ASSERT_NE(PocketWorlds, nullptr);
    // A tag must be registered before it can be requested. The false in the request means that an
    // unknown tag yields an empty one without an error.
    UGameplayTagsManager::Get().AddNativeGameplayTag(TEXT("Test.Pocket.Customization"));
    const FGameplayTag Tag = FGameplayTag::RequestGameplayTag(TEXT("Test.Pocket.Customization"), false);
    UPocketLevelInstance* Level = NewObject<UPocketLevelInstance>(PocketWorlds);
    EXPECT_EQ(PocketWorlds->GetPocketLevelInstance(Tag), nullptr);
    PocketWorlds->SpawnedLevelsMap.Add(Tag, Level);
    EXPECT_EQ(PocketWorlds->GetPocketLevelInstance(Tag), Level);
    // An empty tag finds nothing even though the map has an entry.
    EXPECT_EQ(PocketWorlds->GetPocketLevelInstance(FGameplayTag()), nullptr);

    URZ_PocketWorldsBlueprintFunctionLibrary::StreamIn(Level);
    EXPECT_TRUE(Level->IsStreamedIn());
    URZ_PocketWorldsBlueprintFunctionLibrary::StreamOut(Level);
    EXPECT_FALSE(Level->IsStreamedIn());
    // A null level is accepted and ignored, so callers need not check first.
    URZ_PocketWorldsBlueprintFunctionLibrary::StreamIn(nullptr);

    // The entry stays in the map, but the lookup tests the instance for validity and returns null.
    // Streaming in a garbage instance does nothing either.
    Level->MarkAsGarbage();
    EXPECT_EQ(PocketWorlds->GetPocketLevelInstance(Tag), nullptr);
    URZ_PocketWorldsBlueprintFunctionLibrary::StreamIn(Level);
    EXPECT_FALSE(Level->IsStreamedIn());
}

TEST_F(FPocketWorlds, SpawningAPocketLevelRecordsThePlayersInstanceUnderTheLevelsTag)
{
    URZ_LocalPlayerUIPocketWorldsSubsystem* PocketWorlds = World->GetSubsystem<URZ_LocalPlayerUIPocketWorldsSubsystem>();
    ASSERT_NE(PocketWorlds, nullptr);
    ASSERT_NE(World->GetSubsystem<UPocketLevelSubsystem>(), nullptr);
    UGameplayTagsManager::Get().AddNativeGameplayTag(TEXT("Test.Pocket.Stage"));
    const FGameplayTag Tag = FGameplayTag::RequestGameplayTag(TEXT("Test.Pocket.Stage"), false);
    URZ_PocketLevel* Stage = NewObject<URZ_PocketLevel>(GetTransientPackage(), TEXT("PocketStage"));
    Stage->IdentifingGameplayTag = Tag;
    URZ_PocketLevel* OtherStage = NewObject<URZ_PocketLevel>(GetTransientPackage(), TEXT("OtherPocketStage"));
    // Both levels carry the same tag on purpose, to show what a second spawn does to the entry of
    // the first.
    OtherStage->IdentifingGameplayTag = Tag;
    ULocalPlayer* Player = FirstPlayer->GetLocalPlayer();

    UPocketLevelInstance* First = PocketWorlds->SpawnPocketLevel(Player, Stage, FVector(0.0, 0.0, -50000.0));
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(First->GetLocalPlayer(), Player);
    EXPECT_EQ(First->GetPocketLevel(), Stage);
    EXPECT_EQ(First->GetLocation(), FVector(0.0, 0.0, -50000.0));
    EXPECT_EQ(PocketWorlds->GetPocketLevelInstance(Tag), First);
    // The player and the level decide which instance is returned. The new location does not lead
    // to a second instance.
    EXPECT_EQ(PocketWorlds->SpawnPocketLevel(Player, Stage, FVector(1.0, 2.0, 3.0)), First) << "the player's instance is made once";

    // Another level with the same tag: one entry, holding the second instance.
    UPocketLevelInstance* Second = PocketWorlds->SpawnPocketLevel(Player, OtherStage, FVector(0.0, 0.0, -60000.0));
    ASSERT_NE(Second, nullptr);
    EXPECT_NE(Second, First);
    // The map is keyed by tag, so the second spawn replaces the value under the existing key. The
    // first instance still exists but can no longer be reached through the tag.
    EXPECT_EQ(PocketWorlds->SpawnedLevelsMap.Num(), 1);
    EXPECT_EQ(PocketWorlds->GetPocketLevelInstance(Tag), Second);

    // Without a player or without a level nothing is spawned, and the entry under the tag stays as
    // it was.
    EXPECT_EQ(PocketWorlds->SpawnPocketLevel(nullptr, Stage, FVector::ZeroVector), nullptr);
    EXPECT_EQ(PocketWorlds->SpawnPocketLevel(Player, nullptr, FVector::ZeroVector), nullptr);
    EXPECT_EQ(PocketWorlds->GetPocketLevelInstance(Tag), Second);
}

TEST_F(FPocketWorlds, StagesAreFoundByTagOrParentTagAndLevelsStreamByTag)
{
    URZ_LocalPlayerUIPocketWorldsSubsystem* PocketWorlds = World->GetSubsystem<URZ_LocalPlayerUIPocketWorldsSubsystem>();
    ASSERT_NE(PocketWorlds, nullptr);
    UGameplayTagsManager& Tags = UGameplayTagsManager::Get();
    Tags.AddNativeGameplayTag(TEXT("Test.Stage"));
    Tags.AddNativeGameplayTag(TEXT("Test.Stage.Wardrobe"));
    Tags.AddNativeGameplayTag(TEXT("Test.Stage.Forge"));
    Tags.AddNativeGameplayTag(TEXT("Test.Elsewhere"));
    const FGameplayTag Parent = FGameplayTag::RequestGameplayTag(TEXT("Test.Stage"), false);
    const FGameplayTag Wardrobe = FGameplayTag::RequestGameplayTag(TEXT("Test.Stage.Wardrobe"), false);
    const FGameplayTag Forge = FGameplayTag::RequestGameplayTag(TEXT("Test.Stage.Forge"), false);
    const FGameplayTag Elsewhere = FGameplayTag::RequestGameplayTag(TEXT("Test.Elsewhere"), false);

    // Spawned first with an unrelated tag, so a lookup that simply took the first stage in the
    // world would return the wrong one.
    ARZ_PocketLevelStageManager* OtherStage = SpawnStage();
    OtherStage->IdentifyingGameplayTag = Elsewhere;
    ARZ_PocketLevelStageManager* WardrobeStage = SpawnStage();
    WardrobeStage->IdentifyingGameplayTag = Wardrobe;

    // No instance recorded under the tag: none, even though a matching stage exists.
    EXPECT_EQ(PocketWorlds->GetStageManager(Wardrobe), nullptr);
    UPocketLevelInstance* Level = NewObject<UPocketLevelInstance>(PocketWorlds);
    // One instance goes under three tags. The forge entry matters most: it lets the forge lookup
    // below get past the instance check, so its null result comes from the absence of a matching
    // stage.
    PocketWorlds->SpawnedLevelsMap.Add(Parent, Level);
    PocketWorlds->SpawnedLevelsMap.Add(Wardrobe, Level);
    PocketWorlds->SpawnedLevelsMap.Add(Forge, Level);

    EXPECT_EQ(PocketWorlds->GetStageManager(Wardrobe), WardrobeStage);
    EXPECT_EQ(PocketWorlds->GetStageManager(Parent), WardrobeStage) << "a stage's child tag matches its parent";
    EXPECT_EQ(PocketWorlds->GetStageManager(Forge), nullptr) << "no stage carries that tag";

    PocketWorlds->StreamInLevel(Wardrobe);
    EXPECT_TRUE(Level->IsStreamedIn());
    // The parent tag leads to the same instance that was streamed in under the wardrobe tag, so
    // this call undoes that one.
    PocketWorlds->StreamOutLevel(Parent);
    EXPECT_FALSE(Level->IsStreamedIn());
    PocketWorlds->StreamInLevel(Elsewhere); // no instance: nothing happens
    EXPECT_FALSE(Level->IsStreamedIn());
}

TEST_F(FPocketWorlds, TheRepresentationShowsTheSpinnerUntilTheLevelIsReady)
{
    UPocketWorldsTestRepresentation* Widget = NewObject<UPocketWorldsTestRepresentation>(World);
    // The widget is created directly and has no widget tree to fill these fields, so the test
    // supplies them before the construct calls that use them.
    Widget->RenderImage = NewObject<UImage>(Widget);
    Widget->Spinner = NewObject<UCommonUserWidget>(Widget);
    Widget->CameraRenderMaterial = NewObject<UMaterial>(Widget);
    Widget->NativePreConstruct();
    Widget->NativeConstruct();
    EXPECT_EQ(Widget->RenderImage->GetBrushResource(), Widget->CameraRenderMaterial.Get());

    UPocketLevelInstance* Level = NewObject<UPocketLevelInstance>(Widget);
    Widget->InitLevelInstance(Level);
    // The repeated call must not hook up the ready event a second time. If it did, the single
    // HandleLevelShown() below would put two entries into ReadyLevels.
    Widget->InitLevelInstance(Level);
    EXPECT_TRUE(Level->IsStreamedIn());
    EXPECT_EQ(Widget->RenderImage->GetVisibility(), ESlateVisibility::Hidden);
    EXPECT_EQ(Widget->Spinner->GetVisibility(), ESlateVisibility::HitTestInvisible);
    EXPECT_TRUE(Widget->ReadyLevels.IsEmpty());

    // Stands for the moment the streamed level becomes visible. Until then the image is hidden and
    // the spinner shown; afterwards the two swap and the script event fires.
    Level->HandleLevelShown();
    EXPECT_EQ(Widget->RenderImage->GetVisibility(), ESlateVisibility::HitTestInvisible);
    EXPECT_EQ(Widget->Spinner->GetVisibility(), ESlateVisibility::Collapsed);
    EXPECT_EQ(Widget->ReadyLevels, TArray<UPocketLevelInstance*>{Level});

    // Destroyed: no more ready events, streamed out.
    Widget->DestroyLevelInstance(Level);
    EXPECT_FALSE(Level->IsStreamedIn());
    // Shown again after the widget has let go of the level. The count of ready events stays at 1,
    // so the handler is gone.
    Level->HandleLevelShown();
    EXPECT_EQ(Widget->ReadyLevels.Num(), 1);
}

TEST_F(FPocketWorlds, TheRepresentationCapturesEveryTickOnceItHasACapture)
{
    AActor* Gnome = SpawnWithMesh(FVector::ZeroVector);
    ARZ_PocketLevelStageManager* Stage = SpawnStage({Gnome});
    UPocketCapture* Capture = Stage->GetPocketCapture();
    ASSERT_NE(Capture, nullptr);
    URZ_CharacterRepresentation* Widget = NewObject<URZ_CharacterRepresentation>(World);
    Widget->RenderImage = NewObject<UImage>(Widget);
    Widget->CameraRenderMaterial = NewObject<UMaterial>(Widget);
    // No spinner is set here, so the widget has to manage without one.
    Widget->NativeConstruct();

    // Without a capture: the material, no captures.
    Widget->NativeTick(0.1f);
    EXPECT_TRUE(Capture->GetCaptureComponent()->Captures.IsEmpty());

    Widget->SetPocketCaptureInstance(Capture);
    // Setting the capture replaces the plain material in the brush with a dynamic instance of it,
    // since texture parameters can be set per instance without touching the shared material.
    UMaterialInstanceDynamic* Material = Cast<UMaterialInstanceDynamic>(Widget->RenderImage->GetBrushResource());
    ASSERT_NE(Material, nullptr);
    EXPECT_EQ(Material->Parent.Get(), Widget->CameraRenderMaterial.Get());
    EXPECT_EQ(Material->K2_GetTextureParameterValue(TEXT("Diffuse")), Capture->GetOrCreateDiffuseRenderTarget());
    EXPECT_EQ(Material->K2_GetTextureParameterValue(TEXT("AlphaMask")), Capture->GetOrCreateAlphaMaskRenderTarget());

    Widget->NativeTick(0.1f);
    const auto& Captures = Capture->GetCaptureComponent()->Captures;
    // One tick makes two captures, the diffuse picture first and the alpha mask second. The
    // indices below rely on that order.
    ASSERT_EQ(Captures.Num(), 2);
    EXPECT_EQ(Captures[0].Target.Get(), Capture->GetOrCreateDiffuseRenderTarget());
    EXPECT_EQ(Captures[1].Target.Get(), Capture->GetOrCreateAlphaMaskRenderTarget());
    ASSERT_EQ(Captures[1].Primitives.Num(), 1);
    EXPECT_EQ(Captures[1].Primitives[0].Get(), Gnome->GetRootComponent());
}
