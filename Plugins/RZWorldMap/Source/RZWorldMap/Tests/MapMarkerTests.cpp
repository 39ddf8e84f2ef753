/*
 * Checks the marker side of the map manager: adding, finding, moving and removing markers, their
 * features and events, the coordinate conversions, and the saving and restoring of persistent
 * markers. Most tests go through a manager registered in a playing world; the MapMarkerIndex tests
 * drive a bare marker array by hand, calling the replication callbacks in the order an update
 * would. Feature hooks write to one static journal, and archetypes are found through the installed
 * asset manager, so the fixture resets both around each test. Tests that need an archetype add it
 * themselves; without one a marker has no category and no features.
 */
#include "Engine/AssetManager.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Logging/LogCapture.h"
#include "MarkerTestSupport.h"
#include "Markers/RZ_MarkersBlueprintFunctionLibrary.h"
#include "RZ_MapManagerSaveLoadHandler.h"
#include "UObject/ReflectedCall.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

using namespace RZMarkerTesting;

namespace
{
class FMapMarkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets an asset manager of its own, so an archetype added by one test is not
        // found by the next.
        ASSERT_NE(UAssetManager::InstallAssetManager(), nullptr);
        URZTestRecordingFeature::Journal().Reset();
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("MapMarkerMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        AActor* Owner = World->SpawnActor<AActor>();
        ASSERT_NE(Owner, nullptr);
        Manager = NewObject<URZ_MapManager>(Owner, FName(TEXT("MapManager")));
        Owner->AddOwnedComponent(Manager);
        Manager->RegisterComponent();
        // These are only tags. Until a test calls AddArchetype for one of them, a marker asked for
        // under it gets no archetype.
        Camp = Tag(TEXT("Map.Marker.Camp"));
        Gnome = Tag(TEXT("Map.Marker.Gnome"));
    }

    void TearDown() override
    {
        // The world goes first, while the asset manager is still installed. The journal is reset
        // after that, so that calls made during the teardown do not reach the next test.
        if (World && IsValid(World)) World->DestroyWorld(false);
        UAssetManager::UninstallAssetManager();
        URZTestRecordingFeature::Journal().Reset();
        CollectGarbage();
    }

    void TickWorld(int32 Frames, float DeltaSeconds = 0.25f)
    {
        // One world tick is one frame for the ticking features, so the number of frames is also
        // the number of ticks expected of each.
        for (int32 Frame = 0; Frame < Frames; ++Frame) World->Tick(LEVELTICK_All, DeltaSeconds);
    }

    UWorld* World = nullptr;
    URZ_MapManager* Manager = nullptr;
    FGameplayTag Camp;
    FGameplayTag Gnome;
};
}

TEST_F(FMapMarkerTest, AnAddedMarkerCarriesTheSpecAndItsArchetypesCategory)
{
    URZ_MarkerArchetype* Archetype = AddArchetype(TEXT("AR_Camp"), Camp);
    FRZ_MarkerSpec Request = Spec(Camp, FVector(10.0, -20.0, 3.0));
    // The arguments are pitch, yaw, roll, so this is a yaw of 90. It passes through a quaternion
    // on its way to the marker's rotator, which is why the check below allows a tolerance.
    Request.Transform.SetRotation(FQuat(FRotator(0.0, 90.0, 0.0)));
    // A scale other than 1 shows that it does not leak into the marker: the location is still
    // expected to be exactly (10, -20, 3).
    Request.Transform.SetScale3D(FVector(4.0));
    Request.DisplayName = FText::FromString(TEXT("Home"));
    // The derived payload goes in first on purpose: a lookup that also accepted derived types
    // would stop here and not reach the one that holds 7.
    Request.Payloads.Add(FInstancedStruct::Make(FRZTestDerivedMarkerPayload{}));
    Request.Payloads.Add(FInstancedStruct::Make(FRZTestMarkerPayload{7}));

    const FRZ_MarkerHandle Handle = Manager->AddMarker(Request);
    ASSERT_TRUE(Handle.IsValid());
    FRZ_MapMarker Found;
    ASSERT_TRUE(Manager->FindMarker(Handle, Found));
    EXPECT_EQ(Found.Handle, Handle);
    EXPECT_EQ(Found.Location, FVector(10.0, -20.0, 3.0));
    EXPECT_NEAR(Found.Rotation.Yaw, 90.0, 1e-6);
    EXPECT_EQ(Found.CategoryTag, Camp);
    EXPECT_EQ(Found.Archetype, Archetype);
    EXPECT_EQ(Found.DisplayName.ToString(), TEXT("Home"));
    const FRZTestMarkerPayload* Payload = Found.FindPayload<FRZTestMarkerPayload>();
    ASSERT_NE(Payload, nullptr) << "the exact type is found past a derived one";
    EXPECT_EQ(Payload->Value, 7);
    EXPECT_TRUE(Manager->PersistentMarkers.IsEmpty()) << "not persistent";

    // An unknown tag: a marker without archetype, category or features.
    const FRZ_MarkerHandle Bare = Manager->AddMarker(Spec(Tag(TEXT("Map.Marker.Unknown"))));
    // Found is used again, so these checks also show that FindMarker overwrites the archetype,
    // category and features left from the camp marker.
    ASSERT_TRUE(Manager->FindMarker(Bare, Found));
    EXPECT_FALSE(Found.CategoryTag.IsValid());
    EXPECT_EQ(Found.Archetype, nullptr);
    EXPECT_TRUE(Found.Features.IsEmpty());

    // Fresh handles differ; the active tags are the distinct non-empty categories.
    const FRZ_MarkerHandle Second = Manager->AddMarker(Spec(Camp));
    EXPECT_NE(Second, Handle);
    const FGameplayTagContainer Active = Manager->GetActiveTags();
    // Three markers exist, two under Camp and one without a category. The repeated tag counts once
    // and the empty one is left out, which gives 1.
    EXPECT_EQ(Active.Num(), 1);
    EXPECT_TRUE(Active.HasTagExact(Camp));
    EXPECT_EQ(Manager->GetMarkerCount(), 3);
}

