// The interactable foliage component: its grid entries follow adds, swap-removals and moves of the
// component, batches with custom data lose the instances recorded as removed (and their floats), the
// custom data widens without losing values, and its begin and end play register and unregister it.

#include "Components/FoliageInstancedStaticMeshComponent.h"
#include "FoliageReplacementTestWorld.h"
#include "Libraries/RZ_StaticMeshActorSettings.h"
#include "RZ_GridQueryManager.h"
#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

using namespace FoliageTest;

namespace
{
const FScriptReachEntry FoliageComponentReach[] = {
    {"URZ_InteractableFoliageStaticMeshComponent", "float F = Self.GetCustomDataValue(1, 2); int32 N = Self.GetNumCustomDataFloats();"},
    {"AActor", "URZ_FoliageReplacementWorldSubsystem@ R = RZ_FoliageReplacementWorldSubsystem::Get(); bool B = IsValid(R);"},
};
// The component's two reads of an instance's custom data and the replacement subsystem's calls
// (scripts reach the subsystem itself through the host's subsystem getter).
const FScriptNameEntry FoliageNames[] = {
    {"URZ_InteractableFoliageStaticMeshComponent", "GetCustomDataValue", EScriptName::Function},
    {"URZ_InteractableFoliageStaticMeshComponent", "GetNumCustomDataFloats", EScriptName::Function},
    {"URZ_FoliageReplacementWorldSubsystem", "RegisterRemovedInstance", EScriptName::Function},
    {"URZ_FoliageReplacementWorldSubsystem", "RegisterRestoredInstance", EScriptName::Function},
    {"URZ_FoliageReplacementWorldSubsystem", "ScheduleRestore", EScriptName::Function},
    {"URZ_FoliageReplacementWorldSubsystem", "RemoveFoliageInBounds", EScriptName::Function},
};

// One grid entry of a component: its index and box.
struct FEntry
{
    // INDEX_NONE is -1, which is no instance's index, so an entry left unfilled can't pass for
    // instance 0.
    int32 Index = INDEX_NONE;
    FBox Box;
};

// Adds a view of the grid to the shared foliage world. Entries reads the raw query items,
// EntryCentres keys them by instance index, and ExpectEntriesOnInstances compares them with the
// locations the component itself reports, so the two records are checked against each other.
class FInteractableFoliage : public FFoliageWorld
{
protected:
    // Every grid entry the component's manager holds, in no particular order.
    TArray<FEntry> Entries(const URZ_InteractableFoliageStaticMeshComponent& Component) const
    {
        TArray<FEntry> Found;
        const URZ_GridQueryManager* Manager = Component.GetGridQueryManager();
        // A component without a manager gives an empty array, the same answer as a manager that
        // holds nothing. A test that has to tell the two apart checks GetGridQueryManager itself.
        if (!Manager) return Found;
        TArray<FRZ_GridQueryItem> Items;
        // The box spans 200000 units each way on all three axes, well past the furthest foliage in
        // these tests, so an entry left behind at an old location is still found.
        URZ_GridQuerySubsystem::Get(World)->QueryByTag(FBox(FVector(-200000.0), FVector(200000.0)), Items, TAG_FoliageTest_Instanced, -1.0f, false);
        for (const FRZ_GridQueryItem& Item : Items)
        {
            // The query goes by tag, and several components in one world carry the same tag, such
            // as Old and Bushes in the batch tests. The manager ID keeps the entries of this
            // component only.
            if (Item.ManagerID == Manager->GetManagerID()) Found.Add(FEntry{Item.InstanceIndex, Item.BoundingBox});
        }
        return Found;
    }

