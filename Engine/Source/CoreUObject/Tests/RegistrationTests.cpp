// Registration through the builders: members a type cannot have are refused with an error naming the
// type and the member, the same way in the class, struct and enum builders; and finding members by
// name.

#include "ReflectionTestTypes.h"

#include "Logging/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

// Types registered empty here; each test registers members on its own type, as a type's
// registration at start-up would, and captures what is reported.
class URegistrationTarget : public UObject
{
    DECLARE_CLASS(URegistrationTarget, UObject)

public:
    // The refused cases change this class for good, so the members below are split by purpose:
    // Health, Armor and Flags are registered by the first test, the others are kept back for
    // particular checks.
    int32 Health = 0;
    int32 Armor = 0;
    // Stays unregistered through the refused cases that point at it. Those cases can therefore
    // fail for their name alone, and a later test can still register Spare on this class.
    int32 Spare = 0;
    // One byte that carries two bit properties, with the masks 0x01 and 0x02.
    uint8 Flags = 0;
    // Left out of the first test. Another test registers it here and then describes it again from
    // the child class.
    uint8 Mood = 0;
    float Speed = 0.f;
    void Heal(int32 Amount) { Health += Amount; }
    // Takes two parameters so that a case can give both the same name.
    void Pair(int32 A, int32 B) {}
    void OnRep_Armor() {}
};
IMPLEMENT_CLASS(URegistrationTarget);

class URegistrationChild : public URegistrationTarget
{
    DECLARE_CLASS(URegistrationChild, URegistrationTarget)

public:
    int32 Extra = 0;
    // Registered under the name Spare, which the parent uses too. Being a separate member, it
    // clashes with the parent by name and not by place.
    int32 OwnSpare = 0;
};
IMPLEMENT_CLASS(URegistrationChild);

struct FRegistrationRecord
{
    DECLARE_STRUCT(FRegistrationRecord)
    int32 Count = 0;
    // Not registered until the refused struct cases are done, so it can serve as the free member
    // in them.
    int32 Other = 0;
    float Weight = 0.f;
    // The byte member that can be bound to an enum, in contrast to Weight, which is a float.
    uint8 Kind = 0;
};
IMPLEMENT_STRUCT(FRegistrationRecord);

enum class ERegistrationMode : uint8
{
    Off,
    On,
    Auto,
};
DECLARE_ENUM(ERegistrationMode)
IMPLEMENT_ENUM(ERegistrationMode);

namespace
{
// Counts by walking the ChildProperties chain instead of asking for the name. A lookup returns a
// single property and would hide a second one registered under the same name.
int32 CountOwnProperties(const UStruct* Struct, const TCHAR* Name)
{
    int32 Count = 0;
    for (FField* F = Struct->ChildProperties; F; F = F->Next) Count += F->GetFName() == FName(Name) ? 1 : 0;
    return Count;
}

using FClassBuilder = TW::Reflection::TClassBuilder<URegistrationTarget>;
using FStructBuilder = TW::Reflection::TStructBuilder<FRegistrationRecord>;
}