TEST_F(FMapMarkerTest, ADuplicatePreferredHandleIsRefusedAndChangesNothing)
{
    AddArchetype(TEXT("AR_Camp"), Camp);
    // The last two arguments ask for a persistent marker and for handle 42. A preferred handle
    // that is free is used as it stands.
    const FRZ_MarkerHandle First = Manager->AddMarker(Spec(Camp, FVector(1.0, 0.0, 0.0), true, 42));
    ASSERT_EQ(First.Id, 42u);
    ASSERT_TRUE(Manager->PersistentMarkers.Contains(First));

    FLogCapture Capture;
    const FRZ_MarkerHandle Duplicate = Manager->AddMarker(Spec(Camp, FVector(2.0, 0.0, 0.0), true, 42));
    // Id 0 is the invalid handle, and so the answer to a refused add. It must not be 42, or the
    // caller would take the first marker for its own.
    EXPECT_EQ(Duplicate.Id, 0u);
    EXPECT_TRUE(Capture.Contains(TEXT("URZ_MapManager::AddMarker rejected duplicate handle on MapManager"), ELogVerbosity::Warning));
    EXPECT_EQ(Manager->GetMarkerCount(), 1);
    FRZ_MapMarker Found;
    ASSERT_TRUE(Manager->FindMarker(First, Found));
    // The X of 1.0 belongs to the first add. The refused one brought 2.0, so a partial overwrite
    // would show here, and in the persistent record below.
    EXPECT_EQ(Found.Location.X, 1.0);
    ASSERT_EQ(Manager->PersistentMarkers.Num(), 1);
    EXPECT_EQ(Manager->PersistentMarkers[First].Transform.GetTranslation().X, 1.0) << "the first spec stays recorded";
}

TEST_F(FMapMarkerTest, AddsAndRemovesFromInsideAnAddsSubscribersAreRefusedAndTheAddStands)
{
    AddArchetype(TEXT("AR_Camp"), Camp);
    const FRZ_MarkerHandle Earlier = Manager->AddMarker(Spec(Camp, FVector(1.0, 0.0, 0.0)));
    ASSERT_TRUE(Earlier.IsValid());
    // Starts at 99, and the flag below at true, so that the values checked later can only come
    // from the refused calls and not from the initial state.
    FRZ_MarkerHandle Nested{99};
    bool bNestedRemove = true;
    int32 Heard = 0;
    const FDelegateHandle Listener = Manager->Markers.OnMarkerEvent.AddLambda([&](ERZ_MarkerEventType Type, const FRZ_MapMarker& Marker, URZ_MapManager*) {
        // Reacts only to the outer add, which is the one at X = 2. The nested add uses X = 3, so
        // even if it were accepted the listener would not call itself without end.
        if (Type != ERZ_MarkerEventType::Added || Marker.Location.X != 2.0) return;
        ++Heard;
        // Each would move the marker the add still holds; both are refused.
        Nested = Manager->AddMarker(Spec(Camp, FVector(3.0, 0.0, 0.0)));
        // Earlier sits in the first slot. Removing it would move the last marker there, and that
        // is the very marker this listener was handed.
        bNestedRemove = Manager->RemoveMarker(Earlier);
        EXPECT_EQ(Marker.Location.X, 2.0) << "the marker in hand is still the one added";
    });
    FLogCapture Capture;
    const FRZ_MarkerHandle Outer = Manager->AddMarker(Spec(Camp, FVector(2.0, 0.0, 0.0), true));
    Manager->Markers.OnMarkerEvent.Remove(Listener);
    ASSERT_EQ(Heard, 1);
    // The refusals concern only the nested calls. The add under way still finishes, returns its
    // handle and records its persistent spec.
    EXPECT_TRUE(Outer.IsValid());
    EXPECT_EQ(Nested.Id, 0u);
    EXPECT_FALSE(bNestedRemove);
    EXPECT_TRUE(Capture.Contains(TEXT("URZ_MapManager::AddMarker refused inside the add hooks of another marker on MapManager"), ELogVerbosity::Warning));
    EXPECT_TRUE(Capture.Contains(TEXT("URZ_MapManager::RemoveMarker refused inside the add hooks of another marker on MapManager"), ELogVerbosity::Warning));
    // Earlier and Outer make 2. The nested marker is not among them.
    EXPECT_EQ(Manager->GetMarkerCount(), 2);
    EXPECT_TRUE(Manager->HasMarker(Earlier));
    EXPECT_TRUE(Manager->HasMarker(Outer));
    EXPECT_TRUE(Manager->PersistentMarkers.Contains(Outer));

    // Once the add has returned, both work again.
    EXPECT_TRUE(Manager->AddMarker(Spec(Camp, FVector(3.0, 0.0, 0.0))).IsValid());
    EXPECT_TRUE(Manager->RemoveMarker(Earlier));
}