    // The entry centres by index; fails the test on an index entered twice.
    TMap<int32, FVector> EntryCentres(const URZ_InteractableFoliageStaticMeshComponent& Component) const
    {
        TMap<int32, FVector> Centres;
        for (const FEntry& Entry : Entries(Component))
        {
            // Checked before Add, because adding an existing key to a TMap replaces its value and
            // the duplicate would vanish unseen. It is an EXPECT since a fatal assertion can't be
            // used in a function that returns a value.
            EXPECT_FALSE(Centres.Contains(Entry.Index)) << "index " << Entry.Index << " entered twice";
            Centres.Add(Entry.Index, Entry.Box.GetCenter());
        }
        return Centres;
    }

    // The entries stand exactly on the instances, index by index.
    void ExpectEntriesOnInstances(const URZ_InteractableFoliageStaticMeshComponent& Component) const
    {
        const TMap<int32, FVector> Centres = EntryCentres(Component);
        const TArray<FVector> Locations = InstanceLocations(Component);
        // The keys are unique, so an equal count together with a hit for each index from 0 up
        // leaves no room for a stale entry. With three instances and three keys, finding 0, 1 and
        // 2 rules out a leftover 3.
        EXPECT_EQ(Centres.Num(), Locations.Num());
        for (int32 Index = 0; Index < Locations.Num(); ++Index)
        {
            const FVector* Centre = Centres.Find(Index);
            // Guards the dereference below. A failure here leaves only this helper; the calling
            // test carries on.
            ASSERT_NE(Centre, nullptr) << "no entry for " << Index;
            // A box centre matches an instance's location only for a mesh whose bounds are centred
            // on its own origin, so a test mesh used with this helper has to be built that way.
            // The tolerance takes up rounding from the transforms.
            EXPECT_TRUE(Centre->Equals(Locations[Index], 1e-6)) << Index;
        }
    }

    static FInstancedStaticMeshCustomDataBlock Block(int32 Floats, TArray<float> Values)
    {
        // Values lie instance after instance, Floats of them each: Block(2, {1, 2, 3, 4, 5, 6})
        // describes three instances. The sizes aren't checked against each other, so the caller
        // has to pass a whole multiple.
        FInstancedStaticMeshCustomDataBlock Data;
        Data.NumCustomDataFloats = Floats;
        Data.CustomData = MoveTemp(Values);
        return Data;
    }
};
}

TEST(InteractableFoliageScripts, EveryNameTheFoliageGivesScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(FoliageNames), TArray<FString>());
}

TEST(InteractableFoliageScripts, EveryNameTheComponentGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("FoliageComponentReach"), FoliageComponentReach));
}

TEST_F(FInteractableFoliage, BeginPlayEntersEveryInstanceAndRegistersForReplacement)
{
    // The locations are in world space while the component stands 50 units along X, so entries
    // made from relative transforms would be off by 50 and fail. The instance at 12000 shows that
    // the lookup below goes by where instances stand, not by where the component does.
    URZ_InteractableFoliageStaticMeshComponent* Bushes = Foliage(FVector(50, 0, 0), {FVector(100, 0, 0), FVector(-300, 200, 5), FVector(12000, 0, 0)});
    EXPECT_TRUE(Bushes->IsA(UFoliageInstancedStaticMeshComponent::StaticClass()));
    EXPECT_TRUE(Bushes->IsRegisteredForReplacement());
    EXPECT_EQ(Bushes->GetMeshBoundingBox(), Grass->GetBoundingBox());
    ASSERT_NE(Bushes->GetGridQueryManager(), nullptr);
    EXPECT_EQ(Bushes->GetGridQueryManager()->GetGridTag(), FGameplayTag(TAG_FoliageTest_Instanced));
    ExpectEntriesOnInstances(*Bushes);
    EXPECT_EQ(Replacement()->FindRegisteredComponent(FVector(12000, 0, 0), Grass), Bushes);
    // Its collision is on: it stays relevant to navigation.
    EXPECT_TRUE(Bushes->bCanEverAffectNavigation);

    Bushes->DestroyComponent();
    // Entries is empty for a missing manager as well, so this holds whether end play empties the
    // manager or lets go of it.
    EXPECT_TRUE(Entries(*Bushes).IsEmpty());
    EXPECT_FALSE(Bushes->IsRegisteredForReplacement());
    EXPECT_EQ(Replacement()->FindRegisteredComponent(FVector(100, 0, 0), Grass), nullptr);
}