// All the cases work on one shared class, so order matters: the valid members go in first, the
// refused ones are tried against them, and the final checks look at what the class holds after all
// of that.
TEST(Registration, ClassBuilderRefusesWhatATypeCannotHave)
{
    UClass* Class = URegistrationTarget::StaticClass();
    struct FCase
    {
        const TCHAR* What;
        // Takes the builder by reference, so a case can chain a modifier such as Enum after the
        // member it registers.
        std::function<void(FClassBuilder&)> Register;
        // A fragment of the expected error. It is searched for within the captured output, so it
        // need not be the whole message.
        const TCHAR* Logged;
    };
    using T = URegistrationTarget;
    // Several cases lean on the members registered below: Heal must exist as a function, Armor as
    // a property, and bFirst must hold the mask 0x01. The Speed case is refused in part: the
    // property goes in and the Enum after it is turned down.
    const FCase Cases[] = {
        {TEXT("a name twice"), [](FClassBuilder& B) { B.Property("Health", &T::Spare); }, TEXT("Class RegistrationTarget: the property Health is registered twice")},
        {TEXT("a member twice"), [](FClassBuilder& B) { B.Property("HitPoints", &T::Health); }, TEXT("describes the member already registered as Health")},
        {TEXT("a name with a space"), [](FClassBuilder& B) { B.Property("Hit Points", &T::Spare); }, TEXT("'Hit Points' is no valid name")},
        {TEXT("an empty name"), [](FClassBuilder& B) { B.Property("", &T::Spare); }, TEXT("is no valid name")},
        {TEXT("the name None"), [](FClassBuilder& B) { B.Property("None", &T::Spare); }, TEXT("'None' is no valid name")},
        {TEXT("a path character"), [](FClassBuilder& B) { B.Property("Spare.Part", &T::Spare); }, TEXT("'Spare.Part' is no valid name")},
        {TEXT("a path character after wide characters"), [](FClassBuilder& B) { B.Property("\u00e9\u00e9.x", &T::Spare); }, TEXT(".x' is no valid name")},
        {TEXT("a function's name"), [](FClassBuilder& B) { B.Property("Heal", &T::Spare); }, TEXT("the property Heal has the name of a function")},
        {TEXT("a property's name for a function"), [](FClassBuilder& B) { B.Function("Armor", &T::Heal); }, TEXT("the function Armor has the name of a property")},
        {TEXT("a function twice"), [](FClassBuilder& B) { B.Function("Heal", &T::Heal); }, TEXT("the function Heal is registered twice")},
        {TEXT("two parameters of one name"), [](FClassBuilder& B) { B.Function("Pair", &T::Pair, FUNC_None, {"A", "A"}); }, TEXT("two parameters are named A")},
        {TEXT("an enum on a number that is no byte"), [](FClassBuilder& B) { B.Property("Speed", &T::Speed).Enum(StaticEnum<ERegistrationMode>()); },
         TEXT("Enum(ERegistrationMode) follows Speed, which is no byte property")},
        {TEXT("a bit already registered"), [](FClassBuilder& B) { B.BitProperty("bAgain", &T::Flags, 0x01); }, TEXT("already registered as bFirst")},
    };
    {
        // The block ends this capture before the cases start, so each of them is judged by its own
        // output.
        FLogCapture Capture;
        // Health gets CPF_SaveGame here so that the checks at the end can tell this registration
        // from the later attempt, which passes no flags.
        FClassBuilder::Begin(TEXT("CoreUObjectTests"))
            .Property("Health", &T::Health, CPF_SaveGame)
            .Property("Armor", &T::Armor)
            .BitProperty("bFirst", &T::Flags, 0x01)
            .BitProperty("bSecond", &T::Flags, 0x02) // another bit of the same byte is another member
            .Function("Heal", &T::Heal, FUNC_None, {"Amount"});
        // Looks for errors that mention this type, so an unrelated error would not fail the check.
        EXPECT_FALSE(Capture.Contains(TEXT("RegistrationTarget"), ELogVerbosity::Error));
    }
    for (const FCase& C : Cases)
    {
        // A fresh capture for each case, so that an error reported by an earlier one cannot
        // satisfy this expectation.
        FLogCapture Capture;
        // Begin is called again on a class that already has members and must keep them, otherwise
        // the cases about duplicates would have nothing to clash with. The builder is a named
        // variable because Register needs an lvalue.
        FClassBuilder Builder = FClassBuilder::Begin(TEXT("CoreUObjectTests"));
        C.Register(Builder);
        EXPECT_TRUE(Capture.Contains(C.Logged, ELogVerbosity::Error)) << C.What;
    }
    // Nothing refused was added; what was there is unchanged.
    EXPECT_EQ(CountOwnProperties(Class, TEXT("Health")), 1);
    // The refused second Health pointed at Spare. An offset still equal to that of the Health
    // member shows that the first description was not overwritten.
    EXPECT_EQ(Class->FindPropertyByName(TEXT("Health"))->GetOffset_ForInternal(), TW::Reflection::OffsetOfMember<T>(&T::Health));
    EXPECT_TRUE(Class->FindPropertyByName(TEXT("Health"))->HasAnyPropertyFlags(CPF_SaveGame));
    // Heal is in this list because it exists as a function; a lookup among properties must still
    // find nothing under that name.
    for (const TCHAR* Refused : {TEXT("HitPoints"), TEXT("Heal"), TEXT("Spare.Part"), TEXT("bAgain"), TEXT("\u00e9\u00e9.x")})
    {
        EXPECT_EQ(Class->FindPropertyByName(Refused), nullptr) << Refused;
    }
    // Speed itself was registered; only the enum was refused.
    ASSERT_NE(CastField<FFloatProperty>(Class->FindPropertyByName(TEXT("Speed"))), nullptr);
    EXPECT_EQ(Class->FindFunctionByName(TEXT("Armor")), nullptr);
    // The clash between two parameters refuses the function as a whole, so no Pair with fewer
    // parameters is left behind.
    EXPECT_EQ(Class->FindFunctionByName(TEXT("Pair")), nullptr);
    EXPECT_NE(Class->FindPropertyByName(TEXT("bSecond")), nullptr);
}