TEST_F(FMapMarkerTest, RemovingTheFirstOfThreeKeepsEveryOtherLookup)
{
    // No archetype is registered in this test; slots, lookups and the persistent record do not
    // depend on one. Only A is persistent.
    const FRZ_MarkerHandle A = Manager->AddMarker(Spec(Camp, FVector(1.0, 0.0, 0.0), true));
    const FRZ_MarkerHandle B = Manager->AddMarker(Spec(Camp, FVector(2.0, 0.0, 0.0)));
    const FRZ_MarkerHandle C = Manager->AddMarker(Spec(Camp, FVector(3.0, 0.0, 0.0)));
    ASSERT_TRUE(Manager->PersistentMarkers.Contains(A));

    EXPECT_TRUE(Manager->RemoveMarker(A));
    EXPECT_FALSE(Manager->RemoveMarker(A)) << "already gone";
    EXPECT_FALSE(Manager->HasMarker(A));
    EXPECT_FALSE(Manager->PersistentMarkers.Contains(A)) << "its persistent spec goes with it";
    const TArray<FRZ_MapMarker> Left = Manager->GetMarkers();
    ASSERT_EQ(Left.Num(), 2);
    // The list was A, B, C. Removing slot 0 puts C there and leaves B in slot 1, so the index
    // entry of C must change from 2 to 0.
    EXPECT_EQ(Left[0].Handle, C) << "the last marker takes the freed slot";
    EXPECT_EQ(Left[1].Handle, B);
    for (const FRZ_MarkerHandle& Handle : {B, C})
    {
        FRZ_MapMarker Found;
        ASSERT_TRUE(Manager->FindMarker(Handle, Found));
        // Comparing the handle of what was found catches an index entry that points at a valid
        // slot holding another marker.
        EXPECT_EQ(Found.Handle, Handle);
    }

    // Updates reach the moved marker; an absent handle changes nothing.
    Manager->UpdateMarkerLocation(C, FVector(9.0, 9.0, 0.0));
    Manager->UpdateMarkerRotation(C, FRotator(0.0, 45.0, 0.0));
    // A was removed above. The update must neither bring it back nor fall on C, which now has the
    // slot that was A's.
    Manager->UpdateMarkerLocation(A, FVector(5.0, 5.0, 5.0));
    FRZ_MapMarker Moved;
    ASSERT_TRUE(Manager->FindMarker(C, Moved));
    EXPECT_EQ(Moved.Location, FVector(9.0, 9.0, 0.0));
    EXPECT_EQ(Moved.Rotation.Yaw, 45.0);
    FRZ_MapMarker Untouched;
    // A recognisable value, to show that a failed lookup does not reset the caller's marker.
    Untouched.Location = FVector(-1.0);
    EXPECT_FALSE(Manager->FindMarker(A, Untouched));
    EXPECT_EQ(Untouched.Location, FVector(-1.0)) << "left as it was";
}