TEST_F(FInteractableFoliage, WithoutAMeshNothingRegistersAndWithoutCollisionNavigationIgnoresIt)
{
    URZ_InteractableFoliageStaticMeshComponent* Bare = Foliage(World, nullptr, FVector::ZeroVector, {FVector(10, 0, 0)});
    EXPECT_FALSE(Bare->IsRegisteredForReplacement());
    EXPECT_EQ(Bare->GetGridQueryManager(), nullptr);
    EXPECT_FALSE(Bare->GetMeshBoundingBox().IsValid);
    // Ending play has to cope with a component that has neither a manager nor a registration to
    // undo.
    Bare->DestroyComponent();
    EXPECT_FALSE(Bare->IsRegisteredForReplacement());

    AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    auto* Ghost = NewObject<URZ_InteractableFoliageStaticMeshComponent>(Owner);
    Ghost->SetStaticMesh(Grass);
    // Set up by hand so that collision is already off when RegisterComponent runs; the navigation
    // flags are checked straight after it.
    Ghost->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Owner->SetRootComponent(Ghost);
    Ghost->RegisterComponent();
    EXPECT_FALSE(Ghost->bCanEverAffectNavigation);
    EXPECT_FALSE(Ghost->bNavigationRelevant);
    // Having no collision, and no instances yet, doesn't keep a component with a mesh from
    // registering.
    EXPECT_TRUE(Ghost->IsRegisteredForReplacement());
}

TEST_F(FInteractableFoliage, RemovingMovesTheLastEntryIntoTheFreedIndex)
{
    const TArray<FVector> Five = {FVector(0, 0, 0), FVector(100, 0, 0), FVector(200, 0, 0), FVector(300, 0, 0), FVector(400, 0, 0)};
    URZ_InteractableFoliageStaticMeshComponent* Bushes = Foliage(FVector::ZeroVector, Five);
    ASSERT_TRUE(Bushes->RemoveInstance(2));
    // The result is spelled out because comparing entries with instances would also accept a
    // removal that shifted everything down, as long as both did it. Here 400 jumps from index 4 to
    // 2, while 300 stays at 3.
    EXPECT_EQ(InstanceLocations(*Bushes), TArray<FVector>({Five[0], Five[1], Five[4], Five[3]}));
    TMap<int32, FVector> Centres = EntryCentres(*Bushes);
    EXPECT_EQ(Centres.Num(), 4);
    EXPECT_FALSE(Centres.Contains(4));
    ASSERT_TRUE(Centres.Contains(2));
    EXPECT_TRUE(Centres[2].Equals(Five[4], 1e-6)) << "the former index-4 box stands under index 2";

    // The last one takes only its own entry with it.
    ASSERT_TRUE(Bushes->RemoveInstance(3));
    ExpectEntriesOnInstances(*Bushes);
    EXPECT_EQ(EntryCentres(*Bushes).Num(), 3);

    // The engine refuses an index it has no instance for, and no entry changes.
    for (const int32 Outside : {-1, 3, 50})
    {
        // Three instances are left at this point, so 3 is the first index past the end.
        EXPECT_FALSE(Bushes->RemoveInstance(Outside)) << Outside;
    }
    ExpectEntriesOnInstances(*Bushes);
}

