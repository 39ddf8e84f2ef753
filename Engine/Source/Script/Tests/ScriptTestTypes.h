#pragma once

// Reflected types that the script tests call.

#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/ReflectionBuilder.h"

enum class EScriptTestMood : uint8
{
    Calm,
    Angry,
    Sleepy,
};
DECLARE_ENUM(EScriptTestMood)

struct FScriptTestPoint
{
    DECLARE_STRUCT(FScriptTestPoint)

    int32 X = 0;
    int32 Y = 0;
    TArray<FName> Tags;
};

// A struct holding a struct: scripts hold it boxed, as they hold the point.
struct FScriptTestSegment
{
    DECLARE_STRUCT(FScriptTestSegment)

    FScriptTestPoint From;
    EScriptTestMood Mood = EScriptTestMood::Calm;
    int32 Weight = 0;
    double Length = 0.0;
    FString Note;
};

// A struct scripts hold in place (only 4-byte members).
struct FScriptTestSize
{
    DECLARE_STRUCT(FScriptTestSize)

    int32 Width = 0;
    int32 Height = 0;
};

// A struct with an optional member: reflected, but no value scripts can hold.
struct FScriptTestMaybe
{
    DECLARE_STRUCT(FScriptTestMaybe)

    TOptional<int32> Value;
    int32 Plain = 0;
};

// A struct holding containers: scripts change them in place through a struct property.
struct FScriptTestBag
{
    DECLARE_STRUCT(FScriptTestBag)

    TArray<int32> Items;
    TMap<FName, int32> Counts;
};

class UScriptTestCounter : public UObject
{
    DECLARE_CLASS(UScriptTestCounter, UObject)

public:
    UScriptTestCounter() = default;

    int32 Count = 0;
    int32 Limit = 10;
    bool bFlag = false;
    EScriptTestMood Mood = EScriptTestMood::Calm;
    FString Label;
    TObjectPtr<UScriptTestCounter> Other;
    TSoftObjectPtr<UScriptTestCounter> SoftOther;
    TSoftClassPtr<UObject> SoftClass;
    TArray<int32> Values;
    TSet<FName> TagSet;
    FScriptTestPoint Point;
    FScriptTestSegment Segment;
    FScriptTestSize Size;
    FScriptTestPoint FixedPoint;
    TMap<FName, int32> Scores;
    TMap<int32, FScriptTestPoint> Points;
    FScriptTestBag Bag;
    TArray<int32> FixedValues;
    int32 Hidden = 7;

    int32 Add(int32 A, int32 B) const { return A + B; }
    void Bump() { ++Count; }
    // Native reads and writes of the values, for scripts holding the array.
    int32 CountValues() const { return Values.Num(); }
    void AppendValue(int32 Value) { Values.Add(Value); }
    int32 SumValues(const TArray<int32>& In) const;
    TArray<FString> MakeLabels(int32 Num) const;
    void Split(int32 In, int32& Half, int32& Rest) const;
    FScriptTestPoint Offset(const FScriptTestPoint& In, int32 By) const;
    EScriptTestMood NextMood(EScriptTestMood In) const { return static_cast<EScriptTestMood>((static_cast<int32>(In) + 1) % 3); }
    UScriptTestCounter* GetOther() const { return Other; }
    // Half of an even number; nothing for an odd one. A point at (In, In) for a positive number.
    TOptional<int32> HalfIfEven(int32 In) const { return In % 2 == 0 ? TOptional<int32>(In / 2) : TOptional<int32>(); }
    TOptional<FScriptTestPoint> PointIfPositive(int32 In) const
    {
        if (In <= 0) return {};
        FScriptTestPoint Point;
        Point.X = In;
        Point.Y = In;
        Point.Tags.Add(FName(TEXT("Positive")));
        return Point;
    }
    // The path a soft reference names ("" for none).
    FString SoftPath(const TSoftObjectPtr<UScriptTestCounter>& In) const { return In.ToSoftObjectPath().ToString(); }
    TSet<int32> Unique(const TArray<int32>& In) const
    {
        TSet<int32> Out;
        for (const int32 Value : In) Out.Add(Value);
        return Out;
    }

    // The sum of a map's values, and a map of the labels of 0..Num-1.
    int32 SumScores(const TMap<FName, int32>& In) const;
    TMap<int32, FString> LabelMap(int32 Num) const;
    // Writes the doubled scores into an out map.
    void DoubleScores(const TMap<FName, int32>& In, TMap<FName, int32>& Out) const;