TEST_F(FMapMarkerTest, FeaturesAreCopiedFromTheTemplatesAndOnlyThoseThatWantTicksTick)
{
    // Two templates, of which only the second asks for ticks. The first records its hooks as well,
    // so a tick it should not get would be in the journal.
    URZ_MarkerArchetype* Archetype =
        AddArchetype(TEXT("AR_Gnome"), Gnome, {URZTestRecordingFeature::StaticClass(), URZTestTickingFeature::StaticClass()});
    Archetype->Features.Add(nullptr); // an empty template slot makes nothing
    TArray<TPair<ERZ_MarkerEventType, uint32>> Events;
    Manager->Markers.OnMarkerEvent.AddLambda([&](ERZ_MarkerEventType Type, const FRZ_MapMarker& Marker, URZ_MapManager* From) {
        EXPECT_EQ(From, Manager);
        Events.Add({Type, Marker.Handle.Id});
    });

    const FRZ_MarkerHandle Handle = Manager->AddMarker(Spec(Gnome));
    FRZ_MapMarker Marker;
    ASSERT_TRUE(Manager->FindMarker(Handle, Marker));
    // Three template slots, one of them null, give two features, and the remaining ones keep the
    // order of the templates.
    ASSERT_EQ(Marker.Features.Num(), 2);
    URZ_MarkerFeature* Plain = Marker.Features[0];
    URZ_MarkerFeature* Ticking = Marker.Features[1];
    EXPECT_NE(Plain, Archetype->Features[0]) << "each marker has its own copy";
    EXPECT_EQ(Plain->GetOuter(), Manager);
    // The label is set on the template, not on the class, so it can only be here if the template's
    // values were copied. The 0 is the template's place in the archetype.
    EXPECT_EQ(Cast<URZTestRecordingFeature>(Plain)->Label, TEXT("AR_Gnome.0")) << "starts as a copy of its template";
    EXPECT_EQ(Plain->Handle, Handle);
    EXPECT_EQ(URZTestRecordingFeature::CountOf(TEXT("Added")), 2);
    // One list for the whole manager holds just the features that want ticks, so the plain one is
    // missing from it.
    ASSERT_EQ(Manager->Markers.TickingFeatures.Num(), 1);

    TickWorld(3, 0.25f);
    EXPECT_EQ(URZTestRecordingFeature::CountOf(TEXT("Tick"), Plain), 0);
    EXPECT_EQ(URZTestRecordingFeature::CountOf(TEXT("Tick"), Ticking), 3);
    for (const URZTestRecordingFeature::FCall& Call : URZTestRecordingFeature::Journal())
    {
        // The journal also holds the Added calls, which carry no frame time and would fail the
        // check on 0.25.
        if (Call.What != TEXT("Tick")) continue;
        EXPECT_FLOAT_EQ(Call.DeltaTime, 0.25f);
        EXPECT_TRUE(Call.bHadMarker);
        EXPECT_EQ(Call.Handle, Handle.Id);
    }

    ASSERT_TRUE(Manager->RemoveMarker(Handle));
    // Both features hear the removal, whether they tick or not.
    EXPECT_EQ(URZTestRecordingFeature::CountOf(TEXT("Removed")), 2);
    EXPECT_TRUE(Manager->Markers.TickingFeatures.IsEmpty());
    TickWorld(2);
    // The count stays at the 3 ticks from before. The local Marker still holds a pointer to the
    // feature, so it can be used as the filter.
    EXPECT_EQ(URZTestRecordingFeature::CountOf(TEXT("Tick"), Ticking), 3) << "no ticks after the removal";
    ASSERT_EQ(Events.Num(), 2);
    EXPECT_EQ(Events[0].Key, ERZ_MarkerEventType::Added);
    EXPECT_EQ(Events[1].Key, ERZ_MarkerEventType::Removed);
    EXPECT_EQ(Events[1].Value, Handle.Id);
}

TEST_F(FMapMarkerTest, TicksWalkTheFeaturesFromLastToFirstAndTheRemovedHookPrecedesTheEvent)
{
    AddArchetype(TEXT("AR_Ticking"), Gnome, {URZTestTickingFeature::StaticClass()});
    const FRZ_MarkerHandle First = Manager->AddMarker(Spec(Gnome));
    const FRZ_MarkerHandle Second = Manager->AddMarker(Spec(Gnome));
    ASSERT_EQ(Manager->Markers.TickingFeatures.Num(), 2);
    // Drops the two Added entries, so that what is read next comes from the single frame below.
    URZTestRecordingFeature::Journal().Reset();
    TickWorld(1, 0.5f);
    TArray<uint32> Ticked;
    for (const URZTestRecordingFeature::FCall& Call : URZTestRecordingFeature::Journal())
        if (Call.What == TEXT("Tick")) Ticked.Add(Call.Handle);
    // The features were listed as First, Second, and the walk runs backwards, so Second ticks
    // first. Such a walk lets an entry be removed on the way without skipping one that is still to
    // come.
    EXPECT_EQ(Ticked, (TArray<uint32>{Second.Id, First.Id}));

    // The marker's own hooks run with no frame time; its features hear the removal before listeners do.
    TArray<FString> Order;
    Manager->Markers.OnMarkerEvent.AddLambda([&](ERZ_MarkerEventType Type, const FRZ_MapMarker&, URZ_MapManager*) {
        // Writes down how many Removed hooks had run when the event arrived. If listeners were
        // told first, the text would say 0 hooks instead of 1.
        if (Type == ERZ_MarkerEventType::Removed) Order.Add(FString::Printf(TEXT("event after %d hooks"), URZTestRecordingFeature::CountOf(TEXT("Removed"))));
    });
    // From here the journal collects the hooks of one removal and one add, with no world tick
    // between them.
    URZTestRecordingFeature::Journal().Reset();
    ASSERT_TRUE(Manager->RemoveMarker(First));
    EXPECT_EQ(Order, TArray<FString>{TEXT("event after 1 hooks")});
    const FRZ_MarkerHandle Third = Manager->AddMarker(Spec(Gnome));
    for (const URZTestRecordingFeature::FCall& Call : URZTestRecordingFeature::Journal())
    {
        SCOPED_TRACE(*Call.What);
        // Zero is expected because no frame is involved: the same call record serves for ticks and
        // for hooks, and only a tick has a time to report.
        EXPECT_EQ(Call.DeltaTime, 0.0f);
        EXPECT_TRUE(Call.bHadMarker);
    }
    // First and Second were added before the journal was reset, so only Third counts.
    EXPECT_EQ(URZTestRecordingFeature::CountOf(TEXT("Added")), 1);
    EXPECT_TRUE(Third.IsValid());
}

