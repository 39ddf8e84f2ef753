/*
 * Registers the test enums, structs and classes for reflection, tying each string name to an
 * enumerator, a member pointer or a function. The tests find properties and functions by these
 * strings, so a name changed here must be changed there too. In a chain, modifiers such as
 * DisplayName and Replicated apply to the entry just before them, so their place matters.
 * Parameter names are listed in the order of the C++ parameters. The two UTestBase methods defined
 * here use reflection from the other side: one calls an event by name, the other reports a pointer
 * that has no registered property.
 */
#include "ReflectionTestTypes.h"

// Two ways to set a display name: DisplayName changes the value before it, so Green shows as
// "Verdant", while Blue gets "Azure" as a third argument.
IMPLEMENT_ENUM(ETestColor).Value("Red", ETestColor::Red).Value("Green", ETestColor::Green).DisplayName("Verdant").Value("Blue", ETestColor::Blue, "Azure");
IMPLEMENT_ENUM(ETestPlain).Value("TP_First", TP_First).Value("TP_Second", TP_Second);
// The enumerators are registered by their short names, without the ETestSpace qualifier.
IMPLEMENT_ENUM(ETestSpace::Type).Value("Alpha", ETestSpace::Alpha).Value("Beta", ETestSpace::Beta);

// Tags lacks CPF_SaveGame while the other two have it, so the struct mixes members with and
// without that flag.
IMPLEMENT_STRUCT(FTestInner)
    .Property("Number", &ThisStruct::Number, CPF_SaveGame)
    .Property("Label", &ThisStruct::Label, CPF_SaveGame)
    .Property("Tags", &ThisStruct::Tags);

IMPLEMENT_STRUCT(FTestRefHolder).Property("Ref", &ThisStruct::Ref).Property("MoreRefs", &ThisStruct::MoreRefs);
IMPLEMENT_STRUCT(FTestBaseRecord).Property("BaseValue", &ThisStruct::BaseValue);
// Super links the base record, so BaseValue is reached through it and is not registered a second
// time.
IMPLEMENT_STRUCT(FTestDerivedRecord).Super<FTestBaseRecord>().Property("DerivedValue", &ThisStruct::DerivedValue);
// The struct has no DECLARE_STRUCT in its body, so its member pointers spell out the full type
// name.
IMPLEMENT_STRUCT(FTestExternal).Property("X", &FTestExternal::X).Property("Y", &FTestExternal::Y);

IMPLEMENT_CLASS(UTestInterface);

