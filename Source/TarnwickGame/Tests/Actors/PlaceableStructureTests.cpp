// Placeable structure pieces: identifiers from the construction subsystem's counter, the tags they
// report (their ability system's, their asset tags and a script's), and the socket states their save
// handler applies after a load.

#include "ActorTestLibrary.h"
#include "Actors/RZ_PlaceableStructureActor.h"
#include "Construction/TarnwickConstructionSubsystem.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GAS/TarnwickAbilitySystemComponent.h"
#include "NativeGameplayTags.h"
#include "Save/RZ_PlaceableStructure_SaveLoadHandler.h"
#include "ScriptHost.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The script wall in SetUp asks for the third of these by its text, so the name here and the one
// in the script source must stay the same.
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_PlaceableTest_Burning, "Test.Placeable.Burning");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_PlaceableTest_Wall, "Test.Placeable.Wall");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_PlaceableTest_Scripted, "Test.Placeable.Scripted");
}

// A piece that takes its identifier when asked and counts the announcements.
class APlaceableTestPiece : public ARZ_PlaceableStructureActor
{
    // The using-declaration makes AssignStructureId callable from the test body, which decides
    // when and how often an identifier is taken.
    DECLARE_CLASS(APlaceableTestPiece, ARZ_PlaceableStructureActor)

public:
    using ARZ_PlaceableStructureActor::AssignStructureId;
    // Counts instead of calling the base, so the number of calls equals the number of
    // announcements raised.
    void ReceiveStructureIdAssigned_Implementation() override { ++Announcements; }
    int32 Announcements = 0;
};
IMPLEMENT_CLASS(APlaceableTestPiece);

namespace
{
// A game world whose construction subsystem a content script asks for, as the game's content does.
struct FPlaceableStructureTest : ::testing::Test
{
    std::unique_ptr<FScriptHost> Host;
    FEngineLoop Loop;
    UWorld* World = nullptr;

