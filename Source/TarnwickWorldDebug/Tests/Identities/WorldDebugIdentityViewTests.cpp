/*
 * Builds small game worlds with actors that carry identity components or spawn settings, captures
 * debug frames from them, and checks the resulting entries, rules, facts and statistics. Most
 * tests run on a shared fixture that roots an identity library with four names, spawns carriers,
 * and then calls the identity or spawnpoint view directly, without the hooks. The last two tests
 * go through the full capture and the hooks, where the layer mask and the world type decide what
 * is shown. Expected counts depend on the library as well as the spawned actors, because a gnome
 * or authored identity that nobody carries still gets a definition entry.
 */
#include "Capture/RZ_WorldDebugCapture.h"
#include "Capture/RZ_WorldDebugStatsCapture.h"
#include "Components/SceneComponent.h"
#include "Engine/Level.h"
#include "Data/Characters/Identity/RZ_BaseTovelkIdentityData.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityCollection.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityComponent.h"
#include "Data/Characters/Identity/RZ_TovelkIdentitySubsystem.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameWorldTestFixture.h"
#include "Model/RZ_WorldDebugStats.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "Providers/RZ_WorldDebugIdentityView.h"
#include "TempSavedFolder.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <memory>

// An actor standing where it is spawned.
class AWorldDebugIdentityTestActor : public AActor
{
    DECLARE_CLASS(AWorldDebugIdentityTestActor, AActor)

public:
    // The root component holds the actor's transform. Without one, the location passed to
    // SpawnActor would have nowhere to go, and the inside and outside cases would look the same.
    AWorldDebugIdentityTestActor() { RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root")); }
};
IMPLEMENT_CLASS(AWorldDebugIdentityTestActor);

// A creature of another class, for the grouping of unassigned identities by class.
class AWorldDebugIdentityTestCritter : public AWorldDebugIdentityTestActor
{
    DECLARE_CLASS(AWorldDebugIdentityTestCritter, AWorldDebugIdentityTestActor)

public:
    AWorldDebugIdentityTestCritter() = default;
};
IMPLEMENT_CLASS(AWorldDebugIdentityTestCritter);

// What a spawner's array holds: an object set up with the identity it spawns.
class UWorldDebugSpawnTestSettings : public UObject
{
    DECLARE_CLASS(UWorldDebugSpawnTestSettings, UObject)

public:
    UWorldDebugSpawnTestSettings() = default;
    // Found through reflection, so both the registered name and the struct type matter. The class
    // below registers the same name with an FName and contributes no configured identity.
    FRZ_TovelkIdentityDescription Identity;
};
IMPLEMENT_CLASS(UWorldDebugSpawnTestSettings).Property("Identity", &ThisClass::Identity, CPF_BlueprintVisible);

// An "Identity" property of another type names no identity.
class UWorldDebugSpawnTestNamedSettings : public UObject
{
    DECLARE_CLASS(UWorldDebugSpawnTestNamedSettings, UObject)

public:
    UWorldDebugSpawnTestNamedSettings() = default;
    FName Identity;
};
IMPLEMENT_CLASS(UWorldDebugSpawnTestNamedSettings).Property("Identity", &ThisClass::Identity, CPF_BlueprintVisible);

// Counts as a spawner because of its reflected array of object pointers, not its C++ type. It
// inherits the root component, which gives it a position to test against the map area.
class AWorldDebugSpawnTestSpawner : public AWorldDebugIdentityTestActor
{
    DECLARE_CLASS(AWorldDebugSpawnTestSpawner, AWorldDebugIdentityTestActor)

public:
    AWorldDebugSpawnTestSpawner() = default;
    // Filled directly by the tests. Slots may be null or hold unrelated objects, and the view has
    // to step over both.
    TArray<TObjectPtr<UObject>> SpawnCharacterSettingsOnLevelStart;
};
// The string is what reflection sees. If it no longer matched the name the view looks for, the
// spawner tests would find no entries.
IMPLEMENT_CLASS(AWorldDebugSpawnTestSpawner).Property("SpawnCharacterSettingsOnLevelStart", &ThisClass::SpawnCharacterSettingsOnLevelStart, CPF_Edit);

// A class deriving from a spawner has the property through its parent.
class AWorldDebugSpawnTestDerivedSpawner : public AWorldDebugSpawnTestSpawner
{
    DECLARE_CLASS(AWorldDebugSpawnTestDerivedSpawner, AWorldDebugSpawnTestSpawner)

public:
    AWorldDebugSpawnTestDerivedSpawner() = default;
};
IMPLEMENT_CLASS(AWorldDebugSpawnTestDerivedSpawner);

// The property's name with the wrong type: no spawner.
class AWorldDebugSpawnTestNumbers : public AWorldDebugIdentityTestActor
{
    DECLARE_CLASS(AWorldDebugSpawnTestNumbers, AWorldDebugIdentityTestActor)

public:
    AWorldDebugSpawnTestNumbers() = default;
    TArray<int32> SpawnCharacterSettingsOnLevelStart;
};
IMPLEMENT_CLASS(AWorldDebugSpawnTestNumbers).Property("SpawnCharacterSettingsOnLevelStart", &ThisClass::SpawnCharacterSettingsOnLevelStart, CPF_Edit);

namespace
{
using EType = ERZ_TovelkIdentityType;

// Spans -1000 to 1000 on both axes, and a point exactly on the border counts as inside.
const FBox2D MapArea(FVector2D(-1000.0, -1000.0), FVector2D(1000.0, 1000.0));
// X 100 and Y 200 both lie within the area. The components differ, so swapped axes would show up
// in the position checks.
const FVector Inside(100.0, 200.0, 0.0);
// X 5000 is past the limit of 1000 while Y 0 is within range, so this point is off the map on one
// axis alone.
const FVector Outside(5000.0, 0.0, 0.0);

// Returns pointers into Frame.Entries in frame order. The frame must outlive the result and its
// entries must not be added to or moved meanwhile, so callers that read the entries keep the frame
// in a local.
TArray<const FRZ_WorldDebugEntry*> OnLayer(const FRZ_WorldDebugFrame& Frame, ERZ_WorldDebugLayer Layer)
{
    TArray<const FRZ_WorldDebugEntry*> Found;
    for (const FRZ_WorldDebugEntry& Entry : Frame.Entries)
        if (Entry.Layer == Layer) Found.Add(&Entry);
    return Found;
}

// Turns the facts into one "label|value" line each, in their stored order, so a single comparison
// checks labels, values, order and count. A fact with an empty label gives a line that starts with
// "|".
FString FactLines(const FRZ_WorldDebugEntry& Entry)
{
    TArray<FString> Texts;
    for (const FRZ_WorldDebugFact& Fact : Entry.Facts) Texts.Add(Fact.Label + TEXT("|") + Fact.Value);
    return FString::Join(Texts, TEXT("\n"));
}

// The header line, then the other lines sorted.
FString SortedLines(const FString& Text)
{
    TArray<FString> Lines;
    // Passing false keeps blank lines, so a stray empty line in the text makes the comparison fail
    // instead of vanishing.
    Text.ParseIntoArrayLines(Lines, false);
    if (Lines.IsEmpty()) return FString();
    // Copied before RemoveAt, since the first line must stay on top while the carriers below it
    // are sorted.
    const FString Header = Lines[0];
    Lines.RemoveAt(0);
    Lines.Sort();
    Lines.Insert(Header, 0);
    return FString::Join(Lines, TEXT("\n"));
}

// Matches the id without regard to case and returns null when no table has it. The result points
// into the caller's array, so that array has to be kept in a local while the table is read.
const FRZ_WorldDebugStatGroup* FindIdentityTable(const TArray<FRZ_WorldDebugStatGroup>& Tables, const TCHAR* Id)
{
    for (const FRZ_WorldDebugStatGroup& Table : Tables)
        if (Table.Id.Equals(Id, ESearchCase::IgnoreCase)) return &Table;
    return nullptr;
}

// Same contract as the table lookup: case is ignored, a missing row gives null, and the pointer is
// valid as long as the table is.
const FRZ_WorldDebugStatRow* FindRow(const FRZ_WorldDebugStatGroup& Table, const FString& Key)
{
    for (const FRZ_WorldDebugStatRow& Row : Table.Rows)
        if (Row.Key.Equals(Key, ESearchCase::IgnoreCase)) return &Row;
    return nullptr;
}
}

// A playing game world with its identity library: the gnomes Fern and Moss and the authored creature Grub.
class FWorldDebugIdentityViewTest : public FPlayingGameWorldTest
{
protected:
    void SetUp() override
    {
        FPlayingGameWorldTest::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so this one has to stop
        // by itself before it uses a world that may not be there.
        if (HasFatalFailure()) return;
        Library = NewObject<URZ_TovelkIdentityCollection>();
        // The fixture is not a UObject, so the garbage collector does not see its Library pointer.
        // Rooting keeps the collection alive until TearDown releases it.
        Library->AddToRoot();
        // Fern, Moss and Grub are the unique identities, which can stand as definitions and raise
        // the duplicate rule. Wisp, added below as randomized, does neither.
        Library->GnomeIdentityList.Add(FName(TEXT("Fern")), URZ_BaseTovelkIdentityData::StaticClass());
        Library->GnomeIdentityList.Add(FName(TEXT("Moss")), URZ_BaseTovelkIdentityData::StaticClass());
        Library->AuthoredTovelkIdentityList.Add(FName(TEXT("Grub")), URZ_BaseTovelkIdentityData::StaticClass());
        Library->RandomizedTovelkIdentityList.Add(FName(TEXT("Wisp")), URZ_BaseTovelkIdentityData::StaticClass());
        Identities = URZ_TovelkIdentitySubsystem::Get(World);
        ASSERT_NE(Identities, nullptr);
        // Set before any test body runs, so each capture in the fixture sees the library unless
        // the test replaces it.
        Identities->SetIdentityCollection(Library);
    }
    void TearDown() override
    {
        FPlayingGameWorldTest::TearDown();
        // Runs after the base teardown, so the library stays rooted while the base cleans up. The
        // pointer is null when SetUp stopped before creating it.
        if (Library) Library->RemoveFromRoot();
    }

