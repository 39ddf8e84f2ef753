/*
 * Drives a campsite subsystem in a test world by moving player locations and time, and checks
 * which anchors host a campsite, which tags are claimed or resting, and what the occupants did.
 * The usual order is to add campsite data, start the world, place Players and then add anchors,
 * because adding an anchor in range can claim it at once. Later changes to Players take effect
 * when an update runs, either through Advance or by a direct call to UpdateStreaming. Log collects
 * the occupants' calls in order, so tests can check sequence as well as outcome.
 */
#include "CampsiteTestFixture.h"

#include "Engine/Canvas.h"
#include "GameFramework/HUD.h"
#include "NativeGameplayTags.h"

namespace
{
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_CampTest_Fire, "CampTest.Fire");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_CampTest_Tent, "CampTest.Tent");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_CampTest_Socket, "CampTest.Socket");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_CampTest_Socket_Seat, "CampTest.Socket.Seat");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_CampTest_Socket_Seat_Left, "CampTest.Socket.Seat.Left");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_CampTest_Other, "CampTest.Other");

}

TEST_F(FCampsiteTest, OnlyServerAndStandaloneGameWorldsHaveTheSubsystem)
{
    struct FCase
    {
        EWorldType::Type Type;
        ENetMode NetMode;
        bool bExpected;
    };
    // A play-in-editor world counts as a game world. The client case is refused for its net mode
    // alone, and the two editor cases for their world type alone.
    const FCase Cases[] = {
        {EWorldType::Game, NM_Standalone, true},      {EWorldType::Game, NM_ListenServer, true}, {EWorldType::Game, NM_DedicatedServer, true},
        {EWorldType::PIE, NM_Standalone, true},       {EWorldType::Game, NM_Client, false},      {EWorldType::Editor, NM_Standalone, false},
        {EWorldType::EditorPreview, NM_Standalone, false},
    };
    for (const FCase& Case : Cases)
    {
        UWorld* Other = UWorld::CreateWorld(Case.Type, false, FName(TEXT("CampsiteKindMap")));
        ASSERT_NE(Other, nullptr);
        // The net mode has to be in place before InitWorld, because the world asks
        // ShouldCreateSubsystem while it creates its subsystems there.
        Other->SetNetMode(Case.NetMode);
        Other->InitWorld();
        EXPECT_EQ(URZ_CampsiteSubsystem::Get(Other) != nullptr, Case.bExpected)
            << "world type " << static_cast<int>(Case.Type) << ", net mode " << static_cast<int>(Case.NetMode);
        Other->DestroyWorld(false);
    }
}

// The gap between the 15000 claim radius and the 20000 release radius keeps a claim steady while a
// player moves near the edge. Each limit is tried both exactly and half a unit beyond.
TEST_F(FCampsiteTest, ClaimAndReleaseRadiiAreInclusive)
{
    URZ_CampsiteData* Fire = AddData(TEXT("Fire"), TAG_CampTest_Fire);
    StartWorld();
    ASSERT_NE(Campsites, nullptr);
    Players = {FVector(15000.5, 0, 0)};
    ARZ_CampsiteAnchorActor* Anchor = AddAnchor(FVector::ZeroVector, {TAG_CampTest_Fire}, Settings);
    ASSERT_NE(Anchor, nullptr);
    EXPECT_EQ(Anchor->ActiveCampsiteData, nullptr) << "just beyond the claim radius";

    Players = {FVector(0, 0, 15000)};
    // Moving Players changes nothing by itself; time must pass for the streaming timer to run an
    // update.
    Advance(5.0f);
    EXPECT_EQ(Anchor->ActiveCampsiteData, Fire) << "exactly at the claim radius, measured in 3D";
    EXPECT_TRUE(Campsites->ClaimedTags.HasTagExact(TAG_CampTest_Fire));

    // At 20000 the anchor is too far to be claimed afresh, so it keeps its campsite only because
    // release is judged by the wider radius.
    Players = {FVector(0, 20000, 0)};
    Advance(5.0f);
    EXPECT_EQ(Anchor->ActiveCampsiteData, Fire) << "exactly at the release radius keeps the claim";

    Players = {FVector(0, 20000.5, 0)};
    Advance(5.0f);
    EXPECT_EQ(Anchor->ActiveCampsiteData, nullptr) << "just beyond the release radius";
    EXPECT_FALSE(Campsites->ClaimedTags.HasTagExact(TAG_CampTest_Fire));
    EXPECT_TRUE(Campsites->IsTagDormant(TAG_CampTest_Fire));
}