TEST_F(FMapMarkerTest, ScriptBindingsHearMarkerEventsUntilRemoved)
{
    URZTestMarkerListener* Listener = NewObject<URZTestMarkerListener>();
    RZ_OnMarkerEventDynamic Bound;
    Bound.BindUFunction(Listener, FName(TEXT("OnMarkerEvent")));
    const FRZ_MarkerEventDelegateHandle Binding = Manager->AddOnMarkerEvent(Bound);
    ASSERT_TRUE(Binding.IsValid());

    // The listener is real but the function name is not. The refusal shows as an invalid binding
    // handle at once, not later when an event is sent.
    RZ_OnMarkerEventDynamic Unresolvable;
    Unresolvable.BindUFunction(Listener, FName(TEXT("NoSuchFunction")));
    EXPECT_FALSE(Manager->AddOnMarkerEvent(Unresolvable).IsValid());
    EXPECT_FALSE(Manager->AddOnMarkerEvent(RZ_OnMarkerEventDynamic()).IsValid());

    const FRZ_MarkerHandle Handle = Manager->AddMarker(Spec(Camp));
    Manager->RemoveMarker(Handle);
    ASSERT_EQ(Listener->Events.Num(), 2);
    EXPECT_EQ(Listener->Events[0].Key, ERZ_MarkerEventType::Added);
    EXPECT_EQ(Listener->Events[0].Value, Handle.Id);
    EXPECT_EQ(Listener->Events[1].Key, ERZ_MarkerEventType::Removed);

    Manager->RemoveOnMarkerEvent(Binding);
    Manager->AddMarker(Spec(Camp));
    // The marker just added would have been event number 3, so a count of 2 means that the binding
    // is gone.
    EXPECT_EQ(Listener->Events.Num(), 2);
}

TEST_F(FMapMarkerTest, TexturePositionsFromAWorldLocationCountFromTheCornerAndFromAUVFromTheMiddle)
{
    struct FRow
    {
        const char* Name;
        float MapWorldSize;
        float Resolution;
        FVector World;
        FVector2D ExpectedUV;
        FVector2D ExpectedTexture;
    };
    // Worked through for the origin: (0 + 50000) / 100000 = 0.5, and 0.5 * 1024 = 512. The height
    // of 77 plays no part. The last two rows set one divisor or factor to 0 and expect plain
    // zeros, not infinities.
    const FRow Rows[] = {
        {"origin", 100000.0f, 1024.0f, FVector(0.0, 0.0, 77.0), FVector2D(0.5, 0.5), FVector2D(512.0, 512.0)},
        {"far corner", 100000.0f, 1024.0f, FVector(50000.0, -50000.0, 0.0), FVector2D(1.0, 0.0), FVector2D(1024.0, 0.0)},
        {"near corner", 100000.0f, 1024.0f, FVector(-50000.0, -50000.0, 0.0), FVector2D(0.0, 0.0), FVector2D(0.0, 0.0)},
        {"resolution 0", 100000.0f, 0.0f, FVector(100.0, 100.0, 0.0), FVector2D(0.0, 0.0), FVector2D(0.0, 0.0)},
        {"size 0", 0.0f, 1024.0f, FVector(100.0, 100.0, 0.0), FVector2D(0.0, 0.0), FVector2D(0.0, 0.0)},
    };
    for (const FRow& Row : Rows)
    {
        SCOPED_TRACE(Row.Name);
        // Both values are written straight to the live manager, so the conversions have to read
        // them on each call and may not keep a scale worked out at begin play.
        Manager->MapWorldSize = Row.MapWorldSize;
        Manager->Resolution = Row.Resolution;
        const FVector2D UV = Manager->GetUVPositionFromWorldLocation(Row.World);
        EXPECT_NEAR(UV.X, Row.ExpectedUV.X, 1e-9);
        EXPECT_NEAR(UV.Y, Row.ExpectedUV.Y, 1e-9);
        const FVector2D Texture = Manager->GetTexturePositionFromWorldLocation(Row.World);
        EXPECT_NEAR(Texture.X, Row.ExpectedTexture.X, 1e-6);
        EXPECT_NEAR(Texture.Y, Row.ExpectedTexture.Y, 1e-6);
        // The UV route is centred on the map's middle: half the map from the direct route.
        const FVector2D ViaUV = Manager->GetTexturePositionFromUVPosition(UV);
        // For the far corner this gives 1.0 * 1024 - 512 = 512, where the direct route gives 1024.
        // The two results are not interchangeable: one counts from the corner, the other from the
        // middle.
        EXPECT_NEAR(ViaUV.X, Row.ExpectedUV.X * Row.Resolution - Row.Resolution / 2.0, 1e-6);
        EXPECT_NEAR(ViaUV.Y, Row.ExpectedUV.Y * Row.Resolution - Row.Resolution / 2.0, 1e-6);
    }
    // The last row left the map size at 0, so the usual values are put back before the checks that
    // follow.
    Manager->MapWorldSize = 100000.0f;
    Manager->Resolution = 1024.0f;
    // World units for one texture pixel: 100000 / 1024 = 97.65625.
    EXPECT_FLOAT_EQ(Manager->GetPixelSize(), 100000.0f / 1024.0f);
    struct FUVRow
    {
        FVector2D UV;
        FVector2D Texture;
    };
    // The third row uses different values on the two axes to catch a swap: 1.0 * 1024 - 512 = 512
    // and 0.25 * 1024 - 512 = -256.
    const FUVRow UVRows[] = {
        {FVector2D(0.5, 0.5), FVector2D(0.0, 0.0)},
        {FVector2D(0.0, 0.0), FVector2D(-512.0, -512.0)},
        {FVector2D(1.0, 0.25), FVector2D(512.0, -256.0)},
    };
    for (const FUVRow& Row : UVRows) EXPECT_EQ(Manager->GetTexturePositionFromUVPosition(Row.UV), Row.Texture) << Row.UV.X << ", " << Row.UV.Y;
    const FBox2D Bounds = Manager->GetMapBounds();
    EXPECT_TRUE(Bounds.bIsValid);
    EXPECT_EQ(Bounds.Min, FVector2D(-50000.0, -50000.0));
    EXPECT_EQ(Bounds.Max, FVector2D(50000.0, 50000.0));
}