    // Spawns into the fixture's world without rotation. The default type is a plain actor; tests
    // pass another class when the class itself matters.
    template <typename T = AWorldDebugIdentityTestActor>
    T* Spawn(const FVector& Location, const TCHAR* Name = nullptr)
    {
        FActorSpawnParameters Params;
        // With no name given the engine picks a unique one. Tests set a name where the expected
        // text contains it.
        if (Name) Params.Name = FName(Name);
        T* Actor = World->SpawnActor<T>(T::StaticClass(), Location, FRotator::ZeroRotator, Params);
        // gtest's ASSERT macros return void and cannot be used in a function that returns a value,
        // so a failed spawn is recorded here and the pointer still goes back to the caller.
        EXPECT_NE(Actor, nullptr);
        return Actor;
    }
    // Adds one identity component to an existing actor and can be called again for the same actor.
    // A null Name gives the empty FName, which is how tests make an unnamed identity.
    static URZ_TovelkIdentityComponent* Carry(AActor* Actor, EType Type, const TCHAR* Name)
    {
        URZ_TovelkIdentityComponent* Component = NewObject<URZ_TovelkIdentityComponent>(Actor);
        // The identity is set before registration, so the component never stands registered with a
        // default identity.
        Component->SetIdentity(FRZ_TovelkIdentityDescription{Type, Name ? FName(Name) : FName()});
        Component->RegisterComponent();
        return Component;
    }
    // The usual way to get an avatar: a plain actor with one identity component. Location decides
    // whether it is on the map, and ActorName is what the sharing text and the facts show.
    AActor* SpawnCarrier(const FVector& Location, EType Type, const TCHAR* Name, const TCHAR* ActorName = nullptr)
    {
        AActor* Actor = Spawn(Location, ActorName);
        Carry(Actor, Type, Name);
        return Actor;
    }