TEST_F(FCampsiteTest, OneAnchorHostsATagAndTheReleasedTagRestsForItsDormancy)
{
    AddData(TEXT("Fire"), TAG_CampTest_Fire);
    StartWorld();
    Players = {FVector::ZeroVector};
    ARZ_CampsiteAnchorActor* First = AddAnchor(FVector(100, 0, 0), {TAG_CampTest_Fire}, Settings);
    ARZ_CampsiteAnchorActor* Second = AddAnchor(FVector(-100, 0, 0), {TAG_CampTest_Fire}, Settings);
    // Both anchors are 100 units from the player and support the tag. The further updates in these
    // ten seconds must still refuse it to the second one.
    Advance(10.0f);
    EXPECT_EQ(ActiveCount(TAG_CampTest_Fire), 1);
    EXPECT_NE(First->ActiveCampsiteData, nullptr) << "the first registered anchor took the tag";
    EXPECT_EQ(Campsites->GetClaimCount(TAG_CampTest_Fire), 1);

    // An empty location list means nobody is near, so it releases claims rather than leaving them
    // as they were.
    Players.Reset();
    Advance(5.0f);
    EXPECT_EQ(ActiveCount(TAG_CampTest_Fire), 0) << "with nobody tracked every claim is released";
    const double ReleasedAt = World->GetTimeSeconds();

    Players = {FVector::ZeroVector};
    // The release came at most 5 s before ReleasedAt, so at most 295 of the 300 s of rest have
    // passed here. The next 15 s carry it past the end and leave time for an update to claim
    // again.
    Advance(290.0f);
    EXPECT_EQ(ActiveCount(TAG_CampTest_Fire), 0) << "still resting at " << World->GetTimeSeconds() - ReleasedAt << " s";
    EXPECT_EQ(Campsites->GetAnchorDebugState(Second, Players), TEXT("Dormant: ") + Second->SupportedCampsiteTags.ToStringSimple());
    Advance(15.0f);
    EXPECT_EQ(ActiveCount(TAG_CampTest_Fire), 1) << "awake again after 300 s";
    EXPECT_FALSE(Campsites->IsTagDormant(TAG_CampTest_Fire));
}

// One UpdateStreaming call must release Near before it looks for new claims, or Far could not take
// the tag in the same pass. Far is then refused only while the tag rests: 300 s blocks it, whereas
// 0 s, -1 s or bCanGoDormant set to false lets it through.
TEST_F(FCampsiteTest, AReleasedTagWithoutDormancyIsClaimedAgainInTheSameUpdate)
{
    struct FCase
    {
        const char* Name;
        float Dormancy;
        bool bCanGoDormant;
        bool bReclaimed;
    };
    const FCase Cases[] = {
        {"default dormancy", 300.0f, true, false},
        {"no duration", 0.0f, true, true},
        {"negative duration", -1.0f, true, true},
        {"cannot go dormant", 300.0f, false, true},
    };
    AddData(TEXT("Fire"), TAG_CampTest_Fire);
    StartWorld();
    for (const FCase& Case : Cases)
    {
        URZ_CampsiteStreamingSettings* CaseSettings = MakeSettings(Case.Dormancy, Case.bCanGoDormant);
        // A rest left over from the previous case would otherwise block this case's claim of Near.
        Campsites->DormantTags.Reset();
        Players = {FVector(0, 0, 0)};
        ARZ_CampsiteAnchorActor* Near = AddAnchor(FVector(0, 0, 0), {TAG_CampTest_Fire}, CaseSettings);
        ARZ_CampsiteAnchorActor* Far = AddAnchor(FVector(100000, 0, 0), {TAG_CampTest_Fire}, CaseSettings);
        ASSERT_NE(Near->ActiveCampsiteData, nullptr) << Case.Name;
        // The player goes over to the far anchor: the near one is released in the same update.
        Players = {FVector(100000, 0, 0)};
        Campsites->UpdateStreaming();
        EXPECT_EQ(Near->ActiveCampsiteData, nullptr) << Case.Name;
        EXPECT_EQ(Far->ActiveCampsiteData != nullptr, Case.bReclaimed) << Case.Name;
        // Destroying an anchor gives up its claim, so the count must come back to 0 whichever of
        // the two held the tag, and the next case starts from nothing.
        Near->Destroy();
        Far->Destroy();
        EXPECT_EQ(Campsites->GetClaimCount(TAG_CampTest_Fire), 0) << Case.Name;
    }
}