TEST(Registration, WhatFollowsARefusedMemberIsSkipped)
{
    using T = URegistrationChild;
    using FChildBuilder = TW::Reflection::TClassBuilder<URegistrationChild>;
    // The parent's members first, then a child that describes one of its members again.
    TW::Reflection::TClassBuilder<URegistrationTarget>::Begin(TEXT("CoreUObjectTests")).Property("Mood", &URegistrationTarget::Mood);
    // Starts after the parent's registration, so the exact count of errors below covers the
    // child's chain alone.
    FLogCapture Capture;
    // Extra is valid and comes just before the refused ChildMood. Replicated and Meta must not
    // fall back to Extra, to the parent's Mood or to the class itself.
    FChildBuilder::Begin(TEXT("CoreUObjectTests"))
        .Property("Extra", &T::Extra)
        .Property("ChildMood", &T::Mood)
            .Replicated(COND_InitialOnly)
            .Meta("DisplayName", "Should not land anywhere");
    EXPECT_TRUE(Capture.Contains(TEXT("Class RegistrationChild: the property ChildMood describes the member already registered as Mood"),
                                 ELogVerbosity::Error));
    // Exactly one error: the two modifiers after the refused member are dropped quietly. That
    // differs from a modifier with no member before it, which is an error of its own.
    EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 1);
    // The class is a place where metadata without a property could end up, so it is checked as
    // well.
    EXPECT_FALSE(URegistrationChild::StaticClass()->HasMetaData(TEXT("DisplayName")));
    EXPECT_EQ(URegistrationChild::StaticClass()->FindPropertyByName(TEXT("ChildMood")), nullptr);
    // Found through the child, though the parent owns it. Replicated would have set CPF_Net on it
    // if the refused member had been resolved to the existing one.
    FProperty* Mood = URegistrationChild::StaticClass()->FindPropertyByName(TEXT("Mood"));
    ASSERT_NE(Mood, nullptr);
    EXPECT_FALSE(Mood->HasAnyPropertyFlags(CPF_Net));
    // A modifier with nothing to apply to is reported.
    FLogCapture Second;
    FChildBuilder::Begin(TEXT("CoreUObjectTests")).RepNotifyAlways();
    EXPECT_TRUE(Second.Contains(TEXT("RepNotifyAlways() follows no property"), ELogVerbosity::Error));
}

// The counterpart of the ChildMood case: there a new name for an inherited member is refused, here
// an inherited name for a new member is accepted.
TEST(Registration, ASubclassMayHideAParentsPropertyName)
{
    using T = URegistrationChild;
    TW::Reflection::TClassBuilder<URegistrationTarget>::Begin(TEXT("CoreUObjectTests")).Property("Spare", &URegistrationTarget::Spare);
    // Opened after the parent's Spare is registered, so the count of errors concerns the child's
    // registration.
    FLogCapture Capture;
    TW::Reflection::TClassBuilder<URegistrationChild>::Begin(TEXT("CoreUObjectTests")).Property("Spare", &T::OwnSpare);
    EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 0);
    // The subclass's own is found first; the parent keeps its own.
    FProperty* ChildSpare = URegistrationChild::StaticClass()->FindPropertyByName(TEXT("Spare"));
    ASSERT_NE(ChildSpare, nullptr);
    // Comparing owners tells the two properties apart, since both answer to the name Spare.
    EXPECT_EQ(ChildSpare->GetOwnerStruct(), URegistrationChild::StaticClass());
    EXPECT_EQ(URegistrationTarget::StaticClass()->FindPropertyByName(TEXT("Spare"))->GetOwnerStruct(), URegistrationTarget::StaticClass());
}