    // Calls the view directly, so the hook's checks of layer and world type play no part. All
    // query settings except the selected key keep their defaults, and an empty key selects
    // nothing.
    FRZ_WorldDebugFrame CaptureIdentities(const FString& Selected = FString(), const FBox2D& Bounds = MapArea)
    {
        FRZ_WorldDebugFrame Frame;
        Frame.Query.SelectedKey = Selected;
        CaptureIdentitiesView(World, Frame, Bounds);
        return Frame;
    }
    // The spawnpoint counterpart, always over MapArea.
    FRZ_WorldDebugFrame CaptureSpawnpoints(const FString& Selected = FString())
    {
        FRZ_WorldDebugFrame Frame;
        Frame.Query.SelectedKey = Selected;
        CaptureSpawnpointsView(World, Frame, MapArea);
        return Frame;
    }
    // The tables of one statistics capture of the whole world.
    TArray<FRZ_WorldDebugStatGroup> CaptureStats()
    {
        URZ_WorldDebugStatsCapture* Stats = World->GetSubsystem<URZ_WorldDebugStatsCapture>();
        EXPECT_NE(Stats, nullptr);
        // The EXPECT above does not stop the function, so this check prevents a null call and
        // gives the caller an empty list, in which its table lookup then fails.
        if (!Stats) return {};
        FRZ_WorldDebugFrame Frame;
        // Marks the frame as one that asks for statistics before it is handed over. No area is
        // passed, which is why off-map actors are counted too.
        Frame.Query.bStats = true;
        Stats->CaptureStats(Frame);
        return Frame.Stats;
    }