// bFirstBit and bThirdBit are two bool properties over the one byte FlagBits, picked out by the
// masks 0x01 and 0x04. Writing one must leave the other alone: with both set the byte is 5, and
// clearing bFirstBit leaves 4.
IMPLEMENT_CLASS(UTestAllKinds)
    .Implements<UTestInterface, ITestInterface>()
    .Property("bNative", &ThisClass::bNative, CPF_SaveGame)
    .BitProperty("bFirstBit", &ThisClass::FlagBits, 0x01, CPF_SaveGame)
    .BitProperty("bThirdBit", &ThisClass::FlagBits, 0x04, CPF_SaveGame)
    .Property("I8", &ThisClass::I8)
    .Property("U8", &ThisClass::U8)
    .Property("I16", &ThisClass::I16)
    .Property("U16", &ThisClass::U16)
    .Property("I32", &ThisClass::I32, CPF_SaveGame | CPF_Edit)
    .Property("U32", &ThisClass::U32)
    .Property("I64", &ThisClass::I64)
    .Property("U64", &ThisClass::U64)
    .Property("F32", &ThisClass::F32)
    .Property("F64", &ThisClass::F64)
    .Property("Color", &ThisClass::Color)
    .Property("PlainByte", &ThisClass::PlainByte)
    .Property("Str", &ThisClass::Str)
    .Property("Name", &ThisClass::Name)
    .Property("IntArray", &ThisClass::IntArray)
    .Property("StrArray", &ThisClass::StrArray)
    .Property("NameSet", &ThisClass::NameSet)
    .Property("NameToInt", &ThisClass::NameToInt)
    .Property("Nested", &ThisClass::Nested)
    .Property("MaybeInt", &ThisClass::MaybeInt)
    .Property("MaybeStr", &ThisClass::MaybeStr)
    .Property("Inner", &ThisClass::Inner)
    .Property("External", &ThisClass::External)
    .Property("Instanced", &ThisClass::Instanced)
    .Property("ObjectRef", &ThisClass::ObjectRef)
    .Property("RawRef", &ThisClass::RawRef)
    .Property("WeakRef", &ThisClass::WeakRef)
    .Property("SoftRef", &ThisClass::SoftRef)
    .Property("SoftClass", &ThisClass::SoftClass)
    .Property("SubClass", &ThisClass::SubClass)
    .Property("ClassRef", &ThisClass::ClassRef)
    .Property("LazyRef", &ThisClass::LazyRef)
    .Property("SoftPath", &ThisClass::SoftPath)
    .Property("Interface", &ThisClass::Interface)
    .Property("Query", &ThisClass::Query)
    .Property("Signal", &ThisClass::Signal)
    .Property("Fixed", &ThisClass::Fixed)
    .Property("Text", &ThisClass::Text)
    .Property("TextArray", &ThisClass::TextArray)
    .Property("NameToText", &ThisClass::NameToText)
    .Function("OnSignal", &ThisClass::OnSignal, FUNC_None, {"Amount", "Reason"})
    .Function("OnQuery", &ThisClass::OnQuery, FUNC_None, {"Input"});

// The public entry of the event goes through reflection by name, so an override found there can
// run in its place. The registered body is ReceiveHit_Implementation; registering this method
// instead would make it call itself without end.
void UTestBase::ReceiveHit(int32 Amount)
{
    // The string must equal the name passed to Event in the registration below.
    ProcessEventWithArgs(this, TEXT("ReceiveHit"), Amount);
}

void UTestBase::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    Super::AddReferencedObjects(InThis, Collector);
    // HeldOutsideReflection is not a registered property, so the collector learns of it only from
    // this call. Without it the object could be collected while the pointer still refers to it.
    // The method is static, hence the cast of InThis.
    Collector.AddReferencedObject(static_cast<UTestBase*>(InThis)->HeldOutsideReflection, InThis);
}

// Defaults are given as text: B is "10", so AddNumbers with only A = 5 means 15, and bLethal is
// "False". Replicated belongs to RepValue and names OnRep_RepValue as its notification. Calls,
// LastRepOld and HeldOutsideReflection are left out, so they are plain C++ members to reflection.
IMPLEMENT_CLASS(UTestBase)
    .Property("Health", &ThisClass::Health, CPF_SaveGame | CPF_Edit)
    .Property("Title", &ThisClass::Title, CPF_SaveGame)
    .Property("Refs", &ThisClass::Refs)
    .Property("RefMap", &ThisClass::RefMap)
    .Property("RefSet", &ThisClass::RefSet)
    .Property("MaybeRef", &ThisClass::MaybeRef)
    .Property("InstancedRef", &ThisClass::InstancedRef)
    .Property("Next", &ThisClass::Next)
    .Property("TransientNote", &ThisClass::TransientNote, CPF_Transient | CPF_DuplicateTransient)
    .Property("RepValue", &ThisClass::RepValue, CPF_None)
        .Replicated(COND_InitialOnly, &ThisClass::OnRep_RepValue)
    .Function("AddNumbers", &ThisClass::AddNumbers, FUNC_BlueprintCallable | FUNC_Exec, {"A", {"B", "10"}})
    .Function("SetTitle", &ThisClass::SetTitle, FUNC_Exec, {"NewTitle"})
    .Function("Scale", &ThisClass::Scale, FUNC_None, {"Factor", "InOut"})
    .Function("Describe", &ThisClass::Describe, FUNC_BlueprintPure)
    .Function("Twice", &ThisClass::Twice, FUNC_None, {"V"})
    .Function("Damage", &ThisClass::Damage, FUNC_Exec, {"Amount", {"bLethal", "False"}})
    .Event("ReceiveHit", &ThisClass::ReceiveHit_Implementation, FUNC_None, {"Amount"});