// Forced streaming lets several anchors hold one tag, so claims are counted rather than flagged.
// The count goes from 2 to 1 to 0 as the anchors are destroyed, and the tag leaves ClaimedTags
// only at 0.
TEST_F(FCampsiteTest, ForcedStreamingClaimsEveryAnchorAndATagStaysClaimedWhileOneStillHoldsIt)
{
    AddData(TEXT("Fire"), TAG_CampTest_Fire);
    StartWorld();
    // Set before the anchors are added, since the limit of one anchor per tag would otherwise
    // leave the second one idle.
    RZ_CampsiteCVars::bForceStreaming = true;
    Players = {FVector::ZeroVector};
    ARZ_CampsiteAnchorActor* First = AddAnchor(FVector(100, 0, 0), {TAG_CampTest_Fire}, Settings);
    ARZ_CampsiteAnchorActor* Second = AddAnchor(FVector(200, 0, 0), {TAG_CampTest_Fire}, Settings);
    EXPECT_NE(First->ActiveCampsiteData, nullptr);
    EXPECT_NE(Second->ActiveCampsiteData, nullptr);
    EXPECT_EQ(Campsites->GetClaimCount(TAG_CampTest_Fire), 2);

    // One release must not un-claim the tag the other anchor still hosts.
    RZ_CampsiteCVars::bForceStreaming = false;
    First->Destroy();
    EXPECT_TRUE(Campsites->ClaimedTags.HasTagExact(TAG_CampTest_Fire));
    ARZ_CampsiteAnchorActor* Third = AddAnchor(FVector(300, 0, 0), {TAG_CampTest_Fire}, Settings);
    // With no tag resting, the second anchor's claim is the only thing left that can keep the
    // third anchor idle.
    Campsites->DormantTags.Reset();
    Campsites->RebalanceClaims();
    EXPECT_EQ(Third->ActiveCampsiteData, nullptr) << "the tag is still hosted by the second anchor";
    EXPECT_EQ(ActiveCount(TAG_CampTest_Fire), 1);

    Second->Destroy();
    EXPECT_FALSE(Campsites->ClaimedTags.HasTagExact(TAG_CampTest_Fire));
    EXPECT_EQ(Campsites->GetClaimCount(TAG_CampTest_Fire), 0);
}

TEST_F(FCampsiteTest, AnAnchorOfSeveralTagsIsClaimedOncePerPassAndTagsWithoutDataNever)
{
    AddData(TEXT("Fire"), TAG_CampTest_Fire);
    AddData(TEXT("Tent"), TAG_CampTest_Tent);
    StartWorld();
    Players = {FVector::ZeroVector};
    ARZ_CampsiteAnchorActor* Both = AddAnchor(FVector::ZeroVector, {TAG_CampTest_Fire, TAG_CampTest_Tent}, Settings);
    // In range at 10 units, yet never claimed, because no campsite data provides its tag.
    ARZ_CampsiteAnchorActor* Nothing = AddAnchor(FVector(10, 0, 0), {TAG_CampTest_Other}, Settings);
    ASSERT_NE(Both->ActiveCampsiteData, nullptr);
    // An anchor hosts one campsite at a time, so supporting two tags must not use up both of them.
    EXPECT_EQ(Campsites->ClaimedTags.Num(), 1);
    EXPECT_EQ(Nothing->ActiveCampsiteData, nullptr);

    // The other tag goes to the next anchor that supports it.
    const FGameplayTag Left = Both->ActiveCampsiteData->CampsiteTag == TAG_CampTest_Fire ? TAG_CampTest_Tent : TAG_CampTest_Fire;
    // Next supports both tags as well, but one is already held by Both. It can therefore only
    // receive Left, whichever tag that turned out to be.
    ARZ_CampsiteAnchorActor* Next = AddAnchor(FVector(20, 0, 0), {TAG_CampTest_Fire, TAG_CampTest_Tent}, Settings);
    ASSERT_NE(Next->ActiveCampsiteData, nullptr);
    EXPECT_EQ(Next->ActiveCampsiteData->CampsiteTag, Left);
    EXPECT_EQ(Campsites->ClaimedTags.Num(), 2);
}