    // As a member it exists before SetUp runs and is destroyed after TearDown, so it covers the
    // whole test.
    FTempSavedFolder Saved{"tw-wd-identity"};
    // A plain pointer that stays valid through the rooting in SetUp, not through ownership.
    URZ_TovelkIdentityCollection* Library = nullptr;
    URZ_TovelkIdentitySubsystem* Identities = nullptr;
};

TEST(WorldDebugIdentityKey, IsTheTypeNumberAndTheName)
{
    // The enum's number becomes part of the key: Gnome is 2, so Fern gives "2:Fern". Reordering
    // the enum would change the keys, and these checks would catch it.
    EXPECT_EQ(MakeWorldDebugIdentityKey({ERZ_TovelkIdentityType::Gnome, FName(TEXT("Fern"))}), TEXT("2:Fern"));
    // An empty FName prints as "None", so an unassigned identity still has a well-formed key.
    EXPECT_EQ(MakeWorldDebugIdentityKey({ERZ_TovelkIdentityType::Invalid, FName()}), TEXT("4:None"));
    EXPECT_EQ(MakeWorldDebugIdentityKey({ERZ_TovelkIdentityType::RandomizedTovelk, FName(TEXT("Wisp"))}), TEXT("0:Wisp"));
}

// Three loaded actors carry one gnome, one of them outside the map: two observations that name all
// three carriers and raise the duplicate rule; the statistics, over the whole world, count three.
TEST_F(FWorldDebugIdentityViewTest, AUniqueIdentityCarriedThreeTimesIsADuplicateOnEveryObservation)
{
    // FernA and FernB stand at X 100 and 110, inside the area, and FernC at X 5000, outside it.
    // Three actors therefore share the identity but two get an entry.
    SpawnCarrier(Inside, EType::Gnome, TEXT("Fern"), TEXT("FernA"));
    SpawnCarrier(Inside + FVector(10.0, 0.0, 0.0), EType::Gnome, TEXT("Fern"), TEXT("FernB"));
    SpawnCarrier(Outside, EType::Gnome, TEXT("Fern"), TEXT("FernC"));

    const FRZ_WorldDebugFrame Frame = CaptureIdentities();
    TArray<const FRZ_WorldDebugEntry*> Fern;
    // The layer also holds definitions for Moss and Grub, which nobody carries here, so entries
    // are picked by their row key.
    for (const FRZ_WorldDebugEntry* Entry : OnLayer(Frame, ERZ_WorldDebugLayer::Identities))
        if (Entry->StatsRowKey == TEXT("2:Fern")) Fern.Add(Entry);
    ASSERT_EQ(Fern.Num(), 2);
    for (const FRZ_WorldDebugEntry* Entry : Fern)
    {
        EXPECT_EQ(Entry->Label, TEXT("Fern"));
        ASSERT_EQ(Entry->RuleIds.Num(), 1);
        EXPECT_EQ(Entry->RuleIds[0], FName(TEXT("DuplicateIdentity")));
        // The carriers in the order the engine lists their components.
        EXPECT_EQ(SortedLines(Entry->ContentSummary), TEXT("Actors sharing this unique identity:\nFernA\nFernB\nFernC")) << *Entry->ContentSummary;
        EXPECT_EQ(Entry->State, ERZ_WorldDebugState::Present);
        EXPECT_TRUE(Entry->bActive);
        EXPECT_EQ(Entry->StatsActive, std::optional<bool>(true));
        ASSERT_NE(Entry->Object.Get(), nullptr);
        const AActor* Avatar = Cast<AActor>(Entry->Object.Get());
        ASSERT_NE(Avatar, nullptr) << "the source is the avatar, not its component";
        // Object points at the actor while the key comes from its component, so the two must not
        // be used interchangeably when looking up an entry.
        EXPECT_EQ(Entry->Key, WorldDebugObjectKey(Avatar->FindComponentByClass<URZ_TovelkIdentityComponent>()));
    }
    const TArray<FRZ_WorldDebugStatGroup> Tables = CaptureStats();
    const FRZ_WorldDebugStatGroup* Table = FindIdentityTable(Tables, TEXT("layer:10"));
    ASSERT_NE(Table, nullptr);
    EXPECT_EQ(Table->Label, TEXT("Character identities"));
    const FRZ_WorldDebugStatRow* Row = FindRow(*Table, TEXT("2:Fern"));
    ASSERT_NE(Row, nullptr);
    EXPECT_EQ(Row->Label, TEXT("Fern"));
    // FernC is counted here although it has no entry in the frame above.
    EXPECT_EQ(Row->GetCount(TEXT("Observed")), 3);
    EXPECT_EQ(Row->GetCount(TEXT("Active")), 3);
    // The rule sits on every observation, yet the row reports it once and not once per carrier.
    ASSERT_EQ(Row->Findings.Num(), 1);
    EXPECT_EQ(Row->Findings[0].RuleId, FName(TEXT("DuplicateIdentity")));
    EXPECT_EQ(Row->Findings[0].Message, TEXT("Unique Gnome or Authored Tovelk identity assigned to multiple loaded actors in this world."));
}

// The sharing text stops at five names and one line that says more were left out.
TEST_F(FWorldDebugIdentityViewTest, SevenCarriersOfAnAuthoredIdentityNameFiveAndSayMoreWereOmitted)
{
    // Seven carriers are two more than the sharing text will name, so the omission line has to
    // appear.
    for (int32 Index = 0; Index < 7; ++Index)
    {
        SpawnCarrier(Inside, EType::AuthoredTovelk, TEXT("Grub"), *FString::Printf(TEXT("Grub%d"), Index));
    }
    const FRZ_WorldDebugFrame Frame = CaptureIdentities();
    const TArray<const FRZ_WorldDebugEntry*> Entries = OnLayer(Frame, ERZ_WorldDebugLayer::Identities);
    int32 Grubs = 0;
    FString Summary;
    for (const FRZ_WorldDebugEntry* Entry : Entries)
    {
        // Skips the definitions of Fern and Moss, which are on the same layer because nobody
        // carries them.
        if (Entry->StatsRowKey != TEXT("1:Grub")) continue;
        ++Grubs;
        TArray<FString> Lines;
        Entry->ContentSummary.ParseIntoArrayLines(Lines, false);
        // One header, five names and one omission line make seven. That this equals the number of
        // carriers is a coincidence.
        ASSERT_EQ(Lines.Num(), 7) << *Entry->ContentSummary;
        EXPECT_EQ(Lines[0], TEXT("Actors sharing this unique identity:"));
        EXPECT_EQ(Lines[6], TEXT("More actors omitted; Count includes all."));
        // Collecting the names in a set exposes a carrier listed twice, which the line count alone
        // would miss.
        TSet<FString> Named;
        for (int32 Line = 1; Line <= 5; ++Line)
        {
            EXPECT_TRUE(Lines[Line].StartsWith(TEXT("Grub"))) << *Lines[Line];
            Named.Add(Lines[Line]);
        }
        EXPECT_EQ(Named.Num(), 5) << "five different carriers";
        // The first summary becomes the reference for the remaining entries. It is empty until
        // then, so the first entry is compared with itself.
        if (Summary.IsEmpty()) Summary = Entry->ContentSummary;
        EXPECT_EQ(Entry->ContentSummary, Summary) << "every carrier shows the same text";
    }
    EXPECT_EQ(Grubs, 7);
}

// Only gnomes and authored creatures are unique: randomized and player identities shared by two actors
// are two plain observations of one group.
TEST_F(FWorldDebugIdentityViewTest, SharedIdentitiesThatAreNotUniqueRaiseNothing)
{
    struct FCase
    {
        EType Type;
        const TCHAR* Name;
        // The player name contains colons itself, and the key keeps them: type 3 and
        // "player:Null:7" give "3:player:Null:7". Splitting such a key at any colon but the first
        // would cut the name.
        const TCHAR* Key;
    } Cases[] = {{EType::RandomizedTovelk, TEXT("Wisp"), TEXT("0:Wisp")}, {EType::Player, TEXT("player:Null:7"), TEXT("3:player:Null:7")}};
    for (const FCase& Case : Cases)
    {
        AActor* A = SpawnCarrier(Inside, Case.Type, Case.Name);
        AActor* B = SpawnCarrier(Inside, Case.Type, Case.Name);
        const FRZ_WorldDebugFrame Frame = CaptureIdentities();
        int32 Found = 0;
        for (const FRZ_WorldDebugEntry* Entry : OnLayer(Frame, ERZ_WorldDebugLayer::Identities))
        {
            if (Entry->StatsRowKey != Case.Key) continue;
            ++Found;
            EXPECT_TRUE(Entry->RuleIds.IsEmpty()) << Case.Key;
            EXPECT_EQ(Entry->ContentSummary, TEXT("Valid identity; avatar observed in this world.")) << Case.Key;
        }
        EXPECT_EQ(Found, 2) << Case.Key;
        // Both carriers are destroyed so the next case starts without them; the fixture's world is
        // shared by all the cases.
        A->Destroy();
        B->Destroy();
    }
}

// One observation per actor and identity, whatever the number of components that carry it.
TEST_F(FWorldDebugIdentityViewTest, TwoComponentsOfOneActorWithOneIdentityAreOneObservation)
{
    AActor* Actor = SpawnCarrier(Inside, EType::Gnome, TEXT("Moss"), TEXT("MossOnly"));
    // A second component with the same identity on the same actor. The duplicate rule counts
    // actors, so neither a second entry nor a finding may result.
    Carry(Actor, EType::Gnome, TEXT("Moss"));
    const FRZ_WorldDebugFrame Frame = CaptureIdentities();
    const TArray<const FRZ_WorldDebugEntry*> Entries = OnLayer(Frame, ERZ_WorldDebugLayer::Identities);
    int32 Moss = 0;
    for (const FRZ_WorldDebugEntry* Entry : Entries)
    {
        if (Entry->StatsRowKey != TEXT("2:Moss")) continue;
        ++Moss;
        EXPECT_TRUE(Entry->RuleIds.IsEmpty()) << "one actor is no duplicate";
        EXPECT_EQ(Entry->ContentSummary, TEXT("Valid identity; avatar observed in this world."));
    }
    EXPECT_EQ(Moss, 1);
}

// An avatar's observation has its identity component's key, whichever level holds the actor and
// whatever object the component lives in; avatars of two levels in turn.
TEST_F(FWorldDebugIdentityViewTest, EachAvatarIsKeyedByItsComponentInEveryLevelAndOuter)
{
    ULevel* Second = NewObject<ULevel>(World, FName(TEXT("WorldDebugIdentitySecondLevel")));
    // The level is built by hand, so its world has to be set and the level added to World->Levels
    // before the spawn. The GetWorld check below confirms that the actor really belongs to this
    // world.
    Second->OwningWorld = World;
    World->Levels.Add(Second);
    FActorSpawnParameters InSecond;
    // Places the actor in the second level; without it the spawn would go to the world's current
    // level and the case would not be tested.
    InSecond.OverrideLevel = Second;
    InSecond.Name = FName(TEXT("KeyedInSecond"));
    AActor* Elsewhere = World->SpawnActor<AWorldDebugIdentityTestActor>(AWorldDebugIdentityTestActor::StaticClass(), Inside, FRotator::ZeroRotator, InSecond);
    ASSERT_NE(Elsewhere, nullptr);
    ASSERT_EQ(Elsewhere->GetWorld(), World);

    TArray<URZ_TovelkIdentityComponent*> Components;
    Components.Add(Carry(Spawn(Inside, TEXT("KeyedFirst")), EType::Gnome, TEXT("Fern")));
    Components.Add(Carry(Elsewhere, EType::AuthoredTovelk, TEXT("Grub")));
    Components.Add(Carry(Spawn(Inside, TEXT("KeyedThird")), EType::RandomizedTovelk, TEXT("Wisp")));
    AActor* Nested = Spawn(Inside, TEXT("KeyedNested"));
    // The outer is the root component instead of the actor, so the component's path is one step
    // longer. GetOwner must still lead to the actor, which is asserted before the capture relies
    // on it.
    URZ_TovelkIdentityComponent* UnderRoot = NewObject<URZ_TovelkIdentityComponent>(Nested->GetRootComponent());
    UnderRoot->SetIdentity(FRZ_TovelkIdentityDescription{EType::Gnome, FName(TEXT("Moss"))});
    UnderRoot->RegisterComponent();
    ASSERT_EQ(UnderRoot->GetOwner(), Nested);
    Components.Add(UnderRoot);
    Components.Add(Carry(Spawn(Inside, TEXT("KeyedUnassigned")), EType::Invalid, nullptr));
    // Index 1 is Grub, the avatar in the second level, so the order of the Add calls matters. Its
    // key contains the level's name, which keeps it apart from components in the first level.
    EXPECT_TRUE(WorldDebugObjectKey(Components[1]).Contains(TEXT("WorldDebugIdentitySecondLevel")));

    const FRZ_WorldDebugFrame Frame = CaptureIdentities();
    // Five components and five entries match because Fern, Moss and Grub are all carried. A gnome
    // or authored identity left uncarried would add a definition and break the equality.
    EXPECT_EQ(OnLayer(Frame, ERZ_WorldDebugLayer::Identities).Num(), Components.Num()) << "every identity of the library is carried";
    for (const URZ_TovelkIdentityComponent* Component : Components)
    {
        const FString Key = WorldDebugObjectKey(Component);
        const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(Key);
        ASSERT_NE(Entry, nullptr) << *Key;
        EXPECT_EQ(Entry->Key, Key);
        EXPECT_EQ(Entry->Object.Get(), Component->GetOwner()) << *Key;
    }
}

// The frame's admission holds for the avatars: the first ones up to the observation limit and the
// omissions counted, the selected one kept past the limit, none when the layer is not asked for.
TEST_F(FWorldDebugIdentityViewTest, TheFrameAdmitsAvatarsUpToItsLimitAndTheSelectedOneBeyond)
{
    TArray<FString> Keys;
    // All three unique identities are carried, so no definitions compete for the limit and the
    // four entries on offer are all avatars.
    const TPair<EType, const TCHAR*> Carried[] = {
        {EType::Gnome, TEXT("Fern")}, {EType::Gnome, TEXT("Moss")}, {EType::AuthoredTovelk, TEXT("Grub")}, {EType::RandomizedTovelk, TEXT("Wisp")}};
    for (const TPair<EType, const TCHAR*>& Identity : Carried)
    {
        AActor* Actor = SpawnCarrier(Inside, Identity.Key, Identity.Value);
        // Filled in the same order as Carried, so a case's Selected index means the same avatar in
        // both: 0 is Fern, 3 is Wisp.
        Keys.Add(WorldDebugObjectKey(Actor->FindComponentByClass<URZ_TovelkIdentityComponent>()));
    }
    // The layer's enum value is also its index into LayerCounts.
    const int32 Slot = static_cast<uint8>(ERZ_WorldDebugLayer::Identities);
    struct FAdmissionCase
    {
        const TCHAR* Name;
        int32 Selected;  // index into Keys, or INDEX_NONE
        bool bLayerWanted;
        int32 Kept;
        int32 Omitted;
    };
    // With four avatars and a limit of two, two are kept and 4 - 2 = 2 are omitted. Selecting the
    // last one leaves those totals unchanged, so it is among the two kept. With the layer off
    // nothing counts as omitted, but a selected avatar is still kept.
    const FAdmissionCase Cases[] = {
        {TEXT("limit of two"), INDEX_NONE, true, 2, 2},
        {TEXT("the last one selected"), 3, true, 2, 2},
        {TEXT("the first one selected"), 0, true, 2, 2},
        {TEXT("layer not asked for"), INDEX_NONE, false, 0, 0},
        {TEXT("layer not asked for, one selected"), 2, false, 1, 0},
    };
    for (const FAdmissionCase& Case : Cases)
    {
        FRZ_WorldDebugFrame Frame;
        Frame.Query.ObservationLimit = 2;
        // Clears just the identity bit and leaves the other layers as the default query has them.
        if (!Case.bLayerWanted) Frame.Query.LayerMask &= ~RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Identities);
        if (Case.Selected != INDEX_NONE) Frame.Query.SelectedKey = Keys[Case.Selected];
        CaptureIdentitiesView(World, Frame, MapArea);
        const TArray<const FRZ_WorldDebugEntry*> Kept = OnLayer(Frame, ERZ_WorldDebugLayer::Identities);
        EXPECT_EQ(Kept.Num(), Case.Kept) << Case.Name;
        EXPECT_EQ(Frame.GetLayerOmissions(ERZ_WorldDebugLayer::Identities), Case.Omitted) << Case.Name;
        EXPECT_EQ(Frame.Omitted, Case.Omitted) << Case.Name;
        // No case keeps more than two, so the layer's count has to equal the number kept,
        // including the single selected avatar when the layer is off.
        EXPECT_EQ(Frame.LayerCounts[Slot], FMath::Min(Case.Kept, 2)) << Case.Name;
        // Guards against the selected avatar being added twice, once within the limit and once for
        // being selected, as could happen in the case that selects the first one.
        TSet<FString> Distinct;
        for (const FRZ_WorldDebugEntry* Entry : Kept)
        {
            EXPECT_TRUE(Keys.Contains(Entry->Key)) << Case.Name << ": " << *Entry->Key;
            Distinct.Add(Entry->Key);
            const bool bSelected = Case.Selected != INDEX_NONE && Entry->Key == Keys[Case.Selected];
            EXPECT_EQ(Entry->bDetailsAvailable, bSelected) << Case.Name << ": " << *Entry->Key;
            EXPECT_EQ(Entry->Facts.IsEmpty(), !bSelected) << Case.Name << ": " << *Entry->Key;
        }
        EXPECT_EQ(Distinct.Num(), Kept.Num()) << Case.Name;
        if (Case.Selected == INDEX_NONE) continue;
        EXPECT_NE(Frame.FindEntry(Keys[Case.Selected]), nullptr) << Case.Name;
    }
}