TEST_F(FInteractableFoliage, ClearingTakesEveryEntryAndAddingAgainEntersEachOnce)
{
    // As the streaming of generated foliage hides and shows it.
    const TArray<FVector> Three = {FVector(0, 0, 0), FVector(100, 0, 0), FVector(200, 0, 0)};
    URZ_InteractableFoliageStaticMeshComponent* Bushes = Foliage(FVector::ZeroVector, Three);
    // Gives one instance a body, so that the null body expected after clearing means something.
    Bushes->InitInstanceBody(1);
    Bushes->ClearInstances();
    EXPECT_TRUE(Entries(*Bushes).IsEmpty());
    EXPECT_EQ(Bushes->GetInstanceBody(1), nullptr);
    for (const FVector& Location : Three) Bushes->AddInstance(FTransform(Location), true);
    ExpectEntriesOnInstances(*Bushes);
    // The comparison above would also pass if instances and entries had both doubled; the count
    // pins them to three.
    EXPECT_EQ(Entries(*Bushes).Num(), 3);
}

TEST_F(FInteractableFoliage, EntriesFollowTheComponentWhenItMoves)
{
    URZ_InteractableFoliageStaticMeshComponent* Bushes = Foliage(FVector::ZeroVector, {FVector(100, 0, 0), FVector(0, 300, 0)});
    // Instances are held relative to the component, so they move along: to (25100, 0, 0) and
    // (25000, 300, 0).
    Bushes->SetWorldLocation(FVector(25000, 0, 0));
    ExpectEntriesOnInstances(*Bushes);
    // A yaw of 90 degrees about the component takes the instances to (25000, 100, 0) and (24700,
    // 0, 0), so the entries have to follow rotation and not just an offset.
    Bushes->SetWorldRotation(FRotator(0, 90, 0));
    ExpectEntriesOnInstances(*Bushes);

    // Removal by bounds finds the instances where they stand now, and nothing where they stood.
    EXPECT_TRUE(Replacement()->RemoveFoliageInBounds(FBox(FVector(-50, -50, -50), FVector(500, 500, 50))));
    // The call above returned true although both instances are still there, so its result doesn't
    // tell whether anything was removed; the count does.
    EXPECT_EQ(Bushes->GetInstanceCount(), 2);
    const FVector Moved = InstanceLocations(*Bushes)[0];
    // The box reaches one unit each way, and the other instance is over 300 units off, so exactly
    // one can go.
    EXPECT_TRUE(Replacement()->RemoveFoliageInBounds(FBox(Moved - FVector(1), Moved + FVector(1))));
    EXPECT_EQ(Bushes->GetInstanceCount(), 1);
    ExpectEntriesOnInstances(*Bushes);
}

TEST_F(FInteractableFoliage, ABatchWithCustomDataLosesTheRemovedInstanceAndItsFloats)
{
    const FVector Removed(200, 0, 0);
    URZ_InteractableFoliageStaticMeshComponent* Old = Foliage(FVector::ZeroVector, {Removed});
    // Records the location and mesh as removed and takes the instance out of Old. The record is
    // what later batches are compared with.
    Replacement()->RegisterRemovedInstance(Old, 0, 0.0f);
    ASSERT_TRUE(Replacement()->IsInstanceRemoved(Removed, Grass));

    // The new foliage stands at (1000, 0, 0) and is given relative transforms.
    URZ_InteractableFoliageStaticMeshComponent* Bushes = Foliage(FVector(1000, 0, 0), {FVector(900, 0, 0)});
    // Makes the component's floats per instance match the block's two before the batch arrives.
    Bushes->SetNumCustomDataFloats(2);
    const int32 First = Bushes->GetInstanceCount();
    // Adding the component's 1000 gives world X of 100, 200 and 300. The middle one is the
    // recorded removal, so matching it requires converting to world space first.
    const TArray<FTransform> Three = {FTransform(FVector(-900, 0, 0)), FTransform(Removed - FVector(1000, 0, 0)), FTransform(FVector(-700, 0, 0))};
    FInstancedStaticMeshCustomDataBlock Data = Block(2, {1, 2, 3, 4, 5, 6});
    const TArray<int32> Added = Bushes->AddInstances(Three, true, Data, false, false);
    EXPECT_EQ(Added, TArray<int32>({First, First + 1}));
    // The caller's block is edited in place: the dropped transform's floats 3 and 4 are cut out,
    // so that the rest still line up with the two instances added.
    EXPECT_EQ(Data.CustomData, TArray<float>({1, 2, 5, 6}));
    EXPECT_EQ(InstanceLocations(*Bushes), TArray<FVector>({FVector(900, 0, 0), FVector(100, 0, 0), FVector(300, 0, 0)}));
    // Had the floats not been cut along with the transform, this instance would read 3 and 4.
    EXPECT_EQ(Bushes->GetCustomDataValue(First + 1, 0), 5.0f);
    EXPECT_EQ(Bushes->GetCustomDataValue(First + 1, 1), 6.0f);
    ExpectEntriesOnInstances(*Bushes);

    // World-space transforms are compared as given; a block without floats keeps its (empty) array.
    FInstancedStaticMeshCustomDataBlock NoFloats;
    // The removed transform is matched at (200, 0, 0) although the component stands at 1000. Only
    // the one at 400 is added, hence a single index.
    EXPECT_EQ(Bushes->AddInstances({FTransform(Removed), FTransform(FVector(400, 0, 0))}, true, NoFloats, true, false), TArray<int32>({First + 2}));
    // The batch without custom data is the engine's: nothing is filtered.
    Bushes->AddInstances({FTransform(Removed)}, false, true, false);
    EXPECT_TRUE(HasInstanceAt(*Bushes, Removed));
    ExpectEntriesOnInstances(*Bushes);
}