TEST_F(FMapMarkerTest, RestoredPersistentMarkersKeepTheirHandlesAndStayRecorded)
{
    AddArchetype(TEXT("AR_Camp"), Camp);
    const FRZ_MarkerHandle Kept = Manager->AddMarker(Spec(Camp, FVector(5.0, 6.0, 0.0), true));
    Manager->AddMarker(Spec(Camp, FVector(7.0, 8.0, 0.0), false));
    // A copy, standing for what a save would hold. It has one entry, since the marker at (7, 8)
    // was not persistent.
    const TMap<FRZ_MarkerHandle, FRZ_MarkerSpec> Saved = Manager->PersistentMarkers;
    ASSERT_EQ(Saved.Num(), 1);

    // A load into a fresh manager: only the saved records come back.
    URZ_MapManager* Loaded = NewObject<URZ_MapManager>(Manager->GetOwner(), FName(TEXT("LoadedManager")));
    // Puts the records in place the way a load does, before any marker exists. Restoring then has
    // to turn them into live markers.
    Loaded->PersistentMarkers = Saved;
    Loaded->RestorePersistentMarkers();
    ASSERT_EQ(Loaded->GetMarkerCount(), 1);
    FRZ_MapMarker Found;
    ASSERT_TRUE(Loaded->FindMarker(Kept, Found));
    EXPECT_EQ(Found.Location, FVector(5.0, 6.0, 0.0));
    EXPECT_EQ(Found.CategoryTag, Camp);
    ASSERT_TRUE(Loaded->PersistentMarkers.Contains(Kept)) << "recorded again under its handle";
    // The first add named no preferred handle, so the record must have had the generated one
    // written into it. Without that a restored marker could come back under another handle.
    EXPECT_EQ(Loaded->PersistentMarkers[Kept].PreferredHandle, Kept);

    // Restoring over a marker that is still live keeps both the marker and its record.
    FLogCapture Capture;
    Loaded->RestorePersistentMarkers();
    EXPECT_EQ(Loaded->GetMarkerCount(), 1);
    EXPECT_TRUE(Loaded->HasMarker(Kept));
    EXPECT_TRUE(Loaded->PersistentMarkers.Contains(Kept)) << "the next save still holds it";
    // The live marker is recognised before an add is tried, so the duplicate warning of AddMarker
    // does not appear.
    EXPECT_FALSE(Capture.Contains(TEXT("rejected duplicate handle")));
}

TEST_F(FMapMarkerTest, TheSaveHandlerRestoresTheLoadedPersistentMarkers)
{
    FRZ_MarkerSpec Saved = Spec(Camp, FVector(3.0, 4.0, 0.0), true);
    // The spec names no preferred handle, so 77 exists only as the map's key. The restored marker
    // must take its handle from there.
    Manager->PersistentMarkers.Add(FRZ_MarkerHandle{77}, Saved);
    URZ_MapManager_SaveLoadHandler* Handler = NewObject<URZ_MapManager_SaveLoadHandler>();
    // The record is null: for this step the handler needs only the object, whose properties are
    // already loaded.
    Handler->OnLoaded(Manager, nullptr);
    EXPECT_TRUE(Manager->HasMarker(FRZ_MarkerHandle{77}));
    EXPECT_TRUE(Manager->PersistentMarkers.Contains(FRZ_MarkerHandle{77}));
    Handler->OnLoaded(NewObject<UObject>(), nullptr); // another class: nothing
    // Only the persistent specs are saved; the marker list itself is not.
    const FProperty* Persistent = URZ_MapManager::StaticClass()->FindPropertyByName(TEXT("PersistentMarkers"));
    const FProperty* List = URZ_MapManager::StaticClass()->FindPropertyByName(TEXT("Markers"));
    ASSERT_TRUE(Persistent && List);
    EXPECT_TRUE(Persistent->HasAnyPropertyFlags(CPF_SaveGame));
    // Saving the list as well would keep non-persistent markers, and restoring would then meet
    // markers that are there already.
    EXPECT_FALSE(List->HasAnyPropertyFlags(CPF_SaveGame));
}