// The library's gnomes, then its authored creatures, that no actor of this world carries stand as
// definitions without a position; an avatar anywhere in the world (even off the map) hides its definition,
// one in another world or one being destroyed does not.
TEST_F(FWorldDebugIdentityViewTest, DefinitionsStandForTheLibrarysUniqueIdentitiesThatNoActorHereCarries)
{
    SpawnCarrier(Outside, EType::Gnome, TEXT("Fern"));
    // Destroyed straight after spawning, so Moss counts as not carried and its definition must
    // appear.
    SpawnCarrier(Inside, EType::Gnome, TEXT("Moss"))->Destroy();
    // Grub is carried in this second world alone, which must not hide its definition in the
    // fixture's world.
    UWorld* Other = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("OtherIdentityWorld")));
    Other->InitWorld();
    AActor* Elsewhere = Other->SpawnActor<AWorldDebugIdentityTestActor>(AWorldDebugIdentityTestActor::StaticClass(), Inside, FRotator::ZeroRotator);
    Carry(Elsewhere, EType::AuthoredTovelk, TEXT("Grub"));

    const FRZ_WorldDebugFrame Frame = CaptureIdentities();
    // Destroyed after the capture, because Grub's avatar must still exist while the frame is
    // built.
    Other->DestroyWorld(false);
    TArray<FString> Keys;
    for (const FRZ_WorldDebugEntry* Entry : OnLayer(Frame, ERZ_WorldDebugLayer::Identities)) Keys.Add(Entry->Key);
    // Gnomes come before authored creatures, although Moss has type number 2 and Grub 1. Fern is
    // missing because it is carried, and Wisp because randomized identities get no definition.
    EXPECT_EQ(FString::Join(Keys, TEXT(",")), TEXT("identity:2:Moss,identity:1:Grub")) << "Fern's avatar is off the map, yet it was seen";

    // Written in another case on purpose: looking up an entry by key ignores case.
    const FRZ_WorldDebugEntry* Moss = Frame.FindEntry(TEXT("IDENTITY:2:moss"));
    ASSERT_NE(Moss, nullptr);
    EXPECT_EQ(Moss->Label, TEXT("Moss"));
    EXPECT_EQ(Moss->StatsRowKey, TEXT("2:Moss"));
    EXPECT_FALSE(Moss->bHasPosition);
    EXPECT_EQ(Moss->State, ERZ_WorldDebugState::Absent);
    EXPECT_EQ(Moss->ContentSummary, TEXT("Identity defined; avatar not observed."));
    EXPECT_TRUE(Moss->Facts.IsEmpty()) << "details only when selected";

    // Without a library only the avatars are shown.
    Identities->SetIdentityCollection(nullptr);
    // Fern's avatar is off the map and there are no definitions to list, so nothing remains on the
    // layer.
    EXPECT_TRUE(OnLayer(CaptureIdentities(), ERZ_WorldDebugLayer::Identities).IsEmpty());
}