TEST_F(FCampsiteTest, WeightedPickSkipsExcludedAnchorsAndWeightlessData)
{
    URZ_CampsiteData* Heavy = AddData(TEXT("Heavy"), TAG_CampTest_Fire, 2.0f);
    URZ_CampsiteData* Weightless = AddData(TEXT("Weightless"), TAG_CampTest_Fire, 0.0f);
    StartWorld();
    // The anchors only identify candidates here: the pick is called directly with hand-made lists,
    // so neither needs to be near a player.
    ARZ_CampsiteAnchorActor* A = AddAnchor(FVector(1e6, 0, 0), {TAG_CampTest_Fire}, Settings);
    ARZ_CampsiteAnchorActor* B = AddAnchor(FVector(2e6, 0, 0), {TAG_CampTest_Fire}, Settings);
    using FCandidate = URZ_CampsiteSubsystem::FCandidate;
    struct FCase
    {
        const char* Name;
        TArray<FCandidate> Candidates;
        TSet<ARZ_CampsiteAnchorActor*> Excluded;
        FCandidate Expected;
    };
    // A pair of nulls means that nothing was picked. That is expected for an empty list and also
    // when every remaining candidate weighs 0, as when excluding B leaves only A with Weightless.
    const FCase Cases[] = {
        {"nothing to pick", {}, {}, FCandidate(nullptr, nullptr)},
        {"only weightless data", {FCandidate(A, Weightless), FCandidate(B, Weightless)}, {}, FCandidate(nullptr, nullptr)},
        {"the weighted one among weightless", {FCandidate(A, Weightless), FCandidate(B, Heavy)}, {}, FCandidate(B, Heavy)},
        {"the weighted anchor is excluded", {FCandidate(A, Weightless), FCandidate(B, Heavy)}, {B}, FCandidate(nullptr, nullptr)},
        {"the other anchor is excluded", {FCandidate(A, Heavy), FCandidate(B, Heavy)}, {A}, FCandidate(B, Heavy)},
    };
    for (const FCase& Case : Cases)
    {
        // The pick is random, so a single draw could pass by luck. In the last case A and B weigh
        // the same; if the exclusion were ignored, A would win about half the draws, and 40 draws
        // without it would be all but impossible.
        for (int32 Draw = 0; Draw < 40; ++Draw)
        {
            const FCandidate Picked = Campsites->PickWeightedCandidate(Case.Candidates, Case.Excluded);
            ASSERT_EQ(Picked.Key, Case.Expected.Key) << Case.Name;
            ASSERT_EQ(Picked.Value, Case.Expected.Value) << Case.Name;
        }
    }
}