    void SetUp() override
    {
        // The script module is loaded before the loop starts, so UScriptConstruction, which
        // answers true to the creation question, is known by the time the world sets up its
        // subsystems. AScriptWall hands back a copy of the container it was given plus one tag,
        // the script's share of the tags checked later.
        Host = std::make_unique<FScriptHost>();
        ASSERT_TRUE(Host->LoadModuleSource(TEXT("Building"), TEXT("Building.as"), R"(
            class UScriptConstruction : UTarnwickConstructionSubsystem
            {
                bool ReceiveShouldCreateSubsystem() const override { return true; }
            }
            class AScriptWall : ARZ_PlaceableStructureActor
            {
                void K2_GetOwnedGameplayTags(FGameplayTagContainer&out TagContainer) const override
                {
                    TagContainer = ActorTestLibrary::WithTag(TagContainer, FName("Test.Placeable.Scripted"));
                }
            }
        )"));
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        World = Loop.GetWorld();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the world and its instances of script classes go first, while the
        // host that defines those classes still exists.
        Loop.Exit();
        Host.reset();
    }
    // Sets the name and the flag; everything else in the entry keeps its default.
    static FMeshSocketStateEntry Entry(const TCHAR* Socket, bool bSet)
    {
        FMeshSocketStateEntry Result;
        Result.SocketName = FName(Socket);
        Result.State.bHasSocketSet = bSet;
        return Result;
    }
    // Keeps the order of the items, so comparing the result checks order as well as content. The
    // set flags are not part of it.
    static TArray<FName> Sockets(const URZ_MeshSocketTrackerComponent* Tracker)
    {
        TArray<FName> Names;
        for (const FMeshSocketStateEntry& Item : Tracker->MeshSocketStates.Items) Names.Add(Item.SocketName);
        return Names;
    }
};
}

TEST_F(FPlaceableStructureTest, PiecesTakeTheirIdentifiersFromTheCounterRecordsUse)
{
    UTarnwickConstructionSubsystem* Construction = UTarnwickConstructionSubsystem::Get(World);
    ASSERT_NE(Construction, nullptr);
    APlaceableTestPiece* Piece = World->SpawnActor<APlaceableTestPiece>();
    ASSERT_NE(Piece, nullptr);
    EXPECT_EQ(Piece->GetStructureId(), FStructureId(-1)) << "never assigned";
    EXPECT_TRUE(Piece->GetIsReplicated());
    ASSERT_NE(Piece->AbilitySystemComponent, nullptr);
    EXPECT_EQ(Piece->AbilitySystemComponent->GetFName(), FName(TEXT("AbilitySystemComponent")));
    ASSERT_NE(Piece->MeshSocketTracker, nullptr);
    EXPECT_EQ(Piece->MeshSocketTracker->GetFName(), FName(TEXT("MeshSocketTracker")));

    // Every expectation below is relative to this value, so the test does not depend on where the
    // counter starts. With 0 here, the piece takes 1 and then 2, and the record takes 3.
    const int32 Before = Construction->GetHighestStructureId();
    Piece->AssignStructureId();
    const FStructureId First = Piece->GetStructureId();
    // A piece that already has an identifier takes another one and announces again; the first is
    // not handed back to the counter.
    Piece->AssignStructureId();
    EXPECT_EQ(First.Id, Before + 1);
    EXPECT_EQ(Piece->GetStructureId().Id, Before + 2) << "a second identifier, both taken from the counter";
    EXPECT_EQ(Piece->Announcements, 2);
    EXPECT_EQ(Construction->AllocateStructureId().Id, Before + 3) << "a record takes the next one";

    // A client hears of the identifier when it arrives.
    Piece->OnRep_StructureId();
    // The notification is called directly, with no new identifier taken, so the count goes from 2
    // to 3 through the announcement alone.
    EXPECT_EQ(Piece->Announcements, 3);
    const FProperty* Id = ARZ_PlaceableStructureActor::StaticClass()->FindPropertyByName(TEXT("StructureId"));
    ASSERT_NE(Id, nullptr);
    EXPECT_TRUE(Id->HasAnyPropertyFlags(CPF_Net | CPF_SaveGame));
}

TEST_F(FPlaceableStructureTest, APieceReportsItsAbilitySystemsItsAssetAndTheScriptsTags)
{
    UClass* WallClass = Host->FindScriptClass(TEXT("AScriptWall"));
    ASSERT_NE(WallClass, nullptr);
    // Spawned through the class object because the script class has no C++ type; the cast gives
    // access to the native members.
    ARZ_PlaceableStructureActor* Wall = Cast<ARZ_PlaceableStructureActor>(World->SpawnActor<AActor>(WallClass, FVector::ZeroVector, FRotator::ZeroRotator));
    ASSERT_NE(Wall, nullptr);
    // One tag goes in by each native route, the ability system and the asset tags, while the
    // script override supplies the third. Comparing the whole container also catches a tag too
    // many.
    Wall->AbilitySystemComponent->AddLooseGameplayTag(TAG_PlaceableTest_Burning);
    Wall->AssetTags.AddTag(TAG_PlaceableTest_Wall);
    FGameplayTagContainer Tags;
    Wall->GetOwnedGameplayTags(Tags);
    EXPECT_EQ(Tags, FGameplayTagContainer({TAG_PlaceableTest_Burning, TAG_PlaceableTest_Wall, TAG_PlaceableTest_Scripted}));

    // A tag only in the asset tags matches; a native piece has no script tags.
    ARZ_PlaceableStructureActor* Plain = World->SpawnActor<ARZ_PlaceableStructureActor>();
    ASSERT_NE(Plain, nullptr);
    Plain->AssetTags.AddTag(TAG_PlaceableTest_Wall);
    EXPECT_TRUE(Plain->TestHasMatchingGameplayTag(TAG_PlaceableTest_Wall));
    // The script wall reports this tag through its override; the plain piece shows that it comes
    // from there and not from the native class.
    EXPECT_FALSE(Plain->TestHasMatchingGameplayTag(TAG_PlaceableTest_Scripted));
}

TEST_F(FPlaceableStructureTest, TheHandlerAppliesTheWaitingSocketStatesUnlessTheSaveRestoredSome)
{
    URZ_PlaceableStructure_SaveLoadHandler* Handler = NewObject<URZ_PlaceableStructure_SaveLoadHandler>();
    // The flags are mixed so that the list holds unset sockets too: Hook is expected to be carried
    // over like the others.
    const TArray<FMeshSocketStateEntry> Waiting = {Entry(TEXT("Shelf"), true), Entry(TEXT("Hook"), false), Entry(TEXT("Lamp"), true)};
    const struct
    {
        // Restored is what the tracker already holds when the handler runs, and ExpectedWaiting is
        // how many states the piece still holds afterwards.
        const char* Name;
        TArray<FMeshSocketStateEntry> Restored;
        bool bTrackerGone;
        TArray<FName> ExpectedSockets;
        int32 ExpectedWaiting;
    } Cases[] = {
        {"nothing restored: all three, in order", {}, false, {FName(TEXT("Shelf")), FName(TEXT("Hook")), FName(TEXT("Lamp"))}, 0},
        {"two restored: they win", {Entry(TEXT("Door"), true), Entry(TEXT("Sill"), false)}, false, {FName(TEXT("Door")), FName(TEXT("Sill"))}, 0},
        {"tracker gone: the states wait", {}, true, {}, 3},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        ARZ_PlaceableStructureActor* Piece = World->SpawnActor<ARZ_PlaceableStructureActor>();
        ASSERT_NE(Piece, nullptr);
        URZ_MeshSocketTrackerComponent* Tracker = Piece->MeshSocketTracker;
        // Filling the tracker directly stands for a load that has already restored its states; the
        // waiting ones are then put on the piece.
        Tracker->MeshSocketStates.Items = Case.Restored;
        Piece->PendingMeshSocketStates = Waiting;
        // Marked as garbage rather than cleared, so the pointer still reaches the item list that
        // is read below.
        if (Case.bTrackerGone) Tracker->MarkAsGarbage();
        // The record is null: the handler has to work from the piece and its tracker alone.
        Handler->OnLoaded(Piece, nullptr);
        // The waiting list is emptied both when its states are applied and when restored ones win.
        // In the second case three wait and two are restored: none wait afterwards, and the
        // tracker still holds Door and Sill. Without a usable tracker all three stay.
        EXPECT_EQ(Piece->PendingMeshSocketStates.Num(), Case.ExpectedWaiting);
        EXPECT_EQ(Sockets(Tracker), Case.ExpectedSockets);
    }

    // Another object, or a piece marked as garbage, is left alone.
    ARZ_PlaceableStructureActor* Gone = World->SpawnActor<ARZ_PlaceableStructureActor>();
    ASSERT_NE(Gone, nullptr);
    Gone->PendingMeshSocketStates = Waiting;
    // Here the piece itself is garbage, not its tracker, and its three waiting states must remain
    // untouched.
    Gone->MarkAsGarbage();
    Handler->OnLoaded(Gone, nullptr);
    EXPECT_EQ(Gone->PendingMeshSocketStates.Num(), 3);
    // The handler serves as an object that is not a piece; the call only has to return.
    Handler->OnLoaded(Handler, nullptr);
}