TEST(Registration, StructBuilderRefusesTheSameWay)
{
    using T = FRegistrationRecord;
    UScriptStruct* Struct = FRegistrationRecord::StaticStruct();
    {
        FLogCapture Capture;
        // Count and Kind are what the rest of the test builds on. Count is the first member, at
        // offset 0, which is the place the Hidden case tries to take. Kind is bound to an enum at
        // the end.
        FStructBuilder::Begin(TEXT("FRegistrationRecord"), TEXT("CoreUObjectTests")).Property("Count", &T::Count).Property("Kind", &T::Kind);
        EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 0);
    }
    struct FCase
    {
        const TCHAR* What;
        std::function<void(FStructBuilder&)> Register;
        const TCHAR* Logged;
    };
    // Total and Hidden reach the same member by different routes, one by member pointer and one by
    // a bare offset. Both must be recognised as Count, so the comparison has to be by place and
    // not by name.
    const FCase Cases[] = {
        {TEXT("a name twice"), [](FStructBuilder& B) { B.Property("Count", &T::Other); }, TEXT("Struct RegistrationRecord: the property Count is registered twice")},
        {TEXT("a member twice"), [](FStructBuilder& B) { B.Property("Total", &T::Count); }, TEXT("describes the member already registered as Count")},
        {TEXT("a private member at a taken place"), [](FStructBuilder& B) { B.PropertyAt<int32>("Hidden", 0); }, TEXT("already registered as Count")},
        {TEXT("an invalid name"), [](FStructBuilder& B) { B.Property("Other=1", &T::Other); }, TEXT("'Other=1' is no valid name")},
        {TEXT("an enum on a number that is no byte"), [](FStructBuilder& B) { B.Property("Weight", &T::Weight).Enum(StaticEnum<ERegistrationMode>()); },
         TEXT("Struct RegistrationRecord: Enum(ERegistrationMode) follows Weight, which is no byte property")},
    };
    for (const FCase& C : Cases)
    {
        FLogCapture Capture;
        FStructBuilder Builder = FStructBuilder::Begin(TEXT("FRegistrationRecord"), TEXT("CoreUObjectTests"));
        C.Register(Builder);
        EXPECT_TRUE(Capture.Contains(C.Logged, ELogVerbosity::Error)) << C.What;
    }
    EXPECT_EQ(CountOwnProperties(Struct, TEXT("Count")), 1);
    EXPECT_EQ(Struct->FindPropertyByName(TEXT("Total")), nullptr);
    EXPECT_EQ(Struct->FindPropertyByName(TEXT("Hidden")), nullptr);
    // As in the class builder, refusing the enum does not take back the float property it
    // followed.
    EXPECT_NE(CastField<FFloatProperty>(Struct->FindPropertyByName(TEXT("Weight"))), nullptr);
    // A byte is bound.
    FStructBuilder::Begin(TEXT("FRegistrationRecord"), TEXT("CoreUObjectTests")).Property("Other", &T::Other);
    FLogCapture Capture;
    // Binds a property registered earlier, outside any builder chain. This is the accepted
    // counterpart of the refused Weight case.
    TW::Reflection::BindPropertyToEnum(Struct, Struct->FindPropertyByName(TEXT("Kind")), StaticEnum<ERegistrationMode>());
    EXPECT_EQ(CastField<FByteProperty>(Struct->FindPropertyByName(TEXT("Kind")))->Enum, StaticEnum<ERegistrationMode>());
    EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 0);
}