TEST_F(FCampsiteTest, OccupantAssetsLoadBeforeTheCampsiteIsPopulated)
{
    URZCampsiteTestOccupant* Loader = MakeOccupant(TEXT("Loader"));
    // Any object with a path will do as the asset to load, so a settings object in a package of
    // its own is used.
    UObject* Needed = NewObject<URZ_CampsiteStreamingSettings>(CreatePackage(TEXT("/Game/CampsiteTest/Needed")), FName(TEXT("Needed")));
    Keep(Needed);
    Loader->NeededAsset = FSoftObjectPath(Needed);
    URZ_CampsiteData* Fire = AddData(TEXT("Fire"), TAG_CampTest_Fire, 1.0f, Loader);
    StartWorld();
    Players = {FVector::ZeroVector};
    ARZ_CampsiteAnchorActor* Anchor = AddAnchor(FVector::ZeroVector, {TAG_CampTest_Fire}, Settings);
    // The tag is claimed as soon as loading starts, which stops another anchor from loading the
    // same tag meanwhile. The campsite data stays null and no occupant runs until the load is
    // done.
    EXPECT_EQ(Anchor->ActiveCampsiteData, nullptr);
    EXPECT_TRUE(Campsites->IsPending(Anchor));
    EXPECT_EQ(Campsites->GetAnchorDebugState(Anchor, Players), TEXT("Loading: CampTest.Fire"));
    EXPECT_TRUE(Campsites->ClaimedTags.HasTagExact(TAG_CampTest_Fire));
    EXPECT_TRUE(Log.IsEmpty());

    // Finishing the load turns the pending claim into an active one, and only now is the occupant
    // asked to populate.
    FinishLoads();
    EXPECT_FALSE(Campsites->IsPending(Anchor));
    EXPECT_EQ(Anchor->ActiveCampsiteData, Fire);
    ASSERT_EQ(Log.Num(), 1);
    EXPECT_TRUE(Log[0].StartsWith(TEXT("Loader")));
}

TEST_F(FCampsiteTest, AnAnchorEndingPlayWhileLoadingLeavesNoClaimBehind)
{
    URZCampsiteTestOccupant* Loader = MakeOccupant(TEXT("Loader"));
    UObject* Needed = NewObject<URZ_CampsiteStreamingSettings>(CreatePackage(TEXT("/Game/CampsiteTest/NeededToo")), FName(TEXT("NeededToo")));
    Keep(Needed);
    Loader->NeededAsset = FSoftObjectPath(Needed);
    AddData(TEXT("Fire"), TAG_CampTest_Fire, 1.0f, Loader);
    StartWorld();
    Players = {FVector::ZeroVector};
    ARZ_CampsiteAnchorActor* Anchor = AddAnchor(FVector::ZeroVector, {TAG_CampTest_Fire}, Settings);
    ASSERT_TRUE(Campsites->IsPending(Anchor));
    // Destroying the anchor removes its pending claim, so the handle is copied first; the shared
    // pointer keeps it alive for the check that it was cancelled.
    const TSharedPtr<FStreamableHandle> Handle = Campsites->PendingClaims[0].LoadHandle;
    Anchor->Destroy();
    EXPECT_TRUE(Campsites->PendingClaims.IsEmpty());
    EXPECT_TRUE(Campsites->ClaimedTags.IsEmpty());
    EXPECT_TRUE(Campsites->RegisteredAnchorActors.IsEmpty());
    ASSERT_TRUE(Handle);
    EXPECT_TRUE(Handle->WasCanceled());
    // Lets any load still under way finish, to show that no late callback populates the destroyed
    // anchor.
    FinishLoads();
    EXPECT_TRUE(Log.IsEmpty()) << "the cancelled load populates nothing";
}

