/*
 * Covers three things around abilities that need no network session: which granted abilities
 * answer a trigger, how the game's target data survives serialization, and what the component
 * reports about attributes and effect levels. The trigger and query tests work on a spawned pawn's
 * component. The target data tests work on bare data handles, written to a bit buffer and read
 * back, or asked whether their numbers are well formed.
 */
#include "TarnwickAbilityTestTypes.h"

#include "GAS/TarnwickTargetDataTypes.h"
#include "Serialization/BitReader.h"
#include "Serialization/BitWriter.h"
#include "UObject/ReflectionBuilder.h"

#include <limits>

// Runs on its definition, which has an owned-tag trigger on Watched.
class UTwTestNonInstancedTriggered : public UTarnwickGameplayAbility
{
    DECLARE_CLASS(UTwTestNonInstancedTriggered, UTarnwickGameplayAbility)

public:
    UTwTestNonInstancedTriggered()
    {
        // Without instances the trigger can only be found on the class default object, which is
        // why it is added in the constructor and not later on an instance.
        InstancingPolicy = EGameplayAbilityInstancingPolicy::NonInstanced;
        AbilityTriggers.Add(FAbilityTriggerData{TwAbilityTest::Watched(), EGameplayAbilityTriggerSource::OwnedTagAdded});
    }
};
IMPLEMENT_CLASS(UTwTestNonInstancedTriggered);

namespace
{
// Writes the handle to bits and reads them into a new handle. NetSerialize does both directions
// and is not const, hence the copy. No package map is passed, so callers should fill in plain
// values and no object references.
FGameplayAbilityTargetDataHandle RoundTripTargetData(const FGameplayAbilityTargetDataHandle& Handle, bool& bOutSuccess)
{
    FBitWriter Writer;
    FGameplayAbilityTargetDataHandle Copy = Handle;
    Copy.NetSerialize(Writer, nullptr, bOutSuccess);
    // The reader is given the length in bits, not bytes, so it cannot read the padding of the last
    // byte as data.
    FBitReader Reader(Writer.GetBuffer().GetData(), Writer.GetNumBits());
    FGameplayAbilityTargetDataHandle Read;
    Read.NetSerialize(Reader, nullptr, bOutSuccess);
    return Read;
}

// Returns the datum as T, or null when there is none at the index or its type name is not exactly
// T's. A type derived from T does not match either, as names are compared and not ancestry.
template <typename T>
const T* TargetDataAt(const FGameplayAbilityTargetDataHandle& Handle, int32 Index)
{
    const FGameplayAbilityTargetData* Datum = Handle.Get(Index);
    return Datum && Datum->GetTypeName() == T::StaticTypeName() ? static_cast<const T*>(Datum) : nullptr;
}
}