IMPLEMENT_CLASS(UTestDerived).Property("Speed", &ThisClass::Speed, CPF_SaveGame);
IMPLEMENT_CLASS(UTestAbstract).Abstract();
IMPLEMENT_CLASS(UTestDeprecated).Deprecated();
// Part is marked as an instanced reference because the owner creates it as its sub-object; Extra
// is an ordinary reference.
IMPLEMENT_CLASS(UTestOwner)
    .Property("Part", &ThisClass::Part, CPF_InstancedReference)
    .Property("Extra", &ThisClass::Extra)
    .Property("OwnerText", &ThisClass::OwnerText);
// Registers no property of its own: the Part it tunes is registered by UTestOwner.
IMPLEMENT_CLASS(UTestTunedOwner);
IMPLEMENT_CLASS(UTestNestedOwner).Property("Inner", &ThisClass::Inner, CPF_InstancedReference);
// Objects of this class must be created inside a UTestOwner.
IMPLEMENT_CLASS(UTestWithin).ClassWithin<UTestOwner>();
// The properties flagged CPF_Config belong to the "Game" configuration named by the class.
IMPLEMENT_CLASS(UTestConfig)
    .Config("Game")
    .Property("Volume", &ThisClass::Volume, CPF_Config)
    .Property("Greeting", &ThisClass::Greeting, CPF_Config)
    .Property("Levels", &ThisClass::Levels, CPF_Config);

IMPLEMENT_CLASS(UTestHitBase).Function("Hit", &ThisClass::Hit, FUNC_BlueprintCallable, {"Amount"});
// Hit(float) hides the inherited one, so &ThisClass::Hit names the float version without
// ambiguity. All three classes use the same string "Hit", which leaves the parameter types as the
// only sign of an override.
IMPLEMENT_CLASS(UTestHitFloat).Function("Hit", &ThisClass::Hit, FUNC_BlueprintCallable, {"Amount"});
IMPLEMENT_CLASS(UTestHitOverride).Function("Hit", &ThisClass::Hit, FUNC_BlueprintCallable, {"Amount"});

// The short parameter names appear in the error messages that the call tests search for.
IMPLEMENT_CLASS(UTestCallTarget)
    .Function("TakeFloat", &ThisClass::TakeFloat, FUNC_BlueprintCallable, {"V"})
    .Function("TakeNumbers", &ThisClass::TakeNumbers, FUNC_BlueprintCallable, {"A", "B", "C", "D", "E"})
    .Function("TakeTexts", &ThisClass::TakeTexts, FUNC_BlueprintCallable, {"S", "N"})
    .Function("TakeObject", &ThisClass::TakeObject, FUNC_BlueprintCallable, {"O"})
    .Function("TakeClass", &ThisClass::TakeClass, FUNC_BlueprintCallable, {"C"})
    .Function("TakeWeak", &ThisClass::TakeWeak, FUNC_BlueprintCallable, {"W"})
    .Function("TakeEnums", &ThisClass::TakeEnums, FUNC_BlueprintCallable, {"P", "C"})
    .Function("Double", &ThisClass::Double, FUNC_BlueprintCallable, {"InOut"})
    .Function("Seven", &ThisClass::Seven, FUNC_BlueprintPure)
    .Function("Label", &ThisClass::Label, FUNC_BlueprintPure)
    .Function("Derived", &ThisClass::Derived, FUNC_BlueprintPure);