// Actors whose identity is invalid or unnamed are "Unassigned / <class>" and counted by their class.
TEST_F(FWorldDebugIdentityViewTest, UnassignedIdentitiesAreGroupedByTheirActorsClass)
{
    // Either fault is enough: this identity has a name but an invalid type, the next a valid type
    // but no name.
    SpawnCarrier(Inside, EType::Invalid, TEXT("Fern"));
    SpawnCarrier(Inside, EType::Gnome, nullptr);
    AActor* Critter = Spawn<AWorldDebugIdentityTestCritter>(Inside);
    Carry(Critter, EType::AuthoredTovelk, nullptr);

    const FRZ_WorldDebugFrame Frame = CaptureIdentities();
    int32 Unassigned = 0;
    for (const FRZ_WorldDebugEntry* Entry : OnLayer(Frame, ERZ_WorldDebugLayer::Identities))
    {
        // The library's definitions share the layer and carry plain names as labels, so the prefix
        // singles out the three avatars.
        if (!Entry->Label.StartsWith(TEXT("Unassigned / "))) continue;
        ++Unassigned;
        const UClass* Class = Entry->Object->GetClass();
        EXPECT_EQ(Entry->Label, TEXT("Unassigned / ") + Class->GetName());
        // The row key uses the full class path while the label shows the short name, so two
        // classes with the same short name would still have separate rows.
        EXPECT_EQ(Entry->StatsRowKey, TEXT("unassigned:") + Class->GetPathName());
        EXPECT_EQ(Entry->ContentSummary, TEXT("Unassigned identity; grouped by actor class."));
        EXPECT_EQ(Entry->State, ERZ_WorldDebugState::Unknown);
        EXPECT_TRUE(Entry->RuleIds.IsEmpty());
    }
    EXPECT_EQ(Unassigned, 3);

    const TArray<FRZ_WorldDebugStatGroup> Tables = CaptureStats();
    const FRZ_WorldDebugStatGroup* Table = FindIdentityTable(Tables, TEXT("layer:10"));
    ASSERT_NE(Table, nullptr);
    const FRZ_WorldDebugStatRow* Plain = FindRow(*Table, TEXT("unassigned:") + AWorldDebugIdentityTestActor::StaticClass()->GetPathName());
    const FRZ_WorldDebugStatRow* Critters = FindRow(*Table, TEXT("unassigned:") + AWorldDebugIdentityTestCritter::StaticClass()->GetPathName());
    ASSERT_NE(Plain, nullptr);
    ASSERT_NE(Critters, nullptr);
    // The two plain actors share one row although their identities are unassigned for different
    // reasons; the critter has a row of its own.
    EXPECT_EQ(Plain->GetCount(TEXT("Observed")), 2);
    EXPECT_EQ(Plain->GetCount(TEXT("Active")), 2) << "every avatar counts as one, assigned or not";
    EXPECT_EQ(Critters->GetCount(TEXT("Observed")), 1);
}