TEST_F(FInteractableFoliage, WideningCustomDataKeepsValuesAndAddsZeros)
{
    struct FCase
    {
        const char* Name;
        int32 FloatsBefore;
        int32 Asked;
        bool bPCGGenerated;
        int32 FloatsAfter;
    };
    // The width only grows: asking for fewer floats than there are changes nothing, and the
    // generation tag turns even a wider request down.
    const FCase Cases[] = {
        {"4 to 12 widens", 4, 12, false, 12},
        {"16 asked for 12 stays", 16, 12, false, 16},
        {"12 asked for 12 stays", 12, 12, false, 12},
        {"made by generation keeps its layout", 4, 12, true, 4},
    };
    for (const FCase& Case : Cases)
    {
        URZ_InteractableFoliageStaticMeshComponent* Bushes = Foliage(FVector::ZeroVector, {FVector(0, 0, 0), FVector(50, 0, 0)});
        if (Case.bPCGGenerated) Bushes->ComponentTags.Add(URZ_InteractableFoliageStaticMeshComponent::PCGGeneratedComponentTag);
        // Done before the values are written, because the engine's call resets all custom data to
        // zero. That is also why widening has to carry the old values over itself.
        Bushes->SetNumCustomDataFloats(Case.FloatsBefore);
        for (int32 Instance = 0; Instance < 2; ++Instance)
        {
            TArray<float> Values;
            // Instance 0 counts up from 10 and instance 1 from 20, so a value copied to the wrong
            // instance or slot shows up.
            for (int32 Float = 0; Float < Case.FloatsBefore; ++Float) Values.Add(static_cast<float>(10 * (Instance + 1) + Float));
            ASSERT_TRUE(Bushes->SetCustomData(Instance, Values));
        }
        // Taken after the setup, whose own writes may mark the render state dirty too.
        const int32 DirtyBefore = Bushes->RenderStateDirtyCount;
        Bushes->EnsureCustomDataSlots(Case.Asked);
        EXPECT_EQ(Bushes->GetNumCustomDataFloats(), Case.FloatsAfter) << Case.Name;
        EXPECT_EQ(Bushes->PerInstanceSMCustomData.Num(), 2 * Case.FloatsAfter) << Case.Name;
        // The render state is marked dirty exactly when the width changes, so asking again costs
        // no rebuild.
        EXPECT_EQ(Bushes->RenderStateDirtyCount > DirtyBefore, Case.FloatsAfter != Case.FloatsBefore) << Case.Name;
        for (int32 Instance = 0; Instance < 2; ++Instance)
        {
            for (int32 Float = 0; Float < Case.FloatsAfter; ++Float)
            {
                // From 4 to 12 floats, instance 1's first value moves from array position 4 to 12,
                // and the slots 4 to 11 of each instance read zero.
                const float Expected = Float < Case.FloatsBefore ? static_cast<float>(10 * (Instance + 1) + Float) : 0.0f;
                EXPECT_EQ(Bushes->GetCustomDataValue(Instance, Float), Expected) << Case.Name << " instance " << Instance << " float " << Float;
            }
        }
    }
    // Without instances there is nothing to widen.
    URZ_InteractableFoliageStaticMeshComponent* Empty = Foliage(FVector::ZeroVector, {});
    Empty->EnsureCustomDataSlots(12);
    EXPECT_EQ(Empty->GetNumCustomDataFloats(), 0);
}

