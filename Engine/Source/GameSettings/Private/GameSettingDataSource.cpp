/*
 * Reads and writes setting values as text by following a path of reflected names that starts at
 * the local player. Every segment but the last must yield an object, from a getter function or an
 * object property, and the last one names the value itself. Reflected calls and trial parses work
 * in temporary aligned memory whose contents are constructed and destroyed along with a scope
 * object. A binding on top pairs a getter path with an optional setter path; without a setter, the
 * getter path is also written to.
 */
#include "GameSettingDataSource.h"

#include "Engine/LocalPlayer.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"

#include <memory>
#include <new>

namespace
{
// A block of memory aligned for any parameter or property value.
class FAlignedBlock
{
public:
    // At least one byte is requested even for a function without parameters or a property of size
    // zero.
    explicit FAlignedBlock(size_t Size) : Memory(static_cast<uint8*>(::operator new(FMath::Max<size_t>(Size, 1), std::align_val_t{16}))) {}
    uint8* Get() const { return Memory.get(); }

private:
    struct FAlignedDelete
    {
        // Memory from the aligned operator new must be released by the matching aligned delete
        // with the same alignment.
        void operator()(uint8* Block) const { ::operator delete(Block, std::align_val_t{16}); }
    };
    std::unique_ptr<uint8, FAlignedDelete> Memory;
};

// A reflected function's parameter buffer, its parameters constructed for as long as it lives.
class FParmBuffer
{
public:
    explicit FParmBuffer(const UFunction& InFunction) : Function(InFunction), Block(InFunction.ParmsSize) { Function.InitializeParms(Block.Get()); }
    // The destructor body runs before the members are destroyed, so the parameters are destroyed
    // while Block still holds their memory.
    ~FParmBuffer() { Function.DestroyParms(Block.Get()); }
    // A copy would share no ownership of the constructed parameters, so copying is ruled out; the
    // same holds for FScratchValue.
    FParmBuffer(const FParmBuffer&) = delete;
    FParmBuffer& operator=(const FParmBuffer&) = delete;
    uint8* Get() const { return Block.Get(); }

private:
    const UFunction& Function;
    // Members are initialized in this order, and the constructor body then builds the parameters
    // inside the finished block.
    FAlignedBlock Block;
};

// One value of a property, constructed for as long as it lives.
class FScratchValue
{
public:
    explicit FScratchValue(const FProperty& InProperty) : Property(InProperty), Block(InProperty.GetSize()) { Property.InitializeValue(Block.Get()); }
    ~FScratchValue() { Property.DestroyValue(Block.Get()); }
    FScratchValue(const FScratchValue&) = delete;
    FScratchValue& operator=(const FScratchValue&) = delete;
    uint8* Get() const { return Block.Get(); }

private:
    const FProperty& Property;
    FAlignedBlock Block;
};

// The parameters of a function that are passed in (not its return value).
TArray<FProperty*> InputParameters(const UFunction& Function)
{
    TArray<FProperty*> Inputs;
    for (TFieldIterator<FProperty> It(&Function); It; ++It)
    {
        if (It->HasAnyPropertyFlags(CPF_Parm) && !It->HasAnyPropertyFlags(CPF_ReturnParm)) Inputs.Add(*It);
    }
    return Inputs;
}

// Reads Segment of Object: a getter function's return value or a property, as text or as an object.
struct FSegmentRead
{
    bool bFound = false;
    FString Text;
    UObject* Object = nullptr;
};

// A function takes precedence over a property of the same name. If it takes parameters or returns
// nothing, the segment counts as not found and the property is not tried.
FSegmentRead ReadSegment(UObject& Object, const FString& Segment)
{
    FSegmentRead Read;
    const FName Name(*Segment);
    if (UFunction* Function = Object.FindFunction(Name))
    {
        FProperty* Return = Function->GetReturnProperty();
        if (!Return || InputParameters(*Function).Num() != 0) return Read;
        FParmBuffer Parms(*Function);
        Object.ProcessEvent(Function, Parms.Get());
        const void* Value = Return->ContainerPtrToValuePtr<void>(Parms.Get());
        // The text and the object pointer are taken out here because the return value is destroyed
        // with Parms at the end of this block.
        Return->ExportText_Direct(Read.Text, Value, nullptr, &Object, 0);
        if (const FObjectPropertyBase* ObjectReturn = CastField<FObjectPropertyBase>(Return)) Read.Object = ObjectReturn->GetObjectPropertyValue(Value);
        Read.bFound = true;
        return Read;
    }
    if (FProperty* Property = Object.GetClass()->FindPropertyByName(Name))
    {
        const void* Value = Property->ContainerPtrToValuePtr<void>(&Object);
        Property->ExportText_Direct(Read.Text, Value, nullptr, &Object, 0);
        if (const FObjectPropertyBase* ObjectProperty = CastField<FObjectPropertyBase>(Property)) Read.Object = ObjectProperty->GetObjectPropertyValue(Value);
        Read.bFound = true;
    }
    return Read;
}

// Whether the whole of Text is a value of Property (a trailing remainder is refused).
bool ImportWhole(const FProperty& Property, const FString& Text, void* Value, UObject* Owner)
{
    // The importer returns where it stopped, or null on failure. Spaces after the value are
    // allowed: a remainder of two spaces passes, a remainder of "x" does not.
    const TCHAR* Rest = Property.ImportText_Direct(*Text, Value, Owner, 0);
    if (!Rest) return false;
    while (*Rest == TEXT(' ')) ++Rest;
    return *Rest == 0;
}

// Writes through a function with exactly one input and no return value, or else straight into the
// property. As in reading, a function that does not fit ends the attempt.
bool WriteSegment(UObject& Object, const FString& Segment, const FString& Text)
{
    const FName Name(*Segment);
    if (UFunction* Function = Object.FindFunction(Name))
    {
        const TArray<FProperty*> Inputs = InputParameters(*Function);
        if (Inputs.Num() != 1 || Function->GetReturnProperty()) return false;
        FParmBuffer Parms(*Function);
        // The text is parsed into the parameter buffer first, so the function is not called with a
        // half-read value.
        if (!ImportWhole(*Inputs[0], Text, Inputs[0]->ContainerPtrToValuePtr<void>(Parms.Get()), &Object)) return false;
        Object.ProcessEvent(Function, Parms.Get());
        return true;
    }
    FProperty* Property = Object.GetClass()->FindPropertyByName(Name);
    if (!Property) return false;
    // Read into a scratch value first, so that a text that is no value leaves the property as it was.
    const FScratchValue Scratch(*Property);
    if (!ImportWhole(*Property, Text, Scratch.Get(), &Object)) return false;
    Property->CopyCompleteValue(Property->ContainerPtrToValuePtr<void>(&Object), Scratch.Get());
    return true;
}
}