TEST_F(FCampsiteTest, ActivationSpawnsAtSocketsAndClearingTidiesUp)
{
    URZCampsiteTestOccupant* Seats = MakeOccupant(TEXT("Seats"));
    Seats->SpawnAtSockets = TAG_CampTest_Socket_Seat;
    URZCampsiteTestOccupant* Watcher = MakeOccupant(TEXT("Watcher"));
    URZ_CampsiteData* Fire = AddData(TEXT("Fire"), TAG_CampTest_Fire, 1.0f, Seats);
    // A null entry between two occupants must be skipped without stopping the walk, so Watcher
    // still has to be called.
    Fire->Occupants.Add(nullptr);
    Fire->Occupants.Add(Watcher);
    StartWorld();
    // The player starts 999000 units from the anchor, far outside the claim radius, so the sockets
    // and the listener can be added before anything is populated.
    Players = {FVector(1e6, 0, 0)};
    ARZ_CampsiteAnchorActor* Anchor = AddAnchor(FVector(1000, 0, 0), {TAG_CampTest_Fire}, Settings);
    URZ_TaggedSceneComponent* Exact = AddCampsiteSocket(Anchor, TAG_CampTest_Socket_Seat, FVector(100, 0, 0));
    URZ_TaggedSceneComponent* Child = AddCampsiteSocket(Anchor, TAG_CampTest_Socket_Seat_Left, FVector(0, 100, 0));
    AddCampsiteSocket(Anchor, TAG_CampTest_Socket, FVector(0, 0, 100));
    int32 Changes = 0;
    Anchor->OnActiveCampsiteDataChanged.AddLambda([&Changes](ARZ_CampsiteAnchorActor*) { ++Changes; });

    TArray<URZ_TaggedSceneComponent*> Found;
    Anchor->GetTaggedComponents(TAG_CampTest_Socket_Seat, Found);
    EXPECT_EQ(Found, (TArray<URZ_TaggedSceneComponent*>{Exact, Child})) << "a parent-tagged socket is not a seat";

    Players = {FVector(1000, 0, 0)};
    Campsites->UpdateStreaming();
    ASSERT_EQ(Anchor->ActiveCampsiteData, Fire);
    EXPECT_EQ(Changes, 1);
    // Occupants are called in the order in which the data lists them.
    EXPECT_EQ(Log, (TArray<FString>{FString::Printf(TEXT("%s populates Anchor0"), *Seats->GetName()), FString::Printf(TEXT("%s populates Anchor0"), *Watcher->GetName())}));
    ASSERT_EQ(Anchor->SpawnedActors.Num(), 2);
    AActor* AtExact = Anchor->SpawnedActors[0];
    EXPECT_EQ(AtExact->GetOwner(), Anchor);
    EXPECT_TRUE(AtExact->HasAnyFlags(RF_Transient));
    EXPECT_EQ(AtExact->GetRootComponent()->GetAttachParent(), Exact);
    // The anchor at X 1000 plus the socket's 100 gives X 1100. The 10 in Z belongs to neither of
    // them and comes from the offset passed when spawning.
    EXPECT_TRUE(AtExact->GetActorLocation().Equals(FVector(1100, 0, 10)));
    EXPECT_TRUE(Anchor->SpawnedActors[1]->GetActorLocation().Equals(FVector(1000, 100, 10)));

    Log.Reset();
    Players.Reset();
    Campsites->UpdateStreaming();
    EXPECT_EQ(Anchor->ActiveCampsiteData, nullptr);
    EXPECT_EQ(Changes, 2);
    // The count of 2 in each line shows that both spawned actors were still listed when each
    // occupant ran, the second one included.
    EXPECT_EQ(Log, (TArray<FString>{FString::Printf(TEXT("%s depopulates Anchor0 (2 spawned)"), *Seats->GetName()),
                                    FString::Printf(TEXT("%s depopulates Anchor0 (2 spawned)"), *Watcher->GetName())}))
        << "occupants tidy up before the spawned actors go";
    EXPECT_TRUE(Anchor->SpawnedActors.IsEmpty());
    // A destroyed actor stops being valid at once, even though its memory is freed only by a later
    // garbage collection.
    EXPECT_FALSE(IsValid(AtExact));
}

TEST_F(FCampsiteTest, AnAnchorWithoutStreamingSettingsIsNotRegistered)
{
    AddData(TEXT("Fire"), TAG_CampTest_Fire);
    StartWorld();
    Players = {FVector::ZeroVector};
    // The claim and release radii come from the settings, so an anchor without them has no range
    // to be judged by. It stays out of the subsystem although a player stands right on it.
    ARZ_CampsiteAnchorActor* Anchor = AddAnchor(FVector::ZeroVector, {TAG_CampTest_Fire}, nullptr);
    ASSERT_NE(Anchor, nullptr);
    EXPECT_TRUE(Campsites->RegisteredAnchorActors.IsEmpty());
    Advance(5.0f);
    EXPECT_EQ(Anchor->ActiveCampsiteData, nullptr);
}