TEST_F(FInteractableFoliage, ACustomDataValueOutsideTheArrayIsZero)
{
    URZ_InteractableFoliageStaticMeshComponent* Bushes = Foliage(FVector::ZeroVector, {FVector(0, 0, 0), FVector(50, 0, 0)});
    Bushes->SetNumCustomDataFloats(3);
    // Only instance 1 is written, so the flat array is 0, 0, 0, 7, 8, 9, and instance 0 float 4 is
    // position 0 * 3 + 4, which holds 8.
    ASSERT_TRUE(Bushes->SetCustomData(1, TArray<float>({7, 8, 9})));
    // The float index is not held to an instance's count: it runs on into the next instance.
    EXPECT_EQ(Bushes->GetCustomDataValue(0, 4), 8.0f);
    EXPECT_EQ(Bushes->GetCustomDataValue(1, 2), 9.0f);
    // With three floats each, {2, 0} and {1, 3} both land on position 6, the first past the end;
    // {0, -1} and {-1, 0} fall before the start.
    const int32 Outside[][2] = {{2, 0}, {1, 3}, {0, -1}, {-1, 0}, {100000, 0}};
    for (const auto& Position : Outside)
    {
        EXPECT_EQ(Bushes->GetCustomDataValue(Position[0], Position[1]), 0.0f) << Position[0] << ", " << Position[1];
    }
}

TEST_F(FInteractableFoliage, AMeshWithActorSettingsGivesTwelveFloatsAtBeginPlay)
{
    UStaticMesh* Birch = NewMesh(TEXT("FoliageTestBirch"));
    // Attached before the foliage is made, because begin play is when the settings count.
    Birch->AddAssetUserData(NewObject<URZ_StaticMeshActorSettings>(Birch));
    URZ_InteractableFoliageStaticMeshComponent* Birches = Foliage(World, Birch, FVector::ZeroVector, {FVector(0, 0, 0), FVector(70, 0, 0)});
    EXPECT_EQ(Birches->GetNumCustomDataFloats(), URZ_InteractableFoliageStaticMeshComponent::ActorSettingsCustomDataFloats);
    // Two instances of twelve floats: the array is widened along with the count.
    EXPECT_EQ(Birches->PerInstanceSMCustomData.Num(), 24);
    EXPECT_EQ(Foliage(FVector::ZeroVector, {FVector(0, 0, 0)})->GetNumCustomDataFloats(), 0) << "a mesh without settings";
}

TEST_F(FInteractableFoliage, BeginPlayDropsInstancesRecordedAsRemoved)
{
    const FVector Removed(-400, 30, 0);
    URZ_InteractableFoliageStaticMeshComponent* Old = Foliage(FVector::ZeroVector, {Removed});
    Replacement()->RegisterRemovedInstance(Old, 0, 0.0f);
    // The removed location sits in the middle, so dropping it also disturbs the indices behind it,
    // and the entries have to agree with the final order.
    URZ_InteractableFoliageStaticMeshComponent* Again = Foliage(FVector::ZeroVector, {FVector(0, 0, 0), Removed, FVector(5, 5, 0)});
    EXPECT_EQ(Again->GetInstanceCount(), 2);
    EXPECT_FALSE(HasInstanceAt(*Again, Removed));
    ExpectEntriesOnInstances(*Again);
}