TEST_F(FTwAbilityTest, TriggerQueriesFindTheAbilitiesThatAnswerATrigger)
{
    UTarnwickAbilitySystemComponent* Component = SpawnPawn()->AbilitySystem;
    UTwTestAbility* Instances[2] = {};
    // The loop variable is a reference to the array's element, so the assignment inside fills
    // Instances. The same class is granted twice, which gives two specs with an instance each.
    for (UTwTestAbility*& Instance : Instances)
    {
        const FGameplayAbilitySpecHandle Handle = Component->GiveAbility(SpecOf(UTwTestAbility::StaticClass()));
        Instance = Cast<UTwTestAbility>(Component->FindAbilitySpecFromHandle(Handle)->GetPrimaryInstance());
        ASSERT_NE(Instance, nullptr);
        // The trigger is added to the running instance and not to the class, so the queries have
        // to look at instances to find it.
        Instance->AddAbilityTrigger(TwAbilityTest::Other(), EGameplayAbilityTriggerSource::GameplayEvent);
    }
    Component->GiveAbility(SpecOf(UTwTestNonInstancedTriggered::StaticClass()));

    TArray<UTarnwickGameplayAbility*> Found;
    EXPECT_TRUE(Component->GetAbilitiesThatRespondsToTrigger(TwAbilityTest::Other(), EGameplayAbilityTriggerSource::GameplayEvent, Found));
    // Two, not three: the non-instanced ability is granted as well but listens to another tag and
    // source.
    ASSERT_EQ(Found.Num(), 2);
    EXPECT_EQ(Found[0], Instances[0]);
    // The list is in the order of granting, while the query for a single instance returns the last
    // match.
    EXPECT_EQ(Component->GetAbilityInstanceThatRespondsToTrigger(TwAbilityTest::Other(), EGameplayAbilityTriggerSource::GameplayEvent), Instances[1]);
    // The source must match too.
    EXPECT_FALSE(Component->GetAbilitiesThatRespondsToTrigger(TwAbilityTest::Other(), EGameplayAbilityTriggerSource::OwnedTagAdded, Found));
    EXPECT_TRUE(Found.IsEmpty());
    EXPECT_EQ(Component->GetAbilityInstanceThatRespondsToTrigger(TwAbilityTest::Other(), EGameplayAbilityTriggerSource::OwnedTagAdded), nullptr);

    // A non-instanced ability has no instance to list, yet its definition answers.
    EXPECT_FALSE(Component->GetAbilitiesThatRespondsToTrigger(TwAbilityTest::Watched(), EGameplayAbilityTriggerSource::OwnedTagAdded, Found));
    EXPECT_TRUE(Component->HasAbilityThatRespondsToTrigger(TwAbilityTest::Watched(), EGameplayAbilityTriggerSource::OwnedTagAdded));
    EXPECT_TRUE(Component->HasAbilityThatRespondsToTrigger(TwAbilityTest::Other(), EGameplayAbilityTriggerSource::GameplayEvent));
    EXPECT_FALSE(Component->HasAbilityThatRespondsToTrigger(TwAbilityTest::Watched(), EGameplayAbilityTriggerSource::GameplayEvent));
    // A blocked trigger tag answers nothing.
    Component->BlockTag(TwAbilityTest::Watched());
    // Only the answer is suppressed while the tag is blocked. The trigger stays registered, as the
    // query succeeds again after the unblocking.
    EXPECT_FALSE(Component->HasAbilityThatRespondsToTrigger(TwAbilityTest::Watched(), EGameplayAbilityTriggerSource::OwnedTagAdded));
    Component->UnblockTag(TwAbilityTest::Watched());
    EXPECT_TRUE(Component->HasAbilityThatRespondsToTrigger(TwAbilityTest::Watched(), EGameplayAbilityTriggerSource::OwnedTagAdded));
}

TEST(TwTargetDataTypes, TheGamesTargetDataTravelsFieldByField)
{
    auto Climb = MakeShared<FGameplayAbilityTargetData_ClimbData>();
    Climb->Data.ClimbPosition = FVector(1, 2, 3);
    Climb->Data.ClimbNormal = FVector(0, 1, 0);
    Climb->Data.ClimbDifficulty = 0.75f;
    auto Interactable = MakeShared<FGameplayAbilityTargetData_InteractableData>();
    Interactable->Data.InteractableComponentTargetData.Location = FVector(-4, 5, 6);
    auto Item = MakeShared<FGameplayAbilityTargetData_InventoryItemTarget>();
    Item->Data.TargetedStackCount = 7;
    auto Ranged = MakeShared<FGameplayAbilityTargetData_RangedFireTarget>();
    Ranged->Data.TargetedAim.SetTranslation(FVector(10, 20, 30));
    // A scale other than 1 shows that the whole transform travels and not just its translation.
    Ranged->Data.TargetedAim.SetScale3D(FVector(2, 2, 2));
    Ranged->Data.ProjectileLaunchSpeed = 1500.f;
    Ranged->Data.ZeroDropTime = 0.25f;
    Ranged->Data.ChargeAmount = 0.5f;
    FGameplayAbilityTargetDataHandle Handle;
    Handle.Add(Climb);
    Handle.Add(Interactable);
    Handle.Add(Item);
    Handle.Add(Ranged);
    EXPECT_TRUE(Handle.IsWellFormed());

    // Starts out false, so the serialization itself has to report success.
    bool bSuccess = false;
    const FGameplayAbilityTargetDataHandle Read = RoundTripTargetData(Handle, bSuccess);
    ASSERT_TRUE(bSuccess);
    ASSERT_EQ(Read.Num(), 4);
    // The four entries must keep their order. Each lookup names the type expected at its index,
    // and a wrong type gives null, which the assertion below catches before a field is read.
    const auto* ReadClimb = TargetDataAt<FGameplayAbilityTargetData_ClimbData>(Read, 0);
    const auto* ReadInteractable = TargetDataAt<FGameplayAbilityTargetData_InteractableData>(Read, 1);
    const auto* ReadItem = TargetDataAt<FGameplayAbilityTargetData_InventoryItemTarget>(Read, 2);
    const auto* ReadRanged = TargetDataAt<FGameplayAbilityTargetData_RangedFireTarget>(Read, 3);
    ASSERT_TRUE(ReadClimb && ReadInteractable && ReadItem && ReadRanged);
    EXPECT_EQ(ReadClimb->Data.ClimbPosition, FVector(1, 2, 3));
    EXPECT_EQ(ReadClimb->Data.ClimbNormal, FVector(0, 1, 0));
    EXPECT_FLOAT_EQ(ReadClimb->Data.ClimbDifficulty, 0.75f);
    EXPECT_EQ(ReadInteractable->Data.InteractableComponentTargetData.Location, FVector(-4, 5, 6));
    EXPECT_EQ(ReadItem->Data.TargetedStackCount, 7);
    EXPECT_EQ(ReadRanged->Data.TargetedAim.GetTranslation(), FVector(10, 20, 30));
    EXPECT_EQ(ReadRanged->Data.TargetedAim.GetScale3D(), FVector(2, 2, 2));
    EXPECT_FLOAT_EQ(ReadRanged->Data.ProjectileLaunchSpeed, 1500.f);
    EXPECT_FLOAT_EQ(ReadRanged->Data.ZeroDropTime, 0.25f);
    EXPECT_FLOAT_EQ(ReadRanged->Data.ChargeAmount, 0.5f);
    // None of the four types carries a hit result, so the handle as a whole must not claim one.
    EXPECT_FALSE(Read.HasHitResult());
}