// The selected observation alone carries its details: five facts for an avatar, three for a definition.
TEST_F(FWorldDebugIdentityViewTest, TheSelectedAvatarOrDefinitionCarriesItsDetails)
{
    AActor* Avatar = SpawnCarrier(Inside, EType::Gnome, TEXT("Fern"), TEXT("FernSelected"));
    AActor* Keeper = Spawn(Inside, TEXT("Keeper"));
    // The actor's owner is what the entry reports as Parent, checked below through the owner's
    // object key.
    Avatar->SetOwner(Keeper);
    const FRZ_WorldDebugFrame Plain = CaptureIdentities();
    // Points into Plain, which therefore has to stay alive until the end of the test.
    const FRZ_WorldDebugEntry* Unselected = nullptr;
    for (const FRZ_WorldDebugEntry* Entry : OnLayer(Plain, ERZ_WorldDebugLayer::Identities))
        if (Entry->StatsRowKey == TEXT("2:Fern")) Unselected = Entry;
    ASSERT_NE(Unselected, nullptr);
    EXPECT_TRUE(Unselected->Facts.IsEmpty());
    EXPECT_EQ(Unselected->Parent, WorldDebugObjectKey(Keeper));
    EXPECT_EQ(Unselected->Position, Inside);

    // Selecting with the upper-case key shows that the selection ignores case too.
    const FRZ_WorldDebugFrame Selected = CaptureIdentities(Unselected->Key.ToUpper());
    const FRZ_WorldDebugEntry* Entry = Selected.FindEntry(Unselected->Key);
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(FactLines(*Entry), TEXT("Identity key|2:Fern\nAvatar|observed actor\nActor|FernSelected\n"
                                      "Spawnpoint provenance|unavailable; no nearest-point inference\n|Identity equality does not imply the same actor"));

    // Nobody carries Moss, so its entry is the definition, and that is selected by the "identity:"
    // key instead of a component's key.
    const FRZ_WorldDebugFrame Definition = CaptureIdentities(TEXT("identity:2:Moss"));
    const FRZ_WorldDebugEntry* Moss = Definition.FindEntry(TEXT("identity:2:Moss"));
    ASSERT_NE(Moss, nullptr);
    EXPECT_EQ(FactLines(*Moss), TEXT("Identity|authored definition\nAvatar|none observed in this process\n"
                                     "Position|unavailable; definition is not a world instance"));
}