TEST_F(FInteractableFoliage, ABodyFillsItsOwnSlotAndFollowsItsInstance)
{
    URZ_InteractableFoliageStaticMeshComponent* Bushes =
        Foliage(FVector::ZeroVector, {FVector(0, 0, 0), FVector(10, 0, 0), FVector(20, 0, 0), FVector(30, 0, 0)});
    Bushes->InitInstanceBody(1);
    Bushes->InitInstanceBody(3);
    const FBodyInstance* Second = Bushes->GetInstanceBody(1);
    const FBodyInstance* Fourth = Bushes->GetInstanceBody(3);
    // Filling the slot between two existing bodies is the point: an insertion here would push the
    // body of index 3 to 4.
    Bushes->InitInstanceBody(2);
    EXPECT_EQ(Bushes->GetInstanceBody(1), Second);
    EXPECT_EQ(Bushes->GetInstanceBody(3), Fourth) << "the bodies behind the new one keep their indices";
    EXPECT_NE(Bushes->GetInstanceBody(2), nullptr);
    EXPECT_EQ(Bushes->GetInstanceBody(0), nullptr);

    // The last instance moves into the freed index, and its body with it.
    ASSERT_TRUE(Bushes->RemoveInstance(1));
    EXPECT_EQ(Bushes->GetInstanceBody(1), Fourth);
    // Three instances are left, so index 3 is now past the end and gives null.
    EXPECT_EQ(Bushes->GetInstanceBody(3), nullptr);
}

TEST_F(FInteractableFoliage, ABatchMakesTheComponentFoundInTheCellsOfItsTransforms)
{
    // A record two cells east, whose foliage has gone.
    const FVector Far(21000, 0, 0);
    URZ_InteractableFoliageStaticMeshComponent* Old = Foliage(FVector::ZeroVector, {Far});
    Replacement()->RegisterRemovedInstance(Old, 0, 0.0f);
    // With Old still registered, the lookup at Far could find it instead of showing that nothing
    // is there.
    Old->DestroyComponent();

    // Foliage at the origin that registered before it had anything out there: its batch drops the
    // removed transform, yet the record's restore finds it.
    URZ_InteractableFoliageStaticMeshComponent* Bushes = Foliage(FVector::ZeroVector, {FVector(10, 0, 0)});
    ASSERT_EQ(Replacement()->FindRegisteredComponent(Far, Grass), nullptr);
    FInstancedStaticMeshCustomDataBlock NoFloats;
    EXPECT_TRUE(Bushes->AddInstances({FTransform(Far)}, true, NoFloats, true, false).IsEmpty());
    // The component is registered for the cells of the transforms it was handed, including those
    // filtered out. Otherwise the restore below would find no component to put the instance back
    // into.
    EXPECT_EQ(Replacement()->FindRegisteredComponent(Far, Grass), Bushes);
    Replacement()->RegisterRestoredInstance(Far);
    EXPECT_TRUE(HasInstanceAt(*Bushes, Far));

    // A kept instance in a further cell: removed and restored there.
    const FVector Further(-31000, 12000, 0);
    Bushes->AddInstances({FTransform(Further)}, false, true, false);
    // Removal goes by index, and the restore above has added an instance, so the index is looked
    // up by location.
    Replacement()->RegisterRemovedInstance(Bushes, IndexAt(*Bushes, Further), 0.0f);
    ASSERT_FALSE(HasInstanceAt(*Bushes, Further));
    Replacement()->RegisterRestoredInstance(Further);
    EXPECT_TRUE(HasInstanceAt(*Bushes, Further));
    ExpectEntriesOnInstances(*Bushes);
}