TEST_F(FMapMarkerTest, ScriptsReachTheMarkersThroughReflection)
{
    AddArchetype(TEXT("AR_Camp"), Camp);
    const TReflectedCallResult<FRZ_MarkerHandle> Added = ProcessEventWithArgs<FRZ_MarkerHandle>(Manager, TEXT("AddMarker"), Spec(Camp, FVector(1.0, 2.0, 0.0)));
    // Whether the function was found and called is asserted first, because the value means
    // something only after a call that took place.
    ASSERT_TRUE(Added.WasCalled());
    const FRZ_MarkerHandle Handle = Added.GetValue();
    ASSERT_TRUE(Handle.IsValid());
    const TReflectedCallResult<bool> Has = ProcessEventWithArgs<bool>(Manager, TEXT("HasMarker"), Handle);
    ASSERT_TRUE(Has.WasCalled());
    EXPECT_TRUE(Has.GetValue());
    const TReflectedCallResult<int32> Count = ProcessEventWithArgs<int32>(Manager, TEXT("GetMarkerCount"));
    ASSERT_TRUE(Count.WasCalled());
    EXPECT_EQ(Count.GetValue(), 1);

    // The library's functions belong to no particular instance, so the class default object serves
    // as the target of the call.
    UObject* Library = URZ_MarkersBlueprintFunctionLibrary::StaticClass()->GetDefaultObject();
    const TReflectedCallResult<bool> Same = ProcessEventWithArgs<bool>(Library, TEXT("IsEqualHandle"), Handle, FRZ_MarkerHandle{Handle.Id});
    ASSERT_TRUE(Same.WasCalled());
    EXPECT_TRUE(Same.GetValue());
    // Handles compare by their id, so one higher is enough to make another handle.
    const TReflectedCallResult<bool> Different = ProcessEventWithArgs<bool>(Library, TEXT("IsEqualHandle"), Handle, FRZ_MarkerHandle{Handle.Id + 1});
    ASSERT_TRUE(Different.WasCalled());
    EXPECT_FALSE(Different.GetValue());

    const TReflectedCallResult<bool> Removed = ProcessEventWithArgs<bool>(Manager, TEXT("RemoveMarker"), Handle);
    ASSERT_TRUE(Removed.WasCalled());
    EXPECT_TRUE(Removed.GetValue());
    EXPECT_EQ(Manager->GetMarkerCount(), 0);
}

// After each received update the handle index is rebuilt when it is marked dirty or when its count
// differs from the item count; otherwise it stays as it is (clients rebuild it lazily).
TEST(MapMarkerIndex, AReceivedUpdateRebuildsAnIndexThatIsDirtyOrOfAnotherCount)
{
    struct FCase
    {
        const char* What;
        int32 Indexed;
        bool bDirty;
        bool bRebuilt;
    };
    // The array always holds 3 markers, so an index of 2 or 4 entries differs in count. With 3
    // entries only the dirty mark can ask for a rebuild.
    const FCase Cases[] = {
        {"index of the same count, clean: kept (control)", 3, false, false},
        {"one item short", 2, false, true},
        {"one entry too many", 4, false, true},
        {"marked dirty", 3, true, true},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        FRZ_MarkerArray Array;
        for (uint32 Id = 1; Id <= 3; ++Id)
        {
            FRZ_MapMarker& Marker = Array.Items.AddDefaulted_GetRef();
            Marker.Handle.Id = Id;
        }
        // An index whose entries point one slot off, so a rebuild shows in every entry.
        for (int32 Entry = 0; Entry < Case.Indexed; ++Entry) Array.HandleToIndex.Add(FRZ_MarkerHandle{uint32(Entry + 1)}, (Entry + 1) % 3);
        Array.bHandleIndexDirty = Case.bDirty;
        // Called directly, as it would be at the end of a received update. No manager or network
        // is involved.
        Array.PostReplicatedReceive(FPostReplicatedReceiveParameters());
        // With 4 entries, the one for handle 4 has no marker behind it. A rebuild drops it and
        // leaves 3; without one the count stays as it was set up.
        ASSERT_EQ(Array.HandleToIndex.Num(), Case.bRebuilt ? 3 : Case.Indexed);
        for (uint32 Id = 1; Id <= 3; ++Id)
        {
            const int32* Index = Array.HandleToIndex.Find(FRZ_MarkerHandle{Id});
            ASSERT_NE(Index, nullptr) << Id;
            // The right slot of a handle is its id less one. The planted entries give 1, 2, 0 for
            // the handles 1, 2, 3, while a rebuild gives 0, 1, 2, so no handle can pass by chance.
            EXPECT_EQ(*Index, Case.bRebuilt ? int32(Id - 1) : int32(Id % 3)) << Id;
        }
        // Says something only about the rebuilt cases; for the control row the condition is false
        // in any event.
        EXPECT_FALSE(Array.bHandleIndexDirty && Case.bRebuilt) << "a rebuild clears the mark";
    }
}