    // An event scripts may override; the native default doubles the base.
    int32 ReceiveScore(int32 Base);
    int32 ReceiveScore_Implementation(int32 Base) { return Base * 2; }
    // An event with an enumeration in and out; the native default keeps the mood.
    EScriptTestMood ReceiveMood(EScriptTestMood In);
    EScriptTestMood ReceiveMood_Implementation(EScriptTestMood In) { return In; }
    // An event without an override in the tests' script class.
    FString ReceiveTitle();
    FString ReceiveTitle_Implementation() { return TEXT("native title"); }

    // For the call bench: the same sum as a virtual call.
    virtual int32 VirtualAdd(int32 A, int32 B) const { return A + B; }
};

// An interface scripts hand to functions as the object that implements it.
class UScriptTestNamed : public UInterface
{
    DECLARE_CLASS(UScriptTestNamed, UInterface)
};
class IScriptTestNamed
{
    DECLARE_INTERFACE_BODY(IScriptTestNamed, UScriptTestNamed)
public:
    virtual FString GetTestName() const = 0;
};
class UScriptTestNamer : public UObject, public IScriptTestNamed
{
    DECLARE_CLASS(UScriptTestNamer, UObject)

public:
    FString GetTestName() const override { return TEXT("namer"); }
};

// A static function library.
class UScriptTestLibrary : public UObject
{
    DECLARE_CLASS(UScriptTestLibrary, UObject)

public:
    static int32 Twice(int32 Value) { return Value * 2; }
    static FString Greet(const FString& Who) { return FString(TEXT("Hello, ")) + Who; }
    // The counter the tests hand to scripts.
    static UScriptTestCounter* GetCounter() { return Counter; }
    static inline UScriptTestCounter* Counter = nullptr;
    // A slow native statement: sleeps, and counts how often it ran.
    static void Nap(int32 Milliseconds);
    static inline int32 Naps = 0;
    // A counter nothing keeps alive, and a collection, for scripts that hold what a collection frees.
    static UScriptTestCounter* MakeLooseCounter();
    static void Collect();
    // Calls Target's reflected "Fill" with a point to fill (an out argument); keeps what it got.
    static int32 CallFill(UObject* Target);
    static inline FScriptTestPoint LastFilled;
    // The name of what implements the interface ("none" for nothing).
    static FString NameOf(TScriptInterface<IScriptTestNamed> Named) { return Named ? Named->GetTestName() : FString(TEXT("none")); }
    static TScriptInterface<IScriptTestNamed> GetNamed() { return Named; }
    static inline TScriptInterface<IScriptTestNamed> Named;
    // What native code got for an object parameter: its name ("none" for null); its count.
    static FString NameOfObject(UObject* Object) { return Object ? Object->GetName() : FString(TEXT("none")); }
    static int32 CountOf(UScriptTestCounter* Counter) { return Counter ? Counter->Count : -1; }
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FScriptTestOnSignal, int32, Amount, const FString&, Reason);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FScriptTestOnValues, const TArray<int32>&, Values);

// Sends a signal through a delegate scripts may bind to ("OnSignal"), and through one they may not.
class UScriptTestSignal : public UObject
{
    DECLARE_CLASS(UScriptTestSignal, UObject)

public:
    FScriptTestOnSignal OnSignal;
    FScriptTestOnSignal OnHiddenSignal;
    // A delegate with an array parameter.
    FScriptTestOnValues OnValues;

    void Fire(int32 Amount, const FString& Reason) { OnSignal.Broadcast(Amount, Reason); }
    // The signal the tests hand to scripts.
    static UScriptTestSignal* GetSignal() { return Current; }
    static inline UScriptTestSignal* Current = nullptr;
    // A second signal, to forward to the first.
    static UScriptTestSignal* GetRelay() { return Relay; }
    static inline UScriptTestSignal* Relay = nullptr;
};

DECLARE_DYNAMIC_DELEGATE_TwoParams(FScriptTestOnDone, int32, Amount, const FString&, Reason);

// Takes a single-cast delegate to call later, as a request that answers once.
class UScriptTestRequests : public UObject
{
    DECLARE_CLASS(UScriptTestRequests, UObject)

public:
    static void Request(const FScriptTestOnDone& OnDone, int32 Amount)
    {
        Pending = OnDone;
        PendingAmount = Amount;
    }
    // Answers the pending request; false when nothing is bound.
    static bool Answer(const FString& Reason) { return Pending.ExecuteIfBound(PendingAmount, Reason); }
    static inline FScriptTestOnDone Pending;
    static inline int32 PendingAmount = 0;
};

// A mixin library: its functions are methods of their first parameter's class.
class UScriptTestMixins : public UObject
{
    DECLARE_CLASS(UScriptTestMixins, UObject)

public:
    static int32 CountPlus(UScriptTestCounter* Counter, int32 Extra) { return Counter ? Counter->Count + Extra : -1; }
};