TEST(TwTargetDataTypes, NumbersThatAreNotFiniteMakeTargetDataIllFormed)
{
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    auto Climb = MakeShared<FGameplayAbilityTargetData_ClimbData>();
    Climb->Data.ClimbDifficulty = NaN;
    auto Interactable = MakeShared<FGameplayAbilityTargetData_InteractableData>();
    Interactable->Data.InteractableComponentTargetData.Location.Z = std::numeric_limits<double>::infinity();
    auto Ranged = MakeShared<FGameplayAbilityTargetData_RangedFireTarget>();
    Ranged->Data.ChargeAmount = NaN;
    // Each datum has one bad number and is otherwise untouched, so each case tests the check of a
    // single field: two NaNs and one infinity, the latter in a vector's Z.
    const TSharedPtr<FGameplayAbilityTargetData> Cases[] = {Climb, Interactable, Ranged};
    for (const TSharedPtr<FGameplayAbilityTargetData>& Datum : Cases)
    {
        SCOPED_TRACE(*Datum->GetTypeName().ToString());
        EXPECT_FALSE(Datum->IsWellFormed());
        FGameplayAbilityTargetDataHandle Handle;
        // One ill-formed datum is enough to make the handle that contains it ill-formed.
        Handle.Add(Datum);
        EXPECT_FALSE(Handle.IsWellFormed());
    }
}

TEST_F(FTwAbilityTest, AttributeAndEffectLevelQueriesTellWhatTheComponentHolds)
{
    ATwTestAbilityPawn* Pawn = SpawnPawn();
    UTarnwickAbilitySystemComponent* Component = Pawn->AbilitySystem;
    const FGameplayAttribute Health = Attr(UTwTestVitalsSet::StaticClass(), TEXT("Health"));
    // Neither the 0 expected from a failed query nor a real Health, so the check below shows that
    // a failure overwrites the output with 0.
    float Value = -1.f;
    // Without a set holding the attribute there is no value to tell.
    EXPECT_FALSE(Component->TryGetGameplayAttributeValue(Health, Value));
    EXPECT_FLOAT_EQ(Value, 0.f);
    Component->AddSpawnedAttribute(NewObject<UTwTestVitalsSet>(Pawn));
    // Magnitude 5 at level 3 gives 100 + 5 = 105. The level does not multiply the magnitude, which
    // would give 115; it is only stored with the effect.
    const FActiveGameplayEffectHandle Handle = Component->ApplyGameplayEffectToSelf(MakeEffect(Health, 5.f), 3.f, Component->MakeEffectContext());
    EXPECT_TRUE(Component->TryGetGameplayAttributeValue(Health, Value));
    EXPECT_FLOAT_EQ(Value, 105.f);
    // The result is optional. The fallback 0 differs from the expected 3, so an unset level cannot
    // pass.
    EXPECT_FLOAT_EQ(Component->GetActiveGameplayEffectLevel(Handle).Get(0.f), 3.f);
    ASSERT_TRUE(Component->RemoveActiveGameplayEffect(Handle));
    // The handle outlives its effect, and a query with it must come back unset and not report the
    // old level.
    EXPECT_FALSE(Component->GetActiveGameplayEffectLevel(Handle).IsSet());
}