TEST(Registration, EnumBuilderRefusesAValueNameTwice)
{
    using FEnumBuilder = TW::Reflection::TEnumBuilder<ERegistrationMode>;
    UEnum* Enum = StaticEnum<ERegistrationMode>();
    FLogCapture Capture;
    // The second On carries the value of Auto, 2 instead of 1, so the checks can tell which
    // registration won. Auto Mode is refused for its space, after which the same value must still
    // be free for the valid name Auto.
    FEnumBuilder::Begin(TEXT("ERegistrationMode"), TEXT("CoreUObjectTests"))
        .Value("Off", ERegistrationMode::Off)
        .Value("On", ERegistrationMode::On)
        .Value("On", ERegistrationMode::Auto)
            .DisplayName("Must not rename On")
        .Value("Auto Mode", ERegistrationMode::Auto)
        .Value("Auto", ERegistrationMode::Auto)
            .DisplayName("Automatic");
    EXPECT_TRUE(Capture.Contains(TEXT("Enum ERegistrationMode: the value On is registered twice"), ELogVerbosity::Error));
    EXPECT_TRUE(Capture.Contains(TEXT("'Auto Mode' is no valid name"), ELogVerbosity::Error));
    // Two errors for two refused values. The DisplayName after the second On is skipped without an
    // error of its own.
    EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 2);
    EXPECT_EQ(Enum->GetValueByNameString(TEXT("On")), static_cast<int64>(ERegistrationMode::On));
    // With no display name accepted for On, its plain name is returned. The text meant for the
    // refused duplicate must not appear here.
    EXPECT_EQ(Enum->GetDisplayNameStringByValue(static_cast<int64>(ERegistrationMode::On)), FString(TEXT("On")));
    EXPECT_EQ(Enum->GetDisplayNameStringByValue(static_cast<int64>(ERegistrationMode::Auto)), FString(TEXT("Automatic")));
    // Off, On, Auto and the generated _MAX.
    EXPECT_EQ(Enum->NumEnums(), 4);
    FLogCapture Second;
    // Follows Begin directly, so there is no value, accepted or refused, that it could belong to.
    FEnumBuilder::Begin(TEXT("ERegistrationMode"), TEXT("CoreUObjectTests")).DisplayName("Nothing");
    EXPECT_TRUE(Second.Contains(TEXT("DisplayName(Nothing) follows no value"), ELogVerbosity::Error));
}

TEST(Registration, PropertiesAreFoundByNameThroughTheIndex)
{
    // Many properties (hashed), inherited ones, the engine's case-insensitive names; the order of
    // iteration is the order of declaration.
    const UClass* Kinds = UTestAllKinds::StaticClass();
    int32 Count = 0;
    FProperty* Previous = nullptr;
    for (TFieldIterator<FProperty> It(Kinds); It; ++It)
    {
        // Checks the lookup against the iteration, property by property: the name must lead back
        // to the very same object, not just to one with an equal name.
        EXPECT_EQ(Kinds->FindPropertyByName(It->GetFName()), *It) << *It->GetName();
        // Each property must be the Next of the one before it, which ties the iteration to the
        // linked chain.
        EXPECT_TRUE(!Previous || Previous->Next == *It) << *It->GetName();
        Previous = *It;
        ++Count;
    }
    // Guards the test itself: with few properties the lookup would walk them and the hashed path
    // would go untested.
    EXPECT_GT(Count, 40);
    EXPECT_EQ(Kinds->GetPropertyLink()[0]->GetFName(), FName(TEXT("bNative")));
    EXPECT_EQ(Kinds->FindPropertyByName(TEXT("nametotext")), Kinds->FindPropertyByName(TEXT("NameToText")));
    EXPECT_EQ(Kinds->FindPropertyByName(TEXT("NoSuchProperty")), nullptr);
    const UClass* Derived = UTestDerived::StaticClass();
    // An inherited property is the parent's own object, not a copy made for the subclass.
    EXPECT_EQ(Derived->FindPropertyByName(TEXT("Health")), UTestBase::StaticClass()->FindPropertyByName(TEXT("Health")));
    // The own lookup stops at the class it is asked on, while FindPropertyByName goes on to the
    // parents.
    EXPECT_EQ(Derived->FindOwnPropertyByName(TEXT("Health")), nullptr);
    EXPECT_NE(Derived->FindOwnPropertyByName(TEXT("Speed")), nullptr);
    // Few properties (walked).
    EXPECT_NE(FTestInner::StaticStruct()->FindPropertyByName(TEXT("Label")), nullptr);
    EXPECT_EQ(FTestInner::StaticStruct()->FindPropertyByName(TEXT("Health")), nullptr);
}
