/*
 * Supplies the native side of the script tests: small functions with easily predicted results, and
 * the reflection tables that publish them by name. Calls run in two directions. Registered
 * functions are entered from outside through the names and flags in the tables, while CallFill and
 * the Receive methods go out through ProcessEventWithArgs, which finds its target by a text name.
 * Those strings therefore have to agree with the registered ones, and the name table test relies
 * on them too.
 */
#include "ScriptTestTypes.h"

#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectedCall.h"

#include <chrono>
#include <thread>

// Blocks the calling thread for the given time. A zero or negative duration returns without a wait
// but still counts as a nap.
void UScriptTestLibrary::Nap(int32 Milliseconds)
{
    // Counted before the sleep, so a nap still in progress is already included.
    ++Naps;
    std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
}

// Creates a counter in the transient package and hands back the bare pointer. No reference to it
// is stored here, so keeping the object alive across a later Collect is up to the holder of the
// result.
UScriptTestCounter* UScriptTestLibrary::MakeLooseCounter()
{
    UScriptTestCounter* Loose = NewObject<UScriptTestCounter>(GetTransientPackage());
    // Recognisable contents let a caller check that it still has this object: SumValues over these
    // values gives 3.
    Loose->Values = {1, 2};
    Loose->Point.Tags.Add(FName(TEXT("loose")));
    return Loose;
}

void UScriptTestLibrary::Collect()
{
    CollectGarbage();
}

// Calls a function named Fill on any object and reads back what it wrote into the point. The
// result is the number of tags, so 0 means Fill ran and left none, while -1 means no call took
// place.
int32 UScriptTestLibrary::CallFill(UObject* Target)
{
    FScriptTestPoint Point;
    if (!ProcessEventWithArgs(Target, TEXT("Fill"), Point).WasCalled()) return -1;
    // Reached only after a successful call, so when -1 is returned LastFilled still holds the
    // point from an earlier one.
    LastFilled = Point;
    return Point.Tags.Num();
}

// An empty array gives 0. The running total has to stay within int32, as signed overflow is
// undefined.
int32 UScriptTestCounter::SumValues(const TArray<int32>& In) const
{
    int32 Sum = 0;
    for (const int32 Value : In) Sum += Value;
    return Sum;
}

// Labels count from zero, so 3 gives L0, L1 and L2. Zero or a negative number never enters the
// loop and gives an empty array.
TArray<FString> UScriptTestCounter::MakeLabels(int32 Num) const
{
    TArray<FString> Labels;
    for (int32 Index = 0; Index < Num; ++Index) Labels.Add(FString::Printf("L%d", Index));
    return Labels;
}

// Returns two results through reference parameters, and they always add up to In.
void UScriptTestCounter::Split(int32 In, int32& Half, int32& Rest) const
{
    Half = In / 2;
    // Taking the remainder by subtraction keeps the odd unit that integer division drops: 7 splits
    // into 3 and 4, and -7 into -3 and -4.
    Rest = In - Half;
}

// Works on a copy, so the caller's point is unchanged. A point at 1, 2 moved by 3 comes back at 4,
// 5 with its existing tags and the Offset tag.
FScriptTestPoint UScriptTestCounter::Offset(const FScriptTestPoint& In, int32 By) const
{
    FScriptTestPoint Out = In;
    Out.X += By;
    Out.Y += By;
    Out.Tags.Add(FName(TEXT("Offset")));
    return Out;
}

int32 UScriptTestCounter::SumScores(const TMap<FName, int32>& In) const
{
    int32 Sum = 0;
    for (const auto& Pair : In) Sum += Pair.Value;
    return Sum;
}

// Keys are the loop indices, so 2 gives 0 to L0 and 1 to L1. Zero or less gives an empty map.
TMap<int32, FString> UScriptTestCounter::LabelMap(int32 Num) const
{
    TMap<int32, FString> Labels;
    for (int32 Index = 0; Index < Num; ++Index) Labels.Add(Index, FString::Printf("L%d", Index));
    return Labels;
}

// Out must be a different map from In, because it is emptied before In is read.
void UScriptTestCounter::DoubleScores(const TMap<FName, int32>& In, TMap<FName, int32>& Out) const
{
    // Without this, keys left over from the caller's map would survive beside the doubled ones.
    Out.Empty();
    for (const auto& Pair : In) Out.Add(Pair.Key, Pair.Value * 2);
}

// Native entry point for the event. It goes through the lookup by name instead of calling
// ReceiveScore_Implementation directly, and that lookup is what gives an override the chance to
// answer. The text must match the name in the Event registration below.
int32 UScriptTestCounter::ReceiveScore(int32 Base)
{
    return ProcessEventWithArgs<int32>(this, TEXT("ReceiveScore"), Base);
}