UObject* FGameSettingDataSourceDynamic::ResolveContainer(ULocalPlayer* InLocalPlayer) const
{
    UObject* Current = InLocalPlayer;
    // Stops one short of the end. For a path of three names, Index 0 and 1 are read and the third
    // is left to the caller; for a single name the loop does not run and the container is the
    // player. A segment that yields no object makes Current null, which ends the loop.
    for (int32 Index = 0; Current && Index + 1 < Path.Num(); ++Index)
    {
        const FSegmentRead Read = ReadSegment(*Current, Path[Index]);
        Current = Read.Object;
    }
    // An empty path gives null, which lets the callers use Path.Last() once they have checked the
    // container.
    return Path.IsEmpty() ? nullptr : Current;
}

bool FGameSettingDataSourceDynamic::Resolve(ULocalPlayer* InLocalPlayer)
{
    UObject* Container = ResolveContainer(InLocalPlayer);
    if (!Container) return false;
    const FName Last(*Path.Last());
    // Only the existence of the last name is tested, and the value is not read. Getter functions
    // earlier in the path have been called by then.
    return Container->FindFunction(Last) || Container->GetClass()->FindPropertyByName(Last);
}

bool FGameSettingDataSourceDynamic::GetValueAsString(ULocalPlayer* InLocalPlayer, FString& Out) const
{
    UObject* Container = ResolveContainer(InLocalPlayer);
    if (!Container) return false;
    FSegmentRead Read = ReadSegment(*Container, Path.Last());
    // Out is written only on success, so the caller's text survives a failed read.
    if (!Read.bFound) return false;
    Out = MoveTemp(Read.Text);
    return true;
}

bool FGameSettingDataSourceDynamic::SetValue(ULocalPlayer* InLocalPlayer, const FString& Value)
{
    UObject* Container = ResolveContainer(InLocalPlayer);
    return Container && WriteSegment(*Container, Path.Last(), Value);
}

FString FGameSettingDataSourceDynamic::ToString() const
{
    return FString::Join(Path, TEXT("."));
}

DEFINE_LOG_CATEGORY_STATIC(LogGameSettings, Log, All);

bool FGameSettingValueBinding::Resolve(ULocalPlayer* InLocalPlayer, FName DevName) const
{
    bool bResolved = true;
    // Without a setter the getter stands in for it, as in Set. A failure does not end the loop, so
    // a bad getter and a bad setter are both logged.
    for (const TSharedPtr<FGameSettingDataSource>& Source : {Getter, Setter ? Setter : Getter})
    {
        if (Source && Source->Resolve(InLocalPlayer)) continue;
        UE_LOG(LogGameSettings, Warning, TEXT("Setting %s: the value path '%s' does not resolve."), *DevName.ToString(),
               Source ? *Source->ToString() : TEXT("(none)"));
        bResolved = false;
    }
    return bResolved;
}

// A missing getter and a failed read both give an empty string, so the caller cannot tell them
// from a value that is empty.
FString FGameSettingValueBinding::Get(ULocalPlayer* InLocalPlayer) const
{
    FString Value;
    if (Getter) Getter->GetValueAsString(InLocalPlayer, Value);
    return Value;
}

bool FGameSettingValueBinding::Set(ULocalPlayer* InLocalPlayer, const FString& Value) const
{
    const TSharedPtr<FGameSettingDataSource>& Target = Setter ? Setter : Getter;
    return Target && Target->SetValue(InLocalPlayer, Value);
}