// The spawners of the map area, with the identities their settings name when selected.
TEST_F(FWorldDebugIdentityViewTest, SpawnersAreTheActorsWithAnArrayOfSpawnSettingsObjects)
{
    AWorldDebugSpawnTestSpawner* Spawner = Spawn<AWorldDebugSpawnTestSpawner>(Inside, TEXT("Spawner"));
    // The null stands for settings whose identity has no name. These are not skipped but listed as
    // "None".
    const TCHAR* Names[] = {TEXT("Anna"), nullptr, TEXT("Bo")};
    for (const TCHAR* Name : Names)
    {
        UWorldDebugSpawnTestSettings* Settings = NewObject<UWorldDebugSpawnTestSettings>(Spawner);
        Settings->Identity = {EType::Gnome, Name ? FName(Name) : FName()};
        Spawner->SpawnCharacterSettingsOnLevelStart.Add(Settings);
        // Between them: an empty slot and an object whose "Identity" is no identity add nothing.
        Spawner->SpawnCharacterSettingsOnLevelStart.Add(nullptr);
        Spawner->SpawnCharacterSettingsOnLevelStart.Add(NewObject<UWorldDebugSpawnTestNamedSettings>(Spawner));
    }
    // Y becomes 200 + (1000 - 200) = 1000, exactly on the border. Its settings array stays empty,
    // which shows that having the property makes an actor a spawner, whatever it holds.
    AActor* Derived = Spawn<AWorldDebugSpawnTestDerivedSpawner>(Inside + FVector(0.0, 1000.0 - Inside.Y, 0.0), TEXT("EdgeSpawner"));
    Spawn<AWorldDebugSpawnTestSpawner>(Outside, TEXT("FarSpawner"));
    Spawn<AWorldDebugSpawnTestNumbers>(Inside, TEXT("Numbers"));
    Spawn(Inside, TEXT("NoSpawner"));

    const FRZ_WorldDebugFrame Frame = CaptureSpawnpoints();
    TArray<FString> Labels;
    for (const FRZ_WorldDebugEntry* Entry : OnLayer(Frame, ERZ_WorldDebugLayer::Spawnpoints)) Labels.Add(Entry->Label);
    // Sorted because the test makes no claim about the order in which spawners are found.
    Labels.Sort();
    EXPECT_EQ(FString::Join(Labels, TEXT(",")), TEXT("EdgeSpawner,Spawner")) << "the map's edge counts as inside";

    const FRZ_WorldDebugEntry* Plain = Frame.FindEntry(WorldDebugObjectKey(Spawner));
    ASSERT_NE(Plain, nullptr);
    EXPECT_EQ(Plain->State, ERZ_WorldDebugState::Present);
    EXPECT_EQ(Plain->Position, Inside);
    EXPECT_EQ(Plain->Object.Get(), Spawner);
    EXPECT_TRUE(Plain->Facts.IsEmpty());
    EXPECT_NE(Frame.FindEntry(WorldDebugObjectKey(Derived)), nullptr);

    const FRZ_WorldDebugFrame Selected = CaptureSpawnpoints(WorldDebugObjectKey(Spawner));
    const FRZ_WorldDebugEntry* Entry = Selected.FindEntry(WorldDebugObjectKey(Spawner));
    ASSERT_NE(Entry, nullptr);
    // The nine slots give three identity lines, in array order. Null slots and objects without a
    // usable identity leave no line behind.
    EXPECT_EQ(FactLines(*Entry), TEXT("Position|spawner origin, not sampled spawn target\nResolved spawnpoints|not retained by this provider\n"
                                      "Configured identity|Anna\nConfigured identity|None\nConfigured identity|Bo"));
}

// The hooks ask the query and the world: identities only in game worlds with their layer, spawn points
// wherever their layer is asked for; both also count in the statistics.
TEST_F(FWorldDebugIdentityViewTest, TheHooksFollowTheLayerMaskAndTheWorldType)
{
    SpawnCarrier(Inside, EType::Gnome, TEXT("Fern"));
    Spawn<AWorldDebugSpawnTestSpawner>(Inside);
    struct FCase
    {
        uint32 Mask;
        // Three where the layer is asked for: Fern's avatar plus the definitions of Moss and Grub.
        int32 Identities;
        int32 Spawnpoints;
    } Cases[] = {
        {RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Identities) | RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Spawnpoints), 3, 1},
        {RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Identities), 3, 0},
        {RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Spawnpoints), 0, 1},
        {RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Biomes), 0, 0},
    };
    for (const FCase& Case : Cases)
    {
        FRZ_WorldDebugQuery Query;
        Query.LayerMask = Case.Mask;
        // Goes through the full capture, so the hooks and their mask checks take part, unlike in
        // the tests that call the views directly.
        const FRZ_WorldDebugFrame Frame = FRZ_WorldDebugCapture::Capture(World, MapArea, Query);
        EXPECT_EQ(OnLayer(Frame, ERZ_WorldDebugLayer::Identities).Num(), Case.Identities) << Case.Mask;
        EXPECT_EQ(OnLayer(Frame, ERZ_WorldDebugLayer::Spawnpoints).Num(), Case.Spawnpoints) << Case.Mask;
    }

    const TArray<FRZ_WorldDebugStatGroup> Tables = CaptureStats();
    const FRZ_WorldDebugStatGroup* Spawnpoints = FindIdentityTable(Tables, TEXT("layer:11"));
    ASSERT_NE(Spawnpoints, nullptr);
    int32 Spawners = 0;
    // Summed over all rows, so the result does not depend on how the spawners are grouped.
    for (const FRZ_WorldDebugStatRow& Row : Spawnpoints->Rows) Spawners += Row.GetCount(TEXT("Observed"));
    EXPECT_EQ(Spawners, 1);
}

// In the editor's world the identities are not looked at; the spawn points are.
TEST(WorldDebugIdentityHooks, AnEditorWorldShowsSpawnersButNoIdentities)
{
    FTempSavedFolder Saved("tw-wd-identity-editor");
    UWorld* Editor = UWorld::CreateWorld(EWorldType::Editor, false, FName(TEXT("IdentityEditorWorld")));
    Editor->InitWorld();
    // Set up by hand because this test has no fixture. The avatar stands inside the area with a
    // valid identity, so neither of these can explain an empty layer.
    AActor* Avatar = Editor->SpawnActor<AWorldDebugIdentityTestActor>(AWorldDebugIdentityTestActor::StaticClass(), Inside, FRotator::ZeroRotator);
    URZ_TovelkIdentityComponent* Component = NewObject<URZ_TovelkIdentityComponent>(Avatar);
    Component->SetIdentity({EType::Gnome, FName(TEXT("Fern"))});
    Component->RegisterComponent();
    Editor->SpawnActor<AWorldDebugSpawnTestSpawner>(AWorldDebugSpawnTestSpawner::StaticClass(), Inside, FRotator::ZeroRotator);

    // The default query asks for both layers, as the view tests show, so the missing identities
    // come from the world type and not from the mask.
    FRZ_WorldDebugFrame Frame;
    GameIdentitiesHook(Editor, MapArea, Frame);
    GameSpawnpointsHook(Editor, MapArea, Frame);
    EXPECT_TRUE(OnLayer(Frame, ERZ_WorldDebugLayer::Identities).IsEmpty());
    EXPECT_EQ(OnLayer(Frame, ERZ_WorldDebugLayer::Spawnpoints).Num(), 1);
    Editor->DestroyWorld(false);
    // The world is destroyed first, so that this collection can free its objects before the next
    // test runs.
    CollectGarbage();
}