// An update that removes and adds markers: the removal marks the index dirty, so the add rebuilds
// it before announcing the new marker, and a listener of the add finds every marker where it is.
TEST(MapMarkerIndex, AMarkerAddedAfterARemovalIsAnnouncedWithTheIndexRebuilt)
{
    FRZ_MarkerArray Array;
    for (uint32 Id = 1; Id <= 3; ++Id)
    {
        FRZ_MapMarker& Marker = Array.Items.AddDefaulted_GetRef();
        Marker.Handle.Id = Id;
        // Unlike in the test above, the index starts out right: handles 1, 2, 3 are at 0, 1, 2.
        Array.HandleToIndex.Add(Marker.Handle, Array.Items.Num() - 1);
    }
    // The first marker leaves; the list moves the last one into its slot, as replication may.
    int32 Removed[] = {0};
    // Called while the leaving marker is still in the list. The 2 is the size the list will have
    // afterwards.
    Array.PreReplicatedRemove(TArrayView<int32>(Removed), 2);
    EXPECT_TRUE(Array.bHandleIndexDirty);
    // The list goes from 1, 2, 3 to 3, 2, and with the next line to 3, 2, 4. The old index still
    // says slot 2 for handle 3, and that slot now holds marker 4.
    Array.Items.RemoveAtSwap(0);
    FRZ_MapMarker& Added = Array.Items.AddDefaulted_GetRef();
    Added.Handle.Id = 4;

    TArray<uint32> SeenAtEachHandle;
    Array.OnMarkerEvent.AddLambda([&Array, &SeenAtEachHandle](ERZ_MarkerEventType Type, const FRZ_MapMarker&, URZ_MapManager*) {
        for (const uint32 Id : {2u, 3u, 4u})
        {
            // Looks up from inside the announcement, the moment at which a stale index would do
            // harm. The id of what was found is stored, so a wrong marker shows as well as a
            // missing one.
            const FRZ_MapMarker* Found = Array.FindItem(FRZ_MarkerHandle{Id});
            SeenAtEachHandle.Add(Found ? Found->Handle.Id : 0u);
        }
    });
    // The new marker is at slot 2 of a list that is now 3 long.
    int32 AddedIndices[] = {2};
    Array.PostReplicatedAdd(TArrayView<int32>(AddedIndices), 3);
    EXPECT_EQ(SeenAtEachHandle, TArray<uint32>({2u, 3u, 4u}));
    EXPECT_FALSE(Array.bHandleIndexDirty);
    // The rebuild starts from the markers present, so the entry of the removed handle is gone too.
    EXPECT_EQ(Array.FindItem(FRZ_MarkerHandle{1}), nullptr);
}

// An archetype is found by its category tag exactly: neither a parent nor a child tag picks it.
TEST_F(FMapMarkerTest, AnArchetypeIsFoundOnlyByItsExactCategory)
{
    // Camp lies between these two: Map.Marker is above it and Map.Marker.Camp.Fire below it.
    const FGameplayTag Parent = Tag(TEXT("Map.Marker"));
    const FGameplayTag Child = Tag(TEXT("Map.Marker.Camp.Fire"));
    URZ_MarkerArchetype* Archetype = AddArchetype(TEXT("AR_Camp"), Camp);
    EXPECT_EQ(Manager->FindArchetypeByTag(Camp), Archetype);
    for (const FGameplayTag& Other : {Parent, Child})
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(*Other.ToString()));
        EXPECT_EQ(Manager->FindArchetypeByTag(Other), nullptr);
        FRZ_MapMarker Found;
        // The marker is still added under such a tag. Its category stays empty, because that comes
        // from the archetype and not from the tag asked for.
        ASSERT_TRUE(Manager->FindMarker(Manager->AddMarker(Spec(Other)), Found));
        EXPECT_EQ(Found.Archetype, nullptr);
        EXPECT_FALSE(Found.CategoryTag.IsValid());
    }
}

// Each add and removal is logged with the handle and the manager.
TEST_F(FMapMarkerTest, AddsAndRemovalsAreLoggedWithTheHandleAndTheManager)
{
    AddArchetype(TEXT("AR_Camp"), Camp);
    FLogCapture Capture;
    // A preferred handle makes the id known beforehand, so that the log lines can be compared as
    // fixed text.
    const FRZ_MarkerHandle Handle = Manager->AddMarker(Spec(Camp, FVector::ZeroVector, false, 4242));
    ASSERT_EQ(Handle.Id, 4242u);
    EXPECT_TRUE(Capture.Contains(TEXT("Marker with handle 4242 added to MapManager"), ELogVerbosity::Log));
    // Checked before the removal, so the line found afterwards must come from RemoveMarker.
    EXPECT_FALSE(Capture.Contains(TEXT("Marker with handle 4242 removed from")));
    ASSERT_TRUE(Manager->RemoveMarker(Handle));
    EXPECT_TRUE(Capture.Contains(TEXT("Marker with handle 4242 removed from MapManager"), ELogVerbosity::Log));
}