// Follows the same route as ReceiveScore, with an enum as both argument and result.
EScriptTestMood UScriptTestCounter::ReceiveMood(EScriptTestMood In)
{
    return ProcessEventWithArgs<EScriptTestMood>(this, TEXT("ReceiveMood"), In);
}

// The event takes no parameters, so nothing follows the name. The template argument is the type of
// the returned value.
FString UScriptTestCounter::ReceiveTitle()
{
    return ProcessEventWithArgs<FString>(this, TEXT("ReceiveTitle"));
}

IMPLEMENT_ENUM(EScriptTestMood).Value("Calm", EScriptTestMood::Calm).Value("Angry", EScriptTestMood::Angry).Value("Sleepy", EScriptTestMood::Sleepy);

// No flags are passed for struct fields, yet the name table test expects X to be assignable from
// scripts.
IMPLEMENT_STRUCT(FScriptTestPoint).Property("X", &ThisStruct::X).Property("Y", &ThisStruct::Y).Property("Tags", &ThisStruct::Tags);

IMPLEMENT_STRUCT(FScriptTestSegment).Property("From", &ThisStruct::From).Property("Mood", &ThisStruct::Mood).Property("Weight", &ThisStruct::Weight).Property("Length", &ThisStruct::Length).Property("Note", &ThisStruct::Note);

IMPLEMENT_STRUCT(FScriptTestBag).Property("Items", &ThisStruct::Items).Property("Counts", &ThisStruct::Counts);

IMPLEMENT_STRUCT(FScriptTestSize).Property("Width", &ThisStruct::Width).Property("Height", &ThisStruct::Height);

// The two fields form a contrast: the name table test expects Value to be refused as an optional,
// and Plain beside it to stay reachable, so one refused field does not rule out the whole struct.
IMPLEMENT_STRUCT(FScriptTestMaybe).Property("Value", &ThisStruct::Value).Property("Plain", &ThisStruct::Plain);