TEST_F(FCampsiteTest, TheDebugReportSummarisesClaimsPendingLoadsAndRestingTags)
{
    URZ_CampsiteData* Fire = AddData(TEXT("Fire"), TAG_CampTest_Fire);
    AddData(TEXT("Tent"), TAG_CampTest_Tent);
    StartWorld();
    Players = {FVector::ZeroVector};
    ARZ_CampsiteAnchorActor* Near = AddAnchor(FVector(0, 1500, 0), {TAG_CampTest_Fire}, Settings);
    // Far out of range, this anchor stays idle and supplies the report's second anchor.
    AddAnchor(FVector(0, 1e6, 0), {TAG_CampTest_Tent}, Settings);
    ASSERT_EQ(Near->ActiveCampsiteData, Fire);
    // The map holds the world time at which the rest ends, not its length. No time passes before
    // the report, so it shows the full 12.5 s.
    Campsites->DormantTags.Add(TAG_CampTest_Other, static_cast<float>(World->GetTimeSeconds()) + 12.5f);

    AHUD* HUD = World->SpawnActor<AHUD>();
    TArray<FRZ_CampsiteDebugLine> Lines;
    Campsites->OnShowDebugInfo(HUD, Lines);
    EXPECT_TRUE(Lines.IsEmpty()) << "only with the Campsites debug display";

    HUD->ShowDebug(FName(TEXT("Campsites")));
    Campsites->OnShowDebugInfo(HUD, Lines);
    TArray<FString> Texts;
    for (const FRZ_CampsiteDebugLine& Line : Lines) Texts.Add(Line.Text);
    // Distances are given in metres: 1500 units make 15m, and the 20000 release radius less 1500
    // leaves 18500 units, or 185m. The idle count is what remains of 2 anchors after 1 claimed and
    // 0 pending. Idle anchors get no section of their own.
    const TArray<FString> Expected = {
        TEXT("--- Campsite Subsystem ---"),
        TEXT("Players tracked: 1"),
        TEXT("Anchors: 2  (Claimed 1 / Pending 0 / Idle 1)"),
        FString::Printf(TEXT("Claimed tags: %s"), *Campsites->ClaimedTags.ToString()),
        TEXT("--- Claimed (1) ---"),
        FString::Printf(TEXT("[Anchor0]  %s (Tag: CampTest.Fire) (Distance: 15m) (Release In: 185m)"), *Fire->GetName()),
        TEXT("--- Pending (0) ---"),
        TEXT("--- Dormant Tags (1) ---"),
        TEXT("  CampTest.Other  ->  12.5s remaining"),
    };
    EXPECT_EQ(Texts, Expected);
    ASSERT_EQ(Lines.Num(), Expected.Num());
    // Colour follows the kind of line: the title is yellow, a claimed anchor green and a resting
    // tag blue.
    EXPECT_EQ(Lines[0].Color, FColor::Yellow);
    EXPECT_EQ(Lines[5].Color, FColor::Green);
    EXPECT_EQ(Lines[8].Color, FColor::Blue);
    // Labels go to every registered anchor, so the idle one has a label although the report has no
    // line for it.
    ASSERT_EQ(HUD->DebugTextList.Num(), 2);
    EXPECT_EQ(HUD->DebugTextList[0].DebugText, TEXT("Anchor0\nClaimed: CampTest.Fire"));
    EXPECT_EQ(HUD->DebugTextList[1].DebugText, TEXT("Anchor1\nIdle: CampTest.Tent"));

    // The HUD's own drawing writes the same lines, in their colours, on its canvas.
    UCanvas* Canvas = NewObject<UCanvas>(GetTransientPackage());
    HUD->PostRender(Canvas);
    const TArray<FDisplayDebugLine>& Drawn = Canvas->DisplayDebugManager.GetLines();
    // PostRender builds the report afresh on an empty canvas, so the 9 expected lines must appear
    // once each.
    ASSERT_EQ(Drawn.Num(), Expected.Num());
    EXPECT_EQ(Drawn[6].Text, Expected[6]);
    EXPECT_EQ(Drawn[8].Color, FColor::Blue);
}