// Parameter names are listed in declaration order, outputs included, as with In, Half and Rest for
// Split. Hidden and VirtualAdd carry no access flags on purpose: the test expects both to be
// refused. Events pair the plain name with the _Implementation body, since the plain method itself
// only dispatches by that name.
IMPLEMENT_CLASS(UScriptTestCounter)
    .Property("Count", &ThisClass::Count, CPF_BlueprintVisible | CPF_SaveGame)
    .Property("Limit", &ThisClass::Limit, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("bFlag", &ThisClass::bFlag, CPF_BlueprintVisible)
    .Property("Mood", &ThisClass::Mood, CPF_BlueprintVisible)
    .Property("Label", &ThisClass::Label, CPF_BlueprintVisible | CPF_SaveGame)
    .Property("Other", &ThisClass::Other, CPF_BlueprintVisible)
    .Property("SoftOther", &ThisClass::SoftOther, CPF_BlueprintVisible)
    .Property("SoftClass", &ThisClass::SoftClass, CPF_BlueprintVisible)
    .Property("Values", &ThisClass::Values, CPF_BlueprintVisible)
    .Property("TagSet", &ThisClass::TagSet, CPF_BlueprintVisible)
    .Property("Point", &ThisClass::Point, CPF_BlueprintVisible)
    .Property("Segment", &ThisClass::Segment, CPF_BlueprintVisible)
    .Property("Size", &ThisClass::Size, CPF_BlueprintVisible)
    .Property("FixedPoint", &ThisClass::FixedPoint, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Scores", &ThisClass::Scores, CPF_BlueprintVisible)
    .Property("Points", &ThisClass::Points, CPF_BlueprintVisible)
    .Property("Bag", &ThisClass::Bag, CPF_BlueprintVisible)
    .Property("FixedValues", &ThisClass::FixedValues, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Hidden", &ThisClass::Hidden, CPF_None)
    .Function("Add", &ThisClass::Add, FUNC_BlueprintCallable, {"A", "B"})
    .Function("Bump", &ThisClass::Bump, FUNC_BlueprintCallable)
    .Function("CountValues", &ThisClass::CountValues, FUNC_BlueprintCallable)
    .Function("AppendValue", &ThisClass::AppendValue, FUNC_BlueprintCallable, {"Value"})
    .Function("SumValues", &ThisClass::SumValues, FUNC_BlueprintCallable, {"In"})
    .Function("MakeLabels", &ThisClass::MakeLabels, FUNC_BlueprintCallable, {"Num"})
    .Function("Split", &ThisClass::Split, FUNC_BlueprintCallable, {"In", "Half", "Rest"})
    .Function("Offset", &ThisClass::Offset, FUNC_BlueprintCallable, {"In", "By"})
    .Function("NextMood", &ThisClass::NextMood, FUNC_BlueprintCallable, {"In"})
    .Function("GetOther", &ThisClass::GetOther, FUNC_BlueprintCallable)
    .Function("SoftPath", &ThisClass::SoftPath, FUNC_BlueprintCallable, {"In"})
    .Function("HalfIfEven", &ThisClass::HalfIfEven, FUNC_BlueprintCallable, {"In"})
    .Function("PointIfPositive", &ThisClass::PointIfPositive, FUNC_BlueprintCallable, {"In"})
    .Function("Unique", &ThisClass::Unique, FUNC_BlueprintCallable, {"In"})
    .Function("SumScores", &ThisClass::SumScores, FUNC_BlueprintCallable, {"In"})
    .Function("LabelMap", &ThisClass::LabelMap, FUNC_BlueprintCallable, {"Num"})
    .Function("DoubleScores", &ThisClass::DoubleScores, FUNC_BlueprintCallable, {"In", "Out"})
    .Function("VirtualAdd", &ThisClass::VirtualAdd, FUNC_None, {"A", "B"})
    .Event("ReceiveScore", &ThisClass::ReceiveScore_Implementation, FUNC_BlueprintCallable, {"Base"})
    .Event("ReceiveMood", &ThisClass::ReceiveMood_Implementation, FUNC_BlueprintCallable, {"In"})
    .Event("ReceiveTitle", &ThisClass::ReceiveTitle_Implementation, FUNC_BlueprintCallable);

IMPLEMENT_CLASS(UScriptTestLibrary)
    .Function("Twice", &UScriptTestLibrary::Twice, FUNC_BlueprintCallable, {"Value"})
    .Function("Greet", &UScriptTestLibrary::Greet, FUNC_BlueprintCallable, {"Who"})
    .Function("GetCounter", &UScriptTestLibrary::GetCounter, FUNC_BlueprintCallable)
    .Function("Nap", &UScriptTestLibrary::Nap, FUNC_BlueprintCallable, {"Milliseconds"})
    .Function("MakeLooseCounter", &UScriptTestLibrary::MakeLooseCounter, FUNC_BlueprintCallable)
    .Function("Collect", &UScriptTestLibrary::Collect, FUNC_BlueprintCallable)
    .Function("CallFill", &UScriptTestLibrary::CallFill, FUNC_BlueprintCallable, {"Target"})
    .Function("NameOf", &UScriptTestLibrary::NameOf, FUNC_BlueprintCallable, {"Named"})
    .Function("GetNamed", &UScriptTestLibrary::GetNamed, FUNC_BlueprintCallable)
    .Function("NameOfObject", &UScriptTestLibrary::NameOfObject, FUNC_BlueprintCallable, {"Object"})
    .Function("CountOf", &UScriptTestLibrary::CountOf, FUNC_BlueprintCallable, {"Counter"});

IMPLEMENT_CLASS(UScriptTestNamed);
// Links the class to the interface through both the reflected type and the native one.
IMPLEMENT_CLASS(UScriptTestNamer).Implements<UScriptTestNamed, IScriptTestNamed>();

// The two signals differ in their flag: OnSignal can be bound from scripts, while the test expects
// OnHiddenSignal to be reported as not assignable.
IMPLEMENT_CLASS(UScriptTestSignal)
    .Property("OnSignal", &ThisClass::OnSignal, CPF_BlueprintAssignable)
    .Property("OnHiddenSignal", &ThisClass::OnHiddenSignal, CPF_None)
    .Property("OnValues", &ThisClass::OnValues, CPF_BlueprintAssignable)
    .Function("Fire", &ThisClass::Fire, FUNC_BlueprintCallable, {"Amount", "Reason"})
    .Function("GetSignal", &ThisClass::GetSignal, FUNC_BlueprintCallable)
    .Function("GetRelay", &ThisClass::GetRelay, FUNC_BlueprintCallable);

IMPLEMENT_CLASS(UScriptTestRequests).Function("Request", &UScriptTestRequests::Request, FUNC_BlueprintCallable, {"OnDone", "Amount"});

// The metadata names the class being extended, and CountPlus takes the counter as its first
// parameter. The name table still looks the function up under UScriptTestMixins.
IMPLEMENT_CLASS(UScriptTestMixins)
    .Meta("ScriptMixin", "UScriptTestCounter")
    .Function("CountPlus", &UScriptTestMixins::CountPlus, FUNC_BlueprintCallable, {"Counter", "Extra"});
