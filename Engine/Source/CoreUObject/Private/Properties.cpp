// Property kinds: comparison, text export and import, references, container helpers.

#include "ObjectSystemPrivate.h"

#include "UObject/Object.h"
#include "Misc/OutputDevice.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

IMPLEMENT_FIELD(FProperty)
IMPLEMENT_FIELD(FNumericProperty)
IMPLEMENT_FIELD(FInt8Property)
IMPLEMENT_FIELD(FInt16Property)
IMPLEMENT_FIELD(FIntProperty)
IMPLEMENT_FIELD(FInt64Property)
IMPLEMENT_FIELD(FUInt16Property)
IMPLEMENT_FIELD(FUInt32Property)
IMPLEMENT_FIELD(FUInt64Property)
IMPLEMENT_FIELD(FFloatProperty)
IMPLEMENT_FIELD(FDoubleProperty)
IMPLEMENT_FIELD(FByteProperty)
IMPLEMENT_FIELD(FEnumProperty)
IMPLEMENT_FIELD(FBoolProperty)
IMPLEMENT_FIELD(FStrProperty)
IMPLEMENT_FIELD(FNameProperty)
IMPLEMENT_FIELD(FTextProperty)
IMPLEMENT_FIELD(FObjectPropertyBase)
IMPLEMENT_FIELD(FObjectProperty)
IMPLEMENT_FIELD(FClassProperty)
IMPLEMENT_FIELD(FWeakObjectProperty)
IMPLEMENT_FIELD(FLazyObjectProperty)
IMPLEMENT_FIELD(FSoftObjectProperty)
IMPLEMENT_FIELD(FSoftClassProperty)
IMPLEMENT_FIELD(FInterfaceProperty)
IMPLEMENT_FIELD(FDelegateProperty)
IMPLEMENT_FIELD(FMulticastDelegateProperty)
IMPLEMENT_FIELD(FMulticastInlineDelegateProperty)
IMPLEMENT_FIELD(FStructProperty)
IMPLEMENT_FIELD(FArrayProperty)
IMPLEMENT_FIELD(FSetProperty)
IMPLEMENT_FIELD(FMapProperty)
IMPLEMENT_FIELD(FOptionalProperty)

namespace
{
// Every field class registers when the first property class is asked for.
struct FRegisterFieldClasses
{
    // Asks the kinds for their classes, general ones ahead of those built on them, such as
    // FObjectProperty before FClassProperty. A new kind needs a line here as well as its
    // IMPLEMENT_FIELD above.
    FRegisterFieldClasses()
    {
        FField::StaticClass();
        FProperty::StaticClass();
        FNumericProperty::StaticClass();
        FInt8Property::StaticClass();
        FByteProperty::StaticClass();
        FInt16Property::StaticClass();
        FIntProperty::StaticClass();
        FInt64Property::StaticClass();
        FUInt16Property::StaticClass();
        FUInt32Property::StaticClass();
        FUInt64Property::StaticClass();
        FFloatProperty::StaticClass();
        FDoubleProperty::StaticClass();
        FEnumProperty::StaticClass();
        FBoolProperty::StaticClass();
        FStrProperty::StaticClass();
        FNameProperty::StaticClass();
        FTextProperty::StaticClass();
        FObjectPropertyBase::StaticClass();
        FObjectProperty::StaticClass();
        FClassProperty::StaticClass();
        FWeakObjectProperty::StaticClass();
        FLazyObjectProperty::StaticClass();
        FSoftObjectProperty::StaticClass();
        FSoftClassProperty::StaticClass();
        FInterfaceProperty::StaticClass();
        FDelegateProperty::StaticClass();
        FMulticastDelegateProperty::StaticClass();
        FMulticastInlineDelegateProperty::StaticClass();
        FStructProperty::StaticClass();
        FArrayProperty::StaticClass();
        FSetProperty::StaticClass();
        FMapProperty::StaticClass();
        FOptionalProperty::StaticClass();
    }
};
// The constructor runs while this global is initialized, so nothing has to call the registration.
FRegisterFieldClasses GRegisterFieldClasses;
}

// ---------------------------------------------------------------------------------------------
// Text helpers.

namespace TW::Private
{
// Null passes through, so a parser can hand its argument straight in and test the result once. The
// terminator is no whitespace and ends the loop.
const TCHAR* SkipWhitespace(const TCHAR* Buffer)
{
    while (Buffer && (*Buffer == ' ' || *Buffer == '\t' || *Buffer == '\r' || *Buffer == '\n')) ++Buffer;
    return Buffer;
}

// Undoes the escapes AppendQuoted writes and returns the position behind the closing quote. It
// returns null if the text does not open with a quote or ends before the closing one; Out may then
// hold a partial text and must not be used.
const TCHAR* ReadQuotedString(const TCHAR* Buffer, FString& Out)
{
    if (!Buffer || *Buffer != '"') return nullptr;
    ++Buffer;
    Out.Empty();
    while (*Buffer && *Buffer != '"')
    {
        // A backslash is an escape only with a character behind it, so the two steps below cannot
        // run past the terminator.
        if (*Buffer == '\\' && Buffer[1])
        {
            ++Buffer;
            switch (*Buffer)
            {
            case 'n': Out.AppendChar('\n'); break;
            case 't': Out.AppendChar('\t'); break;
            case 'r': Out.AppendChar('\r'); break;
            // Any other escaped character stands for itself, which covers the quote and the
            // backslash.
            default: Out.AppendChar(*Buffer); break;
            }
            ++Buffer;
            continue;
        }
        Out.AppendChar(*Buffer++);
    }
    if (*Buffer != '"') return nullptr;
    return Buffer + 1;
}

// Stops in front of the delimiter without consuming it, because the list loops of the callers
// still have to see it. An empty token is no error here. From "Red Sea,3" it takes "Red", or "Red
// Sea" with bAllowSpaces.
const TCHAR* ReadToken(const TCHAR* Buffer, FString& Out, bool bAllowSpaces)
{
    Out.Empty();
    while (*Buffer && *Buffer != ',' && *Buffer != ')' && (bAllowSpaces || (*Buffer != ' ' && *Buffer != '\t')))
    {
        Out.AppendChar(*Buffer++);
    }
    return Buffer;
}

// Writes Value so that ReadQuotedString gives back the same text. Tabs and carriage returns go out
// unescaped, which the reader accepts.
void AppendQuoted(FString& Out, const FString& Value)
{
    Out.AppendChar('"');
    // The loop runs over bytes, so a character made of several bytes is copied piece by piece and
    // arrives unchanged.
    for (int32 I = 0; I < Value.NumBytes(); ++I)
    {
        const char C = Value[I];
        if (C == '"' || C == '\\') Out.AppendChar('\\');
        if (C == '\n')
        {
            Out += TEXT("\\n");
            continue;
        }
        Out.AppendChar(C);
    }
    Out.AppendChar('"');
}

FString FormatNumberText(double Value, bool bIsFloat)
{
    // The special values leave early, since the ".0" step below would otherwise turn "inf" into
    // "inf.0".
    if (std::isnan(Value)) return TEXT("nan");
    if (std::isinf(Value)) return Value > 0 ? TEXT("inf") : TEXT("-inf");
    char Buffer[64];
    // to_chars gives the shortest text that reads back as the same number of the given type. A
    // float is narrowed first: 0.1f held in a double would come out as 0.10000000149011612.
    std::to_chars_result R = bIsFloat ? std::to_chars(Buffer, Buffer + sizeof(Buffer), static_cast<float>(Value))
                                      : std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
    FString Text(Buffer, static_cast<int32>(R.ptr - Buffer));
    // Keeps a whole number recognizable as floating point: 3 becomes "3.0", while "1e+30" already
    // shows it by its exponent.
    if (!Text.Contains(TEXT(".")) && !Text.Contains(TEXT("e"))) Text += TEXT(".0");
    return Text;
}

FString FormatIntegerText(int64 Value)
{
    return FString::Printf(TEXT("%lld"), static_cast<long long>(Value));
}

FString FormatUnsignedText(uint64 Value)
{
    return FString::Printf(TEXT("%llu"), static_cast<unsigned long long>(Value));
}

// Returns the position behind the number, or null if there is none or it does not fit int64; Out
// is written only on success. Base 0 lets the prefix choose the base, so "0x10" is 16 and "010" is
// 8. Text behind the number is left for the caller to judge.
const TCHAR* ParseSignedText(const TCHAR* Buffer, int64& Out)
{
    Buffer = SkipWhitespace(Buffer);
    if (!Buffer || !*Buffer) return nullptr;
    char* End = nullptr;
    // strtoll reports overflow through errno but does not reset it on success, so an old ERANGE
    // would make a good number look too large.
    errno = 0;
    const long long V = std::strtoll(Buffer, &End, 0);
    if (End == Buffer || errno == ERANGE) return nullptr;
    if (*End == '.' || *End == 'e' || *End == 'E')
    {
        // "3.0" for an integer: the whole part (a number no integer holds is none).
        char* FloatEnd = nullptr;
        const double D = std::strtod(Buffer, &FloatEnd);
        // Converting a double outside int64 is undefined, so the bounds lie just inside the type's
        // range of about 9.22e18. The infinity that "1e400" gives fails here too.
        if (!(D > -9.2e18 && D < 9.2e18)) return nullptr;
        // The cast cuts toward zero: "2.9" gives 2 and "1e3" gives 1000.
        Out = static_cast<int64>(D);
        return FloatEnd;
    }
    Out = V;
    return End;
}

const TCHAR* ParseUnsignedText(const TCHAR* Buffer, uint64& Out)
{
    Buffer = SkipWhitespace(Buffer);
    if (!Buffer || !*Buffer) return nullptr;
    // strtoull accepts a minus sign and wraps the result, so negative text goes through the signed
    // parser and its range check. "-1" still ends up as 18446744073709551615 in Out.
    if (*Buffer == '-')
    {
        int64 Signed = 0;
        const TCHAR* End = ParseSignedText(Buffer, Signed);
        if (End) Out = static_cast<uint64>(Signed);
        return End;
    }
    char* End = nullptr;
    errno = 0;
    const unsigned long long V = std::strtoull(Buffer, &End, 0);
    if (End == Buffer || errno == ERANGE) return nullptr;
    Out = V;
    return End;
}

// Accepts an integer only from Min to Max. On success both outputs hold the same bits, and the
// caller takes the one that suits its type. Null means no number at all, which is silent, or a
// number out of range, which goes to the log and to ErrorText. The outputs may have been written
// by then and must not be used.
const TCHAR* ParseIntegerInRange(const FProperty* Property, const TCHAR* Buffer, int64 Min, uint64 Max, int64& OutSigned, uint64& OutUnsigned,
                                 FOutputDevice* ErrorText)
{
    const TCHAR* Start = SkipWhitespace(Buffer);
    if (!Start) return nullptr;
    bool bInRange = false;
    // Signed first (it takes "3.0" too); the upper half of uint64 only parses unsigned.
    const TCHAR* End = ParseSignedText(Start, OutSigned);
    if (End)
    {
        // Max is unsigned so that it can cover uint64. A negative number is judged by Min alone,
        // because cast to uint64 it would look huge. With Min -128 and Max 127, 200 passes the
        // first test and fails the last.
        bInRange = OutSigned >= Min && (OutSigned < 0 || static_cast<uint64>(OutSigned) <= Max);
        OutUnsigned = static_cast<uint64>(OutSigned);
    }
    else
    {
        // A minus sign is kept away from the unsigned parser: a negative number that failed the
        // signed parse has no unsigned reading either.
        End = *Start != '-' ? ParseUnsignedText(Start, OutUnsigned) : nullptr;
        bInRange = End && OutUnsigned <= Max;
        OutSigned = static_cast<int64>(OutUnsigned);
        // A number with a fraction or an exponent that no 64-bit integer holds ("1e30", "-1e30").
        char* FloatEnd = nullptr;
        const double Float = std::strtod(Start, &FloatEnd);
        // For "1e30" the unsigned parse reads 1 and stops at the e, and the property would take 1.
        // Reading the text as a double moves End behind the whole number, so it is refused and
        // quoted in full. "abc" is no double either and leaves End null, hence no message.
        if ((!End || *End == '.' || *End == 'e' || *End == 'E') && FloatEnd != Start && !std::isnan(Float))
        {
            End = FloatEnd;
            bInRange = false;
        }
    }
    if (!End) return nullptr;
    if (bInRange) return End;
    const FString Text(Start, static_cast<int32>(End - Start));
    const FString Message = FString::Printf(TEXT("'%s' is out of the range of %s (%lld to %llu); the value is refused"), *Text,
                                            Property ? *Property->GetName() : TEXT("the property"), static_cast<long long>(Min),
                                            static_cast<unsigned long long>(Max));
    UE_LOG(LogProperty, Warning, TEXT("%s"), *Message);
    if (ErrorText) ErrorText->Logf(TEXT("%s"), *Message);
    return nullptr;
}

// Refuses a finite number the type cannot hold instead of letting it become infinity: with the
// largest float as Max, "1e39" is refused. An infinity or NaN written as such is accepted.
const TCHAR* ParseFloatInRange(const FProperty* Property, const TCHAR* Buffer, double Max, double& Out, FOutputDevice* ErrorText)
{
    const TCHAR* Start = SkipWhitespace(Buffer);
    if (!Start || !*Start) return nullptr;
    char* NumberEnd = nullptr;
    errno = 0;
    const double Value = std::strtod(Start, &NumberEnd);
    if (NumberEnd == Start) return nullptr;
    // Past the range: a finite number larger than the type's largest, or one strtod could not hold.
    const bool bOverflow = errno == ERANGE && std::isinf(Value);
    // A number too small to hold may set ERANGE as well, but its result is not infinite and it
    // passes. The accepted text is parsed once more by ParseFloatText, which also takes the f
    // suffix.
    if (!bOverflow && !(std::isfinite(Value) && std::fabs(Value) > Max)) return ParseFloatText(Start, Out);
    const FString Text(Start, static_cast<int32>(NumberEnd - Start));
    const FString Message = FString::Printf(TEXT("'%s' is out of the range of %s (-%g to %g); the value is refused"), *Text,
                                            Property ? *Property->GetName() : TEXT("the property"), Max, Max);
    UE_LOG(LogProperty, Warning, TEXT("%s"), *Message);
    if (ErrorText) ErrorText->Logf(TEXT("%s"), *Message);
    return nullptr;
}

const TCHAR* ParseFloatText(const TCHAR* Buffer, double& Out)
{
    Buffer = SkipWhitespace(Buffer);
    if (!Buffer || !*Buffer) return nullptr;
    char* End = nullptr;
    const double V = std::strtod(Buffer, &End);
    if (End == Buffer) return nullptr;
    Out = V;
    // Accept a trailing 'f' as C++ literals have it.
    if (*End == 'f' || *End == 'F') ++End;
    return End;
}
}

using namespace TW::Private;

// ---------------------------------------------------------------------------------------------
// FProperty.

FProperty::FProperty(FFieldClass* InClass, FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags, int32 InElementSize,
                     int32 InAlignment)
    : FField(InClass, InOwner, InName, RF_Public | RF_MarkAsNative), ElementSize(InElementSize), PropertyFlags(InFlags),
      Offset_Internal(InOffset), Alignment(InAlignment)
{
}

// Data must hold a constructed value on entry and holds a default one on return. Initializing
// without destroying first would leak whatever the old value owned.
void FProperty::ClearValue(void* Data) const
{
    DestroyValueInternal(Data);
    InitializeValueInternal(Data);
}

// Compares a static array element by element up to the first difference. A null B stands for
// default values and is handed on as null, not offset, since an offset null would no longer test
// as null.
bool FProperty::IdenticalComplete(const void* A, const void* B, uint32 PortFlags) const
{
    for (int32 I = 0; I < ArrayDim; ++I)
    {
        const uint8* EA = static_cast<const uint8*>(A) + I * ElementSize;
        const uint8* EB = B ? static_cast<const uint8*>(B) + I * ElementSize : nullptr;
        if (!Identical(EA, EB, PortFlags)) return false;
    }
    return true;
}

// Writes a single value as it is and a static array as a list: three ints come out as "(1,2,3)".
// PPF_Delimited is added inside the list so that kinds holding free text quote it, and a comma in
// a string is not taken for a separator.
void FProperty::ExportText_Direct(FString& ValueStr, const void* Data, const void* Delta, UObject* Parent, int32 PortFlags,
                                  UObject* ExportRootScope) const
{
    if (ArrayDim == 1)
    {
        ExportTextItem_Direct(ValueStr, Data, Delta, Parent, PortFlags, ExportRootScope);
        return;
    }
    ValueStr += TEXT("(");
    for (int32 I = 0; I < ArrayDim; ++I)
    {
        if (I > 0) ValueStr += TEXT(",");
        ExportTextItem_Direct(ValueStr, static_cast<const uint8*>(Data) + I * ElementSize,
                              Delta ? static_cast<const uint8*>(Delta) + I * ElementSize : nullptr, Parent, PortFlags | PPF_Delimited,
                              ExportRootScope);
    }
    ValueStr += TEXT(")");
}

// Exports the one element at Index, without the parentheses ExportText_Direct puts around a static
// array.
bool FProperty::ExportText_InContainer(int32 Index, FString& ValueStr, const void* Data, const void* Delta, UObject* Parent, int32 PortFlags,
                                       UObject* ExportRootScope) const
{
    ExportTextItem_Direct(ValueStr, ContainerPtrToValuePtr<void>(Data, Index), Delta ? ContainerPtrToValuePtr<void>(Delta, Index) : nullptr,
                          Parent, PortFlags, ExportRootScope);
    return true;
}

// Reads what ExportText_Direct writes and returns the position behind it, or null on failure. For
// a static array, text without an opening parenthesis fills the first element only, and a list
// that closes early leaves the rest as they were: "(7,8)" on three ints changes two. After a
// failure halfway, the elements already read keep their new values.
const TCHAR* FProperty::ImportText_Direct(const TCHAR* Buffer, void* PropertyPtr, UObject* OwnerObject, int32 PortFlags,
                                          FOutputDevice* ErrorText) const
{
    if (!Buffer || !PropertyPtr) return nullptr;
    Buffer = SkipWhitespace(Buffer);
    if (ArrayDim == 1) return ImportText_Internal(Buffer, PropertyPtr, OwnerObject, PortFlags, ErrorText);
    if (*Buffer != '(') return ImportText_Internal(Buffer, PropertyPtr, OwnerObject, PortFlags, ErrorText);
    ++Buffer;
    for (int32 I = 0; I < ArrayDim; ++I)
    {
        Buffer = SkipWhitespace(Buffer);
        if (*Buffer == ')') return Buffer + 1;
        Buffer = ImportText_Internal(Buffer, static_cast<uint8*>(PropertyPtr) + I * ElementSize, OwnerObject, PortFlags | PPF_Delimited, ErrorText);
        if (!Buffer) return nullptr;
        Buffer = SkipWhitespace(Buffer);
        if (*Buffer == ',') ++Buffer;
    }
    Buffer = SkipWhitespace(Buffer);
    // With more values than elements, the next character here is not the closing parenthesis and
    // the import fails.
    return *Buffer == ')' ? Buffer + 1 : nullptr;
}

// Asking a kind without a hash is logged and gives 0. Callers that handle arbitrary kinds test the
// flag first, as the reference walks of sets and maps do.
uint32 FProperty::GetValueTypeHash(const void* Src) const
{
    if (!HasAnyPropertyFlags(CPF_HasGetValueTypeHash))
    {
        UE_LOG(LogProperty, Error, TEXT("Property %s of kind %s has no value hash"), *GetName(), *GetClass()->GetName());
        return 0;
    }
    return GetValueTypeHashInternal(Src);
}

// Tells whether the values have the same type; names, offsets and property flags play no part.
// Inner fields are compared recursively, so an array of arrays is followed down to its innermost
// type.
bool FProperty::SameType(const FProperty* Other) const
{
    if (!Other) return false;
    if (Other == this) return true;
    // The static_casts further down rely on this test: once it passes, Other is of the same kind
    // as this property.
    if (GetClass() != Other->GetClass() || ArrayDim != Other->ArrayDim || ElementSize != Other->ElementSize) return false;
    // One C++ type on both sides.
    if (NativeTypeId && NativeTypeId == Other->NativeTypeId) return true;
    // The types a kind refers to: the class of an object, the struct, the enum, the signature.
    if (const FClassProperty* A = CastField<FClassProperty>(this))
    {
        // Tested apart from PropertyClass, because a class property is also an object property
        // whose PropertyClass is UClass on both sides. That later test alone would not tell two
        // metaclasses apart.
        if (A->MetaClass != static_cast<const FClassProperty*>(Other)->MetaClass) return false;
    }
    if (const FSoftClassProperty* A = CastField<FSoftClassProperty>(this))
    {
        if (A->MetaClass != static_cast<const FSoftClassProperty*>(Other)->MetaClass) return false;
    }
    if (const FObjectPropertyBase* A = CastField<FObjectPropertyBase>(this))
    {
        if (A->PropertyClass != static_cast<const FObjectPropertyBase*>(Other)->PropertyClass) return false;
    }
    else if (const FStructProperty* S = CastField<FStructProperty>(this))
    {
        if (S->Struct != static_cast<const FStructProperty*>(Other)->Struct) return false;
    }
    else if (const FByteProperty* B = CastField<FByteProperty>(this))
    {
        if (B->Enum != static_cast<const FByteProperty*>(Other)->Enum) return false;
    }
    else if (const FEnumProperty* E = CastField<FEnumProperty>(this))
    {
        if (E->GetEnum() != static_cast<const FEnumProperty*>(Other)->GetEnum()) return false;
    }
    else if (const FBoolProperty* Bool = CastField<FBoolProperty>(this))
    {
        const FBoolProperty* OtherBool = static_cast<const FBoolProperty*>(Other);
        // Which bit is used does not count, so two bits of equally sized bitfields have the same
        // type.
        if (Bool->IsNativeBool() != OtherBool->IsNativeBool() || Bool->GetBoolSize() != OtherBool->GetBoolSize()) return false;
    }
    else if (const FInterfaceProperty* I = CastField<FInterfaceProperty>(this))
    {
        if (I->InterfaceClass != static_cast<const FInterfaceProperty*>(Other)->InterfaceClass) return false;
    }
    else if (const FDelegateProperty* D = CastField<FDelegateProperty>(this))
    {
        if (D->SignatureFunction != static_cast<const FDelegateProperty*>(Other)->SignatureFunction) return false;
    }
    else if (const FMulticastDelegateProperty* M = CastField<FMulticastDelegateProperty>(this))
    {
        if (M->SignatureFunction != static_cast<const FMulticastDelegateProperty*>(Other)->SignatureFunction) return false;
    }
    // Containers: the same inner types, in order.
    TArray<FField*> Inner;
    TArray<FField*> OtherInner;
    GetInnerFields(Inner);
    Other->GetInnerFields(OtherInner);
    if (Inner.Num() != OtherInner.Num()) return false;
    for (int32 I = 0; I < Inner.Num(); ++I)
    {
        const FProperty* A = CastField<FProperty>(Inner[I]);
        const FProperty* B = CastField<FProperty>(OtherInner[I]);
        // Two null casts count as equal. With only one null, either the test of A or the null
        // check inside SameType gives false.
        if (A != B && (!A || !A->SameType(B))) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Byte and enum.

FString FByteProperty::GetCPPType(FString*, uint32) const
{
    return Enum ? FString(TEXT("TEnumAsByte<")) + Enum->CppType() + TEXT(">") : FString(TEXT("uint8"));
}

void FByteProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject*, int32, UObject*) const
{
    const uint8 Value = *static_cast<const uint8*>(PropertyValue);
    if (Enum)
    {
        // A value that matches no enumerator gives an empty name and falls through to its plain
        // number.
        const FString Name = Enum->GetNameStringByValue(Value);
        if (!Name.IsEmpty())
        {
            ValueStr += Name;
            return;
        }
    }
    ValueStr += FormatUnsignedText(Value);
}

// Turns a name or a number into an enum value for byte and enum properties. Names are tried first.
// A token that is neither gives null and leaves OutValue alone. Whether the value fits the storage
// or belongs to the enum is for the callers to check.
static const TCHAR* ImportEnumValue(UEnum* Enum, const TCHAR* Buffer, int64& OutValue)
{
    Buffer = SkipWhitespace(Buffer);
    FString Token;
    const TCHAR* After = nullptr;
    if (*Buffer == '"') After = ReadQuotedString(Buffer, Token);
    else
    {
        // Names may hold "::".
        After = Buffer;
        while (*After && *After != ',' && *After != ')' && *After != ' ' && *After != '\t') Token.AppendChar(*After++);
    }
    if (!After || Token.IsEmpty()) return nullptr;
    if (Enum)
    {
        const int64 Value = Enum->GetValueByNameString(Token, UEnum::EGetByNameFlags::CheckAuthoredName);
        // INDEX_NONE is -1, which may also be the value of a real enumerator. The second lookup,
        // by index, tells such an enumerator from an unknown name.
        if (Value != INDEX_NONE || Enum->GetIndexByNameString(Token) != INDEX_NONE)
        {
            OutValue = Value;
            return After;
        }
    }
    int64 Number = 0;
    if (ParseSignedText(*Token, Number))
    {
        OutValue = Number;
        return After;
    }
    return nullptr;
}

// An enum-valued property takes only its enum's values (a number that names no enumerator too): a
// value refused is reported with the property and the value.
static bool IsEnumeratorOf(const UEnum* Enum, const FProperty* Property, int64 Value, FOutputDevice* ErrorText)
{
    if (Enum->IsValidEnumValue(Value)) return true;
    const FString Message = FString::Printf(TEXT("%lld is no value of %s for %s; the value is refused"), static_cast<long long>(Value), *Enum->GetName(),
                                            *Property->GetName());
    UE_LOG(LogProperty, Warning, TEXT("%s"), *Message);
    if (ErrorText) ErrorText->Logf(TEXT("%s"), *Message);
    return false;
}

const TCHAR* FByteProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, UObject*, int32, FOutputDevice* ErrorText) const
{
    int64 Value = 0;
    const TCHAR* After = ImportEnumValue(Enum, Buffer, Value);
    if (!After) return nullptr;
    // Has to come before the narrowing store, where 256 would turn into 0. Names need it too, as
    // the enum works in int64.
    if (Value < 0 || Value > 255)
    {
        const FString Message = FString::Printf(TEXT("%lld is out of the range of %s (0 to 255); the value is refused"), static_cast<long long>(Value), *GetName());
        UE_LOG(LogProperty, Warning, TEXT("%s"), *Message);
        if (ErrorText) ErrorText->Logf(TEXT("%s"), *Message);
        return nullptr;
    }
    if (Enum && !IsEnumeratorOf(Enum, this, Value, ErrorText)) return nullptr;
    *static_cast<uint8*>(Data) = static_cast<uint8>(Value);
    return After;
}

// Starts with size 0 and alignment 1; AddCppProperty brings the real ones together with the
// storage type.
FEnumProperty::FEnumProperty(FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags, UEnum* InEnum)
    : FProperty(StaticClass(), InOwner, InName, InOffset, InFlags, 0, 1), Enum(InEnum)
{
}

FEnumProperty::~FEnumProperty() = default;

// Takes ownership of the integer property that stores the value. It must be called before any
// value is touched, since the methods below use UnderlyingProp without a null test. The flags are
// added to those given at construction; CPF_HasGetValueTypeHash among them lets GetValueTypeHash
// work on the enum too.
void FEnumProperty::AddCppProperty(FNumericProperty* Inner)
{
    OwnedUnderlying.reset(Inner);
    UnderlyingProp = Inner;
    ElementSize = Inner->ElementSize;
    Alignment = Inner->GetMinAlignment();
    PropertyFlags |= Inner->PropertyFlags & (CPF_ZeroConstructor | CPF_IsPlainOldData | CPF_NoDestructor | CPF_HasGetValueTypeHash);
}

bool FEnumProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
    return UnderlyingProp->Identical(A, B, PortFlags);
}

void FEnumProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject*, int32, UObject*) const
{
    const int64 Value = UnderlyingProp->GetSignedIntPropertyValue(PropertyValue);
    const FString Name = Enum ? Enum->GetNameStringByValue(Value) : FString();
    ValueStr += Name.IsEmpty() ? FormatIntegerText(Value) : Name;
}

FString FEnumProperty::GetCPPType(FString*, uint32) const
{
    return Enum ? Enum->CppType() : FString(TEXT("uint8"));
}

void FEnumProperty::InitializeValueInternal(void* Dest) const
{
    // Clears all elements of a static array at once. Zero is stored whether or not the enum has an
    // enumerator for it.
    std::memset(Dest, 0, static_cast<size_t>(ElementSize * ArrayDim));
}

void FEnumProperty::CopyValuesInternal(void* Dest, const void* Src, int32 Count) const
{
    // Unlike the initialization this covers Count elements, not ArrayDim, and memmove allows the
    // two ranges to overlap.
    std::memmove(Dest, Src, static_cast<size_t>(ElementSize * Count));
}

uint32 FEnumProperty::GetValueTypeHashInternal(const void* Src) const
{
    return UnderlyingProp->GetValueTypeHash(Src);
}

const TCHAR* FEnumProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, UObject*, int32, FOutputDevice* ErrorText) const
{
    int64 Value = 0;
    const TCHAR* After = ImportEnumValue(Enum, Buffer, Value);
    if (!After) return nullptr;
    // The storage may be narrower than int64, so the value is tested before it is written: 300
    // must not reach an enum of one byte.
    if (!UnderlyingProp->CanHoldValue(Value))
    {
        const FString Message = FString::Printf(TEXT("%lld is out of the range of %s; the value is refused"), static_cast<long long>(Value), *GetName());
        UE_LOG(LogProperty, Warning, TEXT("%s"), *Message);
        if (ErrorText) ErrorText->Logf(TEXT("%s"), *Message);
        return nullptr;
    }
    if (Enum && !IsEnumeratorOf(Enum, this, Value, ErrorText)) return nullptr;
    UnderlyingProp->SetIntPropertyValue(Data, Value);
    return After;
}

// ---------------------------------------------------------------------------------------------
// Bool.

FBoolProperty::FBoolProperty(FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags, uint32 InBitMask, int32 InFieldSize,
                             bool bInIsNativeBool)
    : FProperty(StaticClass(), InOwner, InName, InOffset, InFlags, InFieldSize, InFieldSize)
{
    SetBoolSize(static_cast<uint32>(InFieldSize), bInIsNativeBool, InBitMask);
}

// Works out which byte and bit the bool occupies. For a bitfield InBitMask spans the whole field
// and is reduced to a byte offset and a mask within that byte. With 0x0400 one shift by eight
// leaves 4, so ByteOffset is 1 and ByteMask is 4. This counts bytes from the low end, as
// little-endian memory does.
void FBoolProperty::SetBoolSize(uint32 InSize, bool bIsNativeBool, uint32 InBitMask)
{
    FieldSize = static_cast<uint8>(InSize);
    ElementSize = static_cast<int32>(InSize);
    if (bIsNativeBool)
    {
        // Reads test the whole byte, writes store 1: a C++ bool only holds 0 or 1.
        ByteOffset = 0;
        ByteMask = 1;
        FieldMask = 0xFF;
        return;
    }
    // A zero mask is read as bit 0. Without that, the loop below would find no set bit and never
    // end.
    uint32 Mask = InBitMask ? InBitMask : 1u;
    uint8 Offset = 0;
    while ((Mask & 0xFFu) == 0)
    {
        Mask >>= 8;
        ++Offset;
    }
    ByteOffset = Offset;
    ByteMask = static_cast<uint8>(Mask & 0xFF);
    FieldMask = ByteMask;
}

// Compares the extracted values, so neighbouring bits in a shared byte have no say. A null B
// counts as false.
bool FBoolProperty::Identical(const void* A, const void* B, uint32) const
{
    const bool VA = GetPropertyValue(A);
    const bool VB = B ? GetPropertyValue(B) : false;
    return VA == VB;
}

void FBoolProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject*, int32, UObject*) const
{
    ValueStr += GetPropertyValue(PropertyValue) ? TEXT("True") : TEXT("False");
}

FString FBoolProperty::GetCPPType(FString*, uint32) const
{
    if (IsNativeBool()) return TEXT("bool");
    // A bitfield reports the integer type that holds it, chosen by size.
    switch (FieldSize)
    {
    case 2: return TEXT("uint16");
    case 4: return TEXT("uint32");
    case 8: return TEXT("uint64");
    default: return TEXT("uint8");
    }
}

// Goes through the accessor instead of clearing memory, because other members may have their bits
// in the same byte and must keep them. CopyValuesInternal copies value by value for the same
// reason.
void FBoolProperty::InitializeValueInternal(void* Dest) const
{
    for (int32 I = 0; I < ArrayDim; ++I) SetPropertyValue(static_cast<uint8*>(Dest) + I * ElementSize, false);
}

void FBoolProperty::CopyValuesInternal(void* Dest, const void* Src, int32 Count) const
{
    for (int32 I = 0; I < Count; ++I)
    {
        SetPropertyValue(static_cast<uint8*>(Dest) + I * ElementSize, GetPropertyValue(static_cast<const uint8*>(Src) + I * ElementSize));
    }
}

const TCHAR* FBoolProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, UObject*, int32, FOutputDevice* ErrorText) const
{
    FString Token;
    const TCHAR* After = nullptr;
    Buffer = SkipWhitespace(Buffer);
    if (*Buffer == '"') After = ReadQuotedString(Buffer, Token);
    else After = ReadToken(Buffer, Token);
    if (!After) return nullptr;
    if (Token == TEXT("True") || Token == TEXT("Yes") || Token == TEXT("1") || Token == TEXT("On"))
    {
        SetPropertyValue(Data, true);
        return After;
    }
    if (Token == TEXT("False") || Token == TEXT("No") || Token == TEXT("0") || Token == TEXT("Off"))
    {
        SetPropertyValue(Data, false);
        return After;
    }
    // An empty token ends here as well. Data has not been touched, so the old value stays.
    if (ErrorText) ErrorText->Logf(TEXT("Bad bool value '%s' for %s"), *Token, *GetName());
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Strings and names.

bool FStrProperty::Identical(const void* A, const void* B, uint32) const
{
    const FString& VA = *static_cast<const FString*>(A);
    // Letter case counts, so "Abc" and "abc" are different values. A missing B stands for the
    // empty string.
    return B ? VA.Equals(*static_cast<const FString*>(B), ESearchCase::CaseSensitive) : VA.IsEmpty();
}

// Inside a list the string is quoted, since it may hold commas or parentheses; on its own it is
// written as it is.
void FStrProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject*, int32 PortFlags, UObject*) const
{
    const FString& Value = *static_cast<const FString*>(PropertyValue);
    if (PortFlags & PPF_Delimited) AppendQuoted(ValueStr, Value);
    else ValueStr += Value;
}

// Three forms are read: quoted text with escapes, bare text up to the next delimiter inside a
// list, and otherwise everything to the end. Only the quoted form can fail, and reading into a
// temporary keeps the old value then.
const TCHAR* FStrProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, UObject*, int32 PortFlags, FOutputDevice*) const
{
    FString& Value = *static_cast<FString*>(Data);
    if (*Buffer == '"')
    {
        FString Read;
        const TCHAR* After = ReadQuotedString(Buffer, Read);
        if (!After) return nullptr;
        Value = Read;
        return After;
    }
    if (PortFlags & PPF_Delimited)
    {
        FString Read;
        const TCHAR* After = ReadToken(Buffer, Read, true);
        // Bare elements may contain spaces, so the ones before the delimiter are cut off: "Red Sea
        // ,Blue" yields "Red Sea".
        Value = Read.TrimEnd();
        return After;
    }
    Value = FString(Buffer);
    // The whole text was taken, so the position returned is the terminator.
    return Buffer + std::strlen(Buffer);
}

bool FTextProperty::Identical(const void* A, const void* B, uint32) const
{
    const FText& VA = *static_cast<const FText*>(A);
    if (!B) return VA.IsEmpty();
    // Only the resulting strings are compared: two texts that come from different sources but read
    // the same count as equal.
    return VA.ToString().Equals(static_cast<const FText*>(B)->ToString(), ESearchCase::CaseSensitive);
}

void FTextProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject*, int32 PortFlags, UObject*) const
{
    FTextStringHelper::WriteToBuffer(ValueStr, *static_cast<const FText*>(PropertyValue), (PortFlags & PPF_Delimited) != 0);
}

const TCHAR* FTextProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, UObject*, int32 PortFlags, FOutputDevice* ErrorText) const
{
    // The text helper goes first because it knows the structured forms; a plain word in a list is
    // the fallback. Data is assigned only after a successful reading, so a failure leaves the old
    // text in place.
    const bool bDelimited = (PortFlags & PPF_Delimited) != 0;
    FText Read;
    if (const TCHAR* After = FTextStringHelper::ReadFromBuffer(Buffer, Read, nullptr, bDelimited))
    {
        *static_cast<FText*>(Data) = Read;
        return After;
    }
    // Inside a list an unquoted word is a text of its own.
    if (bDelimited && *Buffer != '"' && *Buffer != '\0')
    {
        FString Token;
        const TCHAR* After = ReadToken(Buffer, Token, true);
        // A broken NSLOCTEXT(...) or quoted text stays an error rather than becoming a word.
        if (After && !Token.TrimEnd().IsEmpty() && !Token.Contains(TEXT("(")) && !Token.Contains(TEXT("\"")))
        {
            *static_cast<FText*>(Data) = FText::FromString(Token.TrimEnd());
            return After;
        }
    }
    if (ErrorText) ErrorText->Logf(TEXT("Bad text value for %s"), *GetName());
    return nullptr;
}

bool FNameProperty::Identical(const void* A, const void* B, uint32) const
{
    const FName& VA = *static_cast<const FName*>(A);
    // A missing B stands for the name None.
    return B ? VA == *static_cast<const FName*>(B) : VA.IsNone();
}

void FNameProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject*, int32 PortFlags, UObject*) const
{
    const FString Text = static_cast<const FName*>(PropertyValue)->ToString();
    if (PortFlags & PPF_Delimited) AppendQuoted(ValueStr, Text);
    else ValueStr += Text;
}

// Reads the same three forms as a string property. The trim before the assignment applies to all
// of them, so trailing blanks are dropped even from a quoted name.
const TCHAR* FNameProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, UObject*, int32 PortFlags, FOutputDevice*) const
{
    FString Read;
    const TCHAR* After = nullptr;
    if (*Buffer == '"') After = ReadQuotedString(Buffer, Read);
    else if (PortFlags & PPF_Delimited) After = ReadToken(Buffer, Read, true);
    else
    {
        Read = FString(Buffer).TrimEnd();
        After = Buffer + std::strlen(Buffer);
    }
    if (!After) return nullptr;
    *static_cast<FName*>(Data) = FName(*Read.TrimEnd());
    return After;
}

// ---------------------------------------------------------------------------------------------
// Object references.

FString FObjectPropertyBase::GetExportPath(const UObject* Object, const UObject*, const UObject*, uint32)
{
    if (!Object) return TEXT("None");
    // Gives the class path followed by the object path in apostrophes, as in
    // /Script/M.C'/Game/A.B'. ParseObjectPropertyValue tracks the apostrophes to read this form
    // back.
    return Object->GetClass()->GetPathName() + TEXT("'") + Object->GetPathName() + TEXT("'");
}

void FObjectPropertyBase::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject* Parent, int32 PortFlags,
                                                UObject* ExportRootScope) const
{
    const UObject* Object = GetObjectPropertyValue(PropertyValue);
    const FString Path = GetExportPath(Object, Parent, ExportRootScope, PortFlags);
    // None stays bare even inside a list; a real path may hold delimiters and gets quotes.
    if ((PortFlags & PPF_Delimited) && Object) AppendQuoted(ValueStr, Path);
    else ValueStr += Path;
}

// Null is allowed, and a property without a class takes any object. FClassProperty has its own
// version that tests against MetaClass.
bool FObjectPropertyBase::AllowObject(const UObject* Object) const
{
    return !Object || !PropertyClass || Object->IsA(PropertyClass);
}

// Resolves a written reference for object and interface properties. The result is null for
// unreadable or unresolved text. Otherwise either bOutIsNone is set, for None or empty text, or
// OutObject is non-null; callers rely on that and use the object without another test. Buffer is a
// reference, so the caller's own pointer moves past leading blanks too. PropertyClass is not
// checked here.
const TCHAR* FObjectPropertyBase::ParseObjectPropertyValue(const FProperty* Property, UObject* OwnerObject, UClass* RequiredMetaClass,
                                                           uint32 PortFlags, const TCHAR*& Buffer, UObject*& OutObject, bool& bOutIsNone)
{
    bOutIsNone = false;
    OutObject = nullptr;
    Buffer = SkipWhitespace(Buffer);
    FString Text;
    const TCHAR* After = nullptr;
    if (*Buffer == '"') After = ReadQuotedString(Buffer, Text);
    else
    {
        // Up to a delimiter; a quoted path inside Class'...' may hold any character.
        After = Buffer;
        bool bInQuote = false;
        // Between apostrophes, blanks and commas belong to the path: Texture'/Game/My Pack/T.T',3
        // is read up to the comma behind the closing apostrophe.
        while (*After && (bInQuote || (*After != ',' && *After != ')' && *After != ' ' && *After != '\t')))
        {
            if (*After == '\'') bInQuote = !bInQuote;
            Text.AppendChar(*After++);
        }
    }
    if (!After) return nullptr;
    Text = Text.TrimStartAndEnd();
    if (Text.IsEmpty() || Text == TEXT("None"))
    {
        bOutIsNone = true;
        return After;
    }
    // A required metaclass narrows the search to class objects. Whether the class found derives
    // from it is for AllowObject to decide.
    UClass* FindClass = RequiredMetaClass ? UClass::StaticClass() : nullptr;
    UObject* Found = StaticFindObject(FindClass, nullptr, *Text);
    // The owner is tried as the outer only after the search without one has failed, and loading
    // comes last, so an object already in memory is preferred.
    if (!Found && OwnerObject) Found = StaticFindObject(FindClass, OwnerObject, *Text);
    if (!Found) Found = StaticLoadObject(FindClass, nullptr, *Text);
    if (!Found) return nullptr;
    OutObject = Found;
    return After;
}

// The type is checked after the object is resolved, so text that names nothing and an object of
// the wrong class give different messages. Data is written only when both steps succeed.
const TCHAR* FObjectPropertyBase::ImportText_Internal(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags,
                                                      FOutputDevice* ErrorText) const
{
    UObject* Object = nullptr;
    bool bIsNone = false;
    const FClassProperty* AsClass = CastField<FClassProperty>(this);
    const TCHAR* After = ParseObjectPropertyValue(this, OwnerObject, AsClass ? AsClass->MetaClass : nullptr, PortFlags, Buffer, Object, bIsNone);
    if (!After)
    {
        if (ErrorText) ErrorText->Logf(TEXT("No object found for %s: '%s'"), *GetName(), Buffer);
        return nullptr;
    }
    if (!bIsNone && !AllowObject(Object))
    {
        if (ErrorText) ErrorText->Logf(TEXT("%s is not a %s"), *Object->GetName(), PropertyClass ? *PropertyClass->GetName() : TEXT("None"));
        return nullptr;
    }
    SetObjectPropertyValue(Data, Object);
    return After;
}

bool FObjectProperty::Identical(const void* A, const void* B, uint32) const
{
    const UObject* VA = GetObjectPropertyValue(A);
    const UObject* VB = B ? GetObjectPropertyValue(B) : nullptr;
    // Only identity counts: two separate objects with equal contents are different values.
    return VA == VB;
}

FString FObjectProperty::GetCPPType(FString*, uint32) const
{
    // GetPrefixCPP supplies the letter in front of the name, so the class Actor becomes
    // TObjectPtr<AActor>.
    return FString(TEXT("TObjectPtr<")) + (PropertyClass ? PropertyClass->GetPrefixCPP() + PropertyClass->GetName() : FString(TEXT("UObject"))) +
           TEXT(">");
}

// PropertyClass is UClass because the value itself is a class object; MetaClass is the separate
// limit on which classes it may hold.
FClassProperty::FClassProperty(FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags, UClass* InMetaClass)
    : FObjectProperty(StaticClass(), InOwner, InName, InOffset, InFlags, UClass::StaticClass()), MetaClass(InMetaClass)
{
}

FString FClassProperty::GetCPPType(FString*, uint32) const
{
    // TSubclassOf needs both the wrapper flag and a metaclass to name; otherwise the plain pointer
    // type is reported.
    if (HasAnyPropertyFlags(CPF_UObjectWrapper) && MetaClass)
    {
        return FString(TEXT("TSubclassOf<")) + MetaClass->GetPrefixCPP() + MetaClass->GetName() + TEXT(">");
    }
    return TEXT("UClass*");
}

bool FClassProperty::AllowObject(const UObject* Object) const
{
    if (!Object) return true;
    // Must precede the cast below, since IsChildOf may only be called on an object known to be a
    // class.
    if (!Object->IsA(UClass::StaticClass())) return false;
    return !MetaClass || static_cast<const UClass*>(Object)->IsChildOf(MetaClass);
}

bool FWeakObjectProperty::Identical(const void* A, const void* B, uint32) const
{
    const FWeakObjectPtr& VA = *static_cast<const FWeakObjectPtr*>(A);
    // Without a B, a weak pointer counts as default as soon as it no longer leads to an object,
    // even if it was set before.
    return B ? VA == *static_cast<const FWeakObjectPtr*>(B) : !VA.IsValid(true);
}

FString FWeakObjectProperty::GetCPPType(FString*, uint32) const
{
    return FString(TEXT("TWeakObjectPtr<")) + (PropertyClass ? PropertyClass->GetPrefixCPP() + PropertyClass->GetName() : FString(TEXT("UObject"))) +
           TEXT(">");
}

bool FLazyObjectProperty::Identical(const void* A, const void* B, uint32) const
{
    const FLazyObjectPtr& VA = *static_cast<const FLazyObjectPtr*>(A);
    return B ? VA == *static_cast<const FLazyObjectPtr*>(B) : VA.IsNull();
}

FString FLazyObjectProperty::GetCPPType(FString*, uint32) const
{
    return FString(TEXT("TLazyObjectPtr<")) + (PropertyClass ? PropertyClass->GetPrefixCPP() + PropertyClass->GetName() : FString(TEXT("UObject"))) +
           TEXT(">");
}

bool FSoftObjectProperty::Identical(const void* A, const void* B, uint32) const
{
    const FSoftObjectPtr& VA = *static_cast<const FSoftObjectPtr*>(A);
    // The stored path decides, so a reference to an object that is not loaded still differs from
    // the default.
    return B ? VA == *static_cast<const FSoftObjectPtr*>(B) : VA.IsNull();
}

void FSoftObjectProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject*, int32 PortFlags, UObject*) const
{
    const FString Path = static_cast<const FSoftObjectPtr*>(PropertyValue)->ToString();
    // An empty path becomes a pair of quotes inside a list and the word None elsewhere. The
    // importer reads both back as an empty path.
    if (PortFlags & PPF_Delimited) AppendQuoted(ValueStr, Path);
    else ValueStr += Path.IsEmpty() ? FString(TEXT("None")) : Path;
}

// Stores a path without looking up or loading anything, so a path to an object that does not exist
// is accepted. An unquoted path ends at the first blank.
const TCHAR* FSoftObjectProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, UObject*, int32 PortFlags, FOutputDevice*) const
{
    FString Text;
    const TCHAR* After = nullptr;
    if (*Buffer == '"') After = ReadQuotedString(Buffer, Text);
    else After = ReadToken(Buffer, Text);
    if (!After) return nullptr;
    Text = Text.TrimStartAndEnd();
    int32 Quote = INDEX_NONE;
    // Strips the class from the Class'Path' form. For Texture'/Game/T.T' the apostrophe is at 7
    // and the length is 18, so 9 characters from position 8 are kept: /Game/T.T.
    if (Text.FindChar('\'', Quote) && Text.EndsWith(TEXT("'"))) Text = Text.Mid(Quote + 1, Text.Len() - Quote - 2);
    if (Text == TEXT("None")) Text.Empty();
    *static_cast<FSoftObjectPtr*>(Data) = FSoftObjectPath(Text);
    return After;
}

FString FSoftObjectProperty::GetCPPType(FString*, uint32) const
{
    return FString(TEXT("TSoftObjectPtr<")) + (PropertyClass ? PropertyClass->GetPrefixCPP() + PropertyClass->GetName() : FString(TEXT("UObject"))) +
           TEXT(">");
}

FSoftClassProperty::FSoftClassProperty(FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags, UClass* InMetaClass)
    : FSoftObjectProperty(StaticClass(), InOwner, InName, InOffset, InFlags, UClass::StaticClass()), MetaClass(InMetaClass)
{
}

FString FSoftClassProperty::GetCPPType(FString*, uint32) const
{
    return FString(TEXT("TSoftClassPtr<")) + (MetaClass ? MetaClass->GetPrefixCPP() + MetaClass->GetName() : FString(TEXT("UObject"))) + TEXT(">");
}

bool FInterfaceProperty::Identical(const void* A, const void* B, uint32) const
{
    const FScriptInterface& VA = *static_cast<const FScriptInterface*>(A);
    // The object alone decides; the interface address is not compared.
    return B ? VA.GetObject() == static_cast<const FScriptInterface*>(B)->GetObject() : VA.GetObject() == nullptr;
}

void FInterfaceProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject* Parent, int32 PortFlags,
                                               UObject* ExportRootScope) const
{
    const UObject* Object = static_cast<const FScriptInterface*>(PropertyValue)->GetObject();
    const FString Path = FObjectPropertyBase::GetExportPath(Object, Parent, ExportRootScope, PortFlags);
    if ((PortFlags & PPF_Delimited) && Object) AppendQuoted(ValueStr, Path);
    else ValueStr += Path;
}

FString FInterfaceProperty::GetCPPType(FString*, uint32) const
{
    return FString(TEXT("TScriptInterface<I")) + (InterfaceClass ? InterfaceClass->GetName() : FString(TEXT("Interface"))) + TEXT(">");
}

// Hands the object over by reference, so the collector can clear it. The interface address points
// into that object and has to go with it, or it would dangle.
void FInterfaceProperty::CollectReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const
{
    FScriptInterface& Interface = *static_cast<FScriptInterface*>(Value);
    Collector.AddReferencedObject(Interface.GetObjectRef(), Referencer, this);
    if (!Interface.GetObject()) Interface.SetInterface(nullptr);
}

// The address is never read from text: it is looked up on the resolved object, as a pointer means
// nothing in another run. An object without the interface is refused and Data keeps its value,
// while None resets object and address together.
const TCHAR* FInterfaceProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags,
                                                     FOutputDevice* ErrorText) const
{
    UObject* Object = nullptr;
    bool bIsNone = false;
    const TCHAR* After = FObjectPropertyBase::ParseObjectPropertyValue(this, OwnerObject, nullptr, PortFlags, Buffer, Object, bIsNone);
    if (!After) return nullptr;
    FScriptInterface& Interface = *static_cast<FScriptInterface*>(Data);
    if (bIsNone)
    {
        Interface = FScriptInterface();
        return After;
    }
    void* Address = Object->GetInterfaceAddress(InterfaceClass);
    if (!Address)
    {
        if (ErrorText) ErrorText->Logf(TEXT("%s does not implement %s"), *Object->GetName(), InterfaceClass ? *InterfaceClass->GetName() : TEXT("None"));
        return nullptr;
    }
    Interface = FScriptInterface(Object, Address);
    return After;
}

// ---------------------------------------------------------------------------------------------
// Delegates.

bool FDelegateProperty::Identical(const void* A, const void* B, uint32) const
{
    const FScriptDelegate& VA = *static_cast<const FScriptDelegate*>(A);
    // A missing B stands for an unbound delegate.
    return B ? VA == *static_cast<const FScriptDelegate*>(B) : !VA.IsBound();
}

void FDelegateProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject*, int32, UObject*) const
{
    ValueStr += static_cast<const FScriptDelegate*>(PropertyValue)->ToString();
}

FString FDelegateProperty::GetCPPType(FString*, uint32) const
{
    return TEXT("FScriptDelegate");
}

// Reads one binding, an object path and a function name joined by a dot, or None to unbind. The
// object has to be in memory already, as it is searched for but not loaded. Whether the function
// exists is not checked here.
static const TCHAR* ImportDelegateBinding(const TCHAR* Buffer, FScriptDelegate& Out)
{
    Buffer = SkipWhitespace(Buffer);
    FString Text;
    const TCHAR* After = *Buffer == '"' ? ReadQuotedString(Buffer, Text) : ReadToken(Buffer, Text);
    if (!After) return nullptr;
    if (Text == TEXT("None") || Text.IsEmpty())
    {
        Out.Unbind();
        return After;
    }
    int32 Dot = INDEX_NONE;
    // Object paths contain dots themselves, so the last one marks the function:
    // /Game/Map.Map.OnHit gives the object /Game/Map.Map and the function OnHit.
    if (!Text.FindLastChar('.', Dot)) return nullptr;
    UObject* Object = StaticFindObject(nullptr, nullptr, *Text.Left(Dot));
    if (!Object) return nullptr;
    Out.BindUFunction(Object, FName(*Text.Mid(Dot + 1)));
    return After;
}

const TCHAR* FDelegateProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, UObject*, int32, FOutputDevice*) const
{
    return ImportDelegateBinding(Buffer, *static_cast<FScriptDelegate*>(Data));
}

bool FMulticastInlineDelegateProperty::Identical(const void* A, const void* B, uint32) const
{
    const FMulticastScriptDelegate& VA = *static_cast<const FMulticastScriptDelegate*>(A);
    return B ? VA == *static_cast<const FMulticastScriptDelegate*>(B) : !VA.IsBound();
}

void FMulticastInlineDelegateProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject*, int32, UObject*) const
{
    ValueStr += static_cast<const FMulticastScriptDelegate*>(PropertyValue)->ToString();
}

FString FMulticastInlineDelegateProperty::GetCPPType(FString*, uint32) const
{
    return TEXT("FMulticastScriptDelegate");
}

const TCHAR* FMulticastInlineDelegateProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, UObject*, int32, FOutputDevice*) const
{
    FMulticastScriptDelegate& Delegate = *static_cast<FMulticastScriptDelegate*>(Data);
    Buffer = SkipWhitespace(Buffer);
    if (*Buffer != '(') return nullptr;
    ++Buffer;
    // The list replaces the old bindings, which are dropped before the first entry is read. A bad
    // entry therefore leaves only those read ahead of it.
    Delegate.Clear();
    for (;;)
    {
        Buffer = SkipWhitespace(Buffer);
        if (*Buffer == ')') return Buffer + 1;
        FScriptDelegate Binding;
        Buffer = ImportDelegateBinding(Buffer, Binding);
        if (!Buffer) return nullptr;
        // An entry written as None has no object and is skipped, and a repeated binding is added
        // once.
        if (Binding.GetUObjectEvenIfUnreachable()) Delegate.AddUnique(Binding);
        Buffer = SkipWhitespace(Buffer);
        if (*Buffer == ',') ++Buffer;
    }
}

// ---------------------------------------------------------------------------------------------
// Structs.

FStructProperty::FStructProperty(FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags, UScriptStruct* InStruct)
    : FProperty(StaticClass(), InOwner, InName, InOffset, InFlags, InStruct ? InStruct->GetStructureSize() : 0,
                InStruct ? InStruct->GetMinAlignment() : 1),
      Struct(InStruct)
{
}

bool FStructProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
    if (!B)
    {
        // Against a default value.
        std::vector<uint8> Default(static_cast<size_t>(Struct->GetStructureSize()) + 16);
        // A byte vector need not start on a 16-byte boundary, so the struct goes to the next one,
        // for which 16 spare bytes were reserved. An address with remainder 8 moves up by 8; one
        // with remainder 0 stays, thanks to the outer modulo.
        void* Aligned = Default.data() + (16 - reinterpret_cast<UPTRINT>(Default.data()) % 16) % 16;
        // This and DestroyStruct must enclose the comparison: members such as strings may own
        // memory that the vector would not release.
        Struct->InitializeStruct(Aligned);
        const bool bResult = Struct->CompareScriptStruct(A, Aligned, PortFlags);
        Struct->DestroyStruct(Aligned);
        return bResult;
    }
    return Struct->CompareScriptStruct(A, B, PortFlags);
}

// A struct passes DefaultValue on, whereas the container kinds below give their elements no
// default.
void FStructProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
                                            UObject* ExportRootScope) const
{
    Struct->ExportText(ValueStr, PropertyValue, DefaultValue, Parent, PortFlags, ExportRootScope);
}

FString FStructProperty::GetCPPType(FString*, uint32) const
{
    return Struct ? Struct->GetStructCPPName() : FString(TEXT("FUnknown"));
}

// Either source of references is enough: a native hook of the struct or reflected members that
// hold references. CollectReferences visits the same two.
bool FStructProperty::ContainsObjectReference() const
{
    if (!Struct) return false;
    if (Struct->HasStructFlags(STRUCT_AddStructReferencedObjects)) return true;
    return Struct->GetRefLink().Num() > 0;
}

// The hook and the reflected members are separate sources, and both have to be visited. Running
// one does not stand in for the other.
void FStructProperty::CollectReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const
{
    if (Struct->HasStructFlags(STRUCT_AddStructReferencedObjects) && Struct->GetCppStructOps())
    {
        Struct->GetCppStructOps()->AddStructReferencedObjects(Value, Collector);
    }
    for (FProperty* P : Struct->GetRefLink())
    {
        // Each element of a static array holds references of its own, so ArrayDim has to be walked
        // here.
        for (int32 I = 0; I < P->ArrayDim; ++I) P->CollectReferences(P->ContainerPtrToValuePtr<void>(Value, I), Collector, Referencer);
    }
}

const TCHAR* FStructProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags,
                                                  FOutputDevice* ErrorText) const
{
    return Struct->ImportText(Buffer, Data, OwnerObject, PortFlags, ErrorText, Struct->GetName());
}

// ---------------------------------------------------------------------------------------------
// Arrays.

void FArrayProperty::AddCppProperty(FProperty* Property)
{
    // OwnedInner keeps the property alive, while Inner is the plain pointer the other methods use.
    // Until this call Inner must not be relied on.
    OwnedInner.reset(Property);
    Inner = Property;
}

// Order counts: the same elements in another sequence make a different array. A null B stands for
// an empty one.
bool FArrayProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
    FScriptArrayHelper HA(this, A);
    if (!B) return HA.Num() == 0;
    FScriptArrayHelper HB(this, B);
    if (HA.Num() != HB.Num()) return false;
    for (int32 I = 0; I < HA.Num(); ++I)
    {
        if (!Inner->Identical(HA.GetRawPtr(I), HB.GetRawPtr(I), PortFlags)) return false;
    }
    return true;
}

void FArrayProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject* Parent, int32 PortFlags,
                                           UObject* ExportRootScope) const
{
    FScriptArrayHelper Helper(this, PropertyValue);
    ValueStr += TEXT("(");
    for (int32 I = 0; I < Helper.Num(); ++I)
    {
        if (I > 0) ValueStr += TEXT(",");
        // Elements are exported in full, without a default to compare with. PPF_Delimited makes
        // strings and names quote themselves, so their commas do not split the list.
        Inner->ExportTextItem_Direct(ValueStr, Helper.GetRawPtr(I), nullptr, Parent, PortFlags | PPF_Delimited, ExportRootScope);
    }
    ValueStr += TEXT(")");
}

FString FArrayProperty::GetCPPType(FString*, uint32) const
{
    return FString(TEXT("TArray<")) + (Inner ? Inner->GetCPPType() : FString()) + TEXT(">");
}

void FArrayProperty::CollectReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const
{
    FScriptArrayHelper Helper(this, Value);
    const int32 Num = Helper.Num();
    for (int32 I = 0; I < Num; ++I) Inner->CollectReferences(Helper.GetRawPtr(I), Collector, Referencer);
}

// Reads "(a,b,c)" and replaces the content. The old elements are gone before the first new one is
// read, so a failure leaves those added so far. A trailing comma is accepted: "(1,2,)" gives two
// elements.
const TCHAR* FArrayProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags,
                                                 FOutputDevice* ErrorText) const
{
    Buffer = SkipWhitespace(Buffer);
    if (*Buffer != '(')
    {
        if (ErrorText) ErrorText->Logf(TEXT("Array %s: expected '('"), *GetName());
        return nullptr;
    }
    ++Buffer;
    FScriptArrayHelper Helper(this, Data);
    Helper.EmptyValues();
    for (;;)
    {
        Buffer = SkipWhitespace(Buffer);
        if (*Buffer == ')') return Buffer + 1;
        if (!*Buffer) return nullptr;
        const int32 Index = Helper.AddValue();
        // The pointer is fetched after AddValue, since growing the array may move its storage.
        Buffer = Inner->ImportText_Direct(Buffer, Helper.GetRawPtr(Index), OwnerObject, PortFlags | PPF_Delimited, ErrorText);
        if (!Buffer) return nullptr;
        Buffer = SkipWhitespace(Buffer);
        if (*Buffer == ',') ++Buffer;
        else if (*Buffer != ')') return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Sets.

void FSetProperty::AddCppProperty(FProperty* Property)
{
    OwnedElement.reset(Property);
    ElementProp = Property;
}

// Order does not count. With equal numbers of elements, it is enough to find each element of A in
// B.
bool FSetProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
    FScriptSetHelper HA(this, A);
    if (!B) return HA.Num() == 0;
    FScriptSetHelper HB(this, B);
    if (HA.Num() != HB.Num()) return false;
    for (int32 I = 0; I < HA.GetMaxIndex(); ++I)
    {
        // Removed elements leave holes, so the loop runs to GetMaxIndex and skips them; Num counts
        // only the elements present.
        if (!HA.IsValidIndex(I)) continue;
        const int32 Other = HB.FindElementIndex(HA.GetElementPtr(I));
        // The lookup uses the container's own equality; Identical still has to agree under
        // PortFlags.
        if (Other == INDEX_NONE || !ElementProp->Identical(HA.GetElementPtr(I), HB.GetElementPtr(Other), PortFlags)) return false;
    }
    return true;
}

void FSetProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject* Parent, int32 PortFlags,
                                         UObject* ExportRootScope) const
{
    FScriptSetHelper Helper(this, PropertyValue);
    ValueStr += TEXT("(");
    // The index cannot tell which element is first, because slot 0 may be a hole, so a flag
    // decides on the comma.
    bool bFirst = true;
    for (int32 I = 0; I < Helper.GetMaxIndex(); ++I)
    {
        if (!Helper.IsValidIndex(I)) continue;
        if (!bFirst) ValueStr += TEXT(",");
        bFirst = false;
        ElementProp->ExportTextItem_Direct(ValueStr, Helper.GetElementPtr(I), nullptr, Parent, PortFlags | PPF_Delimited, ExportRootScope);
    }
    ValueStr += TEXT(")");
}

FString FSetProperty::GetCPPType(FString*, uint32) const
{
    return FString(TEXT("TSet<")) + (ElementProp ? ElementProp->GetCPPType() : FString()) + TEXT(">");
}

void FSetProperty::CollectReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const
{
    FScriptSetHelper Helper(this, Value);
    bool bChanged = false;
    for (int32 I = 0; I < Helper.GetMaxIndex(); ++I)
    {
        if (!Helper.IsValidIndex(I)) continue;
        uint8* Element = Helper.GetElementPtr(I);
        // The hash is taken before the collector sees the element, because the collector may
        // overwrite its reference. A different hash afterwards means the element sits in the wrong
        // place. Kinds without a hash use 0, as asking them would log an error.
        const uint32 Before = ElementProp->HasAnyPropertyFlags(CPF_HasGetValueTypeHash) ? ElementProp->GetValueTypeHash(Element) : 0;
        // A rise in this count, say from 4 to 5, is how the loop learns that this element lost a
        // reference.
        const int32 ClearedBefore = Collector.GetNumClearedReferences();
        ElementProp->CollectReferences(Element, Collector, Referencer);
        // An element whose object is gone goes with it (it would merge with other such elements).
        if (Collector.GetNumClearedReferences() != ClearedBefore)
        {
            Helper.RemoveAt(I);
            // The element is gone after RemoveAt, so its hash must not be read below.
            continue;
        }
        if (ElementProp->HasAnyPropertyFlags(CPF_HasGetValueTypeHash) && ElementProp->GetValueTypeHash(Element) != Before) bChanged = true;
    }
    // A reference pointed elsewhere changes the element's hash.
    if (bChanged) Ops->Rehash(Value);
}

// Reads "(a,b,c)" and replaces the content. A new element is staged with a default value and
// filled in place; only the Rehash at the closing parenthesis enters it into the set. Hashing it
// before the import had written it would file it under the wrong value, and duplicates could not
// be noticed.
const TCHAR* FSetProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags,
                                               FOutputDevice* ErrorText) const
{
    Buffer = SkipWhitespace(Buffer);
    if (*Buffer != '(') return nullptr;
    ++Buffer;
    FScriptSetHelper Helper(this, Data);
    Helper.EmptyElements();
    for (;;)
    {
        Buffer = SkipWhitespace(Buffer);
        if (*Buffer == ')')
        {
            Helper.Rehash();
            return Buffer + 1;
        }
        if (!*Buffer) return nullptr;
        const int32 Index = Helper.AddDefaultValue_Invalid_NeedsRehash();
        Buffer = ElementProp->ImportText_Direct(Buffer, Helper.GetElementPtr(Index), OwnerObject, PortFlags | PPF_Delimited, ErrorText);
        if (!Buffer) return nullptr;
        Buffer = SkipWhitespace(Buffer);
        if (*Buffer == ',') ++Buffer;
        else if (*Buffer != ')') return nullptr;
    }
}

// InSet is const so that read-only users such as Identical can build a helper. The methods that
// change the set may be called only if the set behind the pointer is writable.
FScriptSetHelper::FScriptSetHelper(const FSetProperty* InProperty, const void* InSet)
    : TScriptSparseContainerHelper(InProperty->GetOps(), InSet), Property(InProperty), ElementProp(InProperty->ElementProp)
{
}

// Commits what is still staged, so leaving the scope without calling Rehash does not lose
// elements.
FScriptSetHelper::~FScriptSetHelper()
{
    Rehash();
}

// An index may name a staged element or one in the set, and the lambda is the way to the latter. A
// pointer to a staged element is good only until Rehash moves it into the set.
uint8* FScriptSetHelper::GetElementPtr(int32 Index)
{
    return GetSlotPtr(Index, [this](int32 Live) { return Ops->GetElement(Container, Live); });
}
void FScriptSetHelper::EmptyElements(int32 Slack)
{
    // Staged elements live outside the container and must be dropped too, or the next Rehash would
    // add them to the emptied set.
    DropStaged([this](uint8* Element) { ElementProp->DestroyValue(Element); });
    Ops->Empty(Container, Slack);
}
// The element stays outside the set until Rehash, so lookups do not see it and its value may still
// be overwritten. AllocateElement gives raw storage, hence the initialization before it is staged.
int32 FScriptSetHelper::AddDefaultValue_Invalid_NeedsRehash()
{
    uint8* Element = AllocateElement(ElementProp->GetSize());
    ElementProp->InitializeValue(Element);
    return Stage(Element);
}
void FScriptSetHelper::Rehash()
{
    AddStagedAndRehash([this](uint8* Element) { ElementProp->DestroyValue(Element); });
}
// An equal element already in the set is kept and its index returned. The search covers only the
// container, not elements still staged.
int32 FScriptSetHelper::AddElement(const void* Element)
{
    const int32 Existing = Ops->Find(Container, Element);
    if (Existing != INDEX_NONE) return Existing;
    uint8* Temp = AllocateElement(ElementProp->GetSize());
    ElementProp->InitializeValue(Temp);
    // Element belongs to the caller and must not be moved from, so a temporary copy is moved into
    // the set instead. The copy needs an initialized target.
    ElementProp->CopySingleValue(Temp, Element);
    const int32 Index = Ops->AddMove(Container, Temp);
    // AddMove takes the contents but leaves an object behind, which has to be destroyed before its
    // memory is freed.
    ElementProp->DestroyValue(Temp);
    FreeElement(Temp);
    return Index;
}
int32 FScriptSetHelper::FindElementIndex(const void* Element) const
{
    return Ops->Find(Container, Element);
}

// ---------------------------------------------------------------------------------------------
// Maps.

void FMapProperty::AddCppProperty(FProperty* Property)
{
    // Only the order of calls tells the two apart: the first property becomes the key, a later one
    // the value. Both are owned by the map property.
    if (!KeyProp)
    {
        OwnedKey.reset(Property);
        KeyProp = Property;
    }
    else
    {
        OwnedValue.reset(Property);
        ValueProp = Property;
    }
}

// Looks up each key of A in B and compares the values found. Keys are unique within a map, so with
// equal counts a match for every entry of A leaves nothing extra in B.
bool FMapProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
    FScriptMapHelper HA(this, A);
    if (!B) return HA.Num() == 0;
    FScriptMapHelper HB(this, B);
    if (HA.Num() != HB.Num()) return false;
    for (int32 I = 0; I < HA.GetMaxIndex(); ++I)
    {
        if (!HA.IsValidIndex(I)) continue;
        const int32 Other = HB.FindMapIndexWithKey(HA.GetKeyPtr(I));
        if (Other == INDEX_NONE || !ValueProp->Identical(HA.GetValuePtr(I), HB.GetValuePtr(Other), PortFlags)) return false;
    }
    return true;
}

// Writes a list of pairs, each in its own parentheses: two string keys with numbers give
// (("a",1),("b",2)).
void FMapProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject* Parent, int32 PortFlags,
                                         UObject* ExportRootScope) const
{
    FScriptMapHelper Helper(this, PropertyValue);
    ValueStr += TEXT("(");
    bool bFirst = true;
    for (int32 I = 0; I < Helper.GetMaxIndex(); ++I)
    {
        if (!Helper.IsValidIndex(I)) continue;
        if (!bFirst) ValueStr += TEXT(",");
        bFirst = false;
        ValueStr += TEXT("(");
        KeyProp->ExportTextItem_Direct(ValueStr, Helper.GetKeyPtr(I), nullptr, Parent, PortFlags | PPF_Delimited, ExportRootScope);
        ValueStr += TEXT(",");
        ValueProp->ExportTextItem_Direct(ValueStr, Helper.GetValuePtr(I), nullptr, Parent, PortFlags | PPF_Delimited, ExportRootScope);
        ValueStr += TEXT(")");
    }
    ValueStr += TEXT(")");
}

FString FMapProperty::GetCPPType(FString*, uint32) const
{
    return FString(TEXT("TMap<")) + (KeyProp ? KeyProp->GetCPPType() : FString()) + TEXT(", ") + (ValueProp ? ValueProp->GetCPPType() : FString()) +
           TEXT(">");
}

bool FMapProperty::ContainsObjectReference() const
{
    return (KeyProp && KeyProp->ContainsObjectReference()) || (ValueProp && ValueProp->ContainsObjectReference());
}

void FMapProperty::CollectReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const
{
    FScriptMapHelper Helper(this, Value);
    // Asked once, before the loop: a side that holds no references is skipped for every entry.
    const bool bKeyRefs = KeyProp->ContainsObjectReference();
    const bool bValueRefs = ValueProp->ContainsObjectReference();
    bool bChanged = false;
    for (int32 I = 0; I < Helper.GetMaxIndex(); ++I)
    {
        if (!Helper.IsValidIndex(I)) continue;
        if (bKeyRefs)
        {
            uint8* Key = Helper.GetKeyPtr(I);
            const uint32 Before = KeyProp->HasAnyPropertyFlags(CPF_HasGetValueTypeHash) ? KeyProp->GetValueTypeHash(Key) : 0;
            const int32 ClearedBefore = Collector.GetNumClearedReferences();
            KeyProp->CollectReferences(Key, Collector, Referencer);
            // An entry whose key's object is gone goes with it (it would merge with other such entries).
            if (Collector.GetNumClearedReferences() != ClearedBefore)
            {
                Helper.RemoveAt(I);
                // The value went with the entry, so neither the key's hash nor the value may be
                // touched after the removal.
                continue;
            }
            if (KeyProp->HasAnyPropertyFlags(CPF_HasGetValueTypeHash) && KeyProp->GetValueTypeHash(Key) != Before) bChanged = true;
        }
        // Values take no part in the hash, so a reference changed here needs no rehash.
        if (bValueRefs) ValueProp->CollectReferences(Helper.GetValuePtr(I), Collector, Referencer);
    }
    if (bChanged) Ops->Rehash(Value);
}

// Reads the list of pairs the export writes and replaces the content. Punctuation inside a pair is
// strict: a missing comma or closing parenthesis fails the import. A comma behind the last pair is
// accepted, as the loop then meets the closing parenthesis.
const TCHAR* FMapProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags,
                                               FOutputDevice* ErrorText) const
{
    Buffer = SkipWhitespace(Buffer);
    if (*Buffer != '(') return nullptr;
    ++Buffer;
    FScriptMapHelper Helper(this, Data);
    Helper.EmptyValues();
    for (;;)
    {
        Buffer = SkipWhitespace(Buffer);
        if (*Buffer == ')')
        {
            // Enters the staged pairs into the map now that their keys are final.
            Helper.Rehash();
            return Buffer + 1;
        }
        if (*Buffer != '(') return nullptr;
        ++Buffer;
        // The index names the staged pair until the Rehash, and both the key and the value pointer
        // are taken through it.
        const int32 Index = Helper.AddDefaultValue_Invalid_NeedsRehash();
        Buffer = KeyProp->ImportText_Direct(SkipWhitespace(Buffer), Helper.GetKeyPtr(Index), OwnerObject, PortFlags | PPF_Delimited, ErrorText);
        if (!Buffer) return nullptr;
        Buffer = SkipWhitespace(Buffer);
        if (*Buffer != ',') return nullptr;
        Buffer = ValueProp->ImportText_Direct(SkipWhitespace(Buffer + 1), Helper.GetValuePtr(Index), OwnerObject, PortFlags | PPF_Delimited,
                                              ErrorText);
        if (!Buffer) return nullptr;
        Buffer = SkipWhitespace(Buffer);
        if (*Buffer != ')') return nullptr;
        Buffer = SkipWhitespace(Buffer + 1);
        if (*Buffer == ',') ++Buffer;
        else if (*Buffer != ')') return nullptr;
    }
}

FScriptMapHelper::FScriptMapHelper(const FMapProperty* InProperty, const void* InMap)
    : TScriptSparseContainerHelper(InProperty->GetOps(), InMap), Property(InProperty), KeyProp(InProperty->KeyProp),
      ValueProp(InProperty->ValueProp)
{
}

FScriptMapHelper::~FScriptMapHelper()
{
    // As with sets, pairs still staged are committed when the helper goes out of scope.
    Rehash();
}

uint8* FScriptMapHelper::GetPairPtr(int32 Index)
{
    return GetSlotPtr(Index, [this](int32 Live) { return Ops->GetPair(Container, Live); });
}
void FScriptMapHelper::EmptyValues(int32 Slack)
{
    // Staged pairs lie outside the map and are destroyed here, so that a later Rehash does not
    // bring them back.
    DropStaged([this](uint8* Pair) { Ops->DestructPair(Pair); });
    Ops->Empty(Container, Slack);
}
int32 FScriptMapHelper::AddDefaultValue_Invalid_NeedsRehash()
{
    // A pair is one block of PairSize bytes, with the key at its start and the value at
    // ValueOffset. ConstructPair turns the raw block into a pair that can be assigned to and later
    // destructed.
    uint8* Pair = AllocateElement(Ops->PairSize);
    Ops->ConstructPair(Pair);
    return Stage(Pair);
}
void FScriptMapHelper::Rehash()
{
    AddStagedAndRehash([this](uint8* Pair) { Ops->DestructPair(Pair); });
}
// Copies key and value into a temporary pair and moves that in, so the caller's originals stay
// intact. Unlike FScriptSetHelper::AddElement it makes no lookup first; a key already present is
// left to AddMove.
int32 FScriptMapHelper::AddPair(const void* Key, const void* Value)
{
    uint8* Pair = AllocateElement(Ops->PairSize);
    Ops->ConstructPair(Pair);
    KeyProp->CopySingleValue(Pair, Key);
    ValueProp->CopySingleValue(Pair + Ops->ValueOffset, Value);
    const int32 Index = Ops->AddMove(Container, Pair);
    Ops->DestructPair(Pair);
    FreeElement(Pair);
    return Index;
}
int32 FScriptMapHelper::FindMapIndexWithKey(const void* Key) const
{
    return Ops->FindKey(Container, Key);
}

// ---------------------------------------------------------------------------------------------
// Optionals.

void FOptionalProperty::SetValueProperty(FProperty* Property)
{
    OwnedValue.reset(Property);
    ValueProperty = Property;
}

// Both sides must agree on being set before a value is read. A null B counts as unset, and two
// unset optionals are equal without looking at a value that neither has.
bool FOptionalProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
    const bool bSetA = IsSet(A);
    const bool bSetB = B && IsSet(B);
    if (bSetA != bSetB) return false;
    if (!bSetA) return true;
    return ValueProperty->Identical(GetValuePointerForRead(A), GetValuePointerForRead(B), PortFlags);
}

void FOptionalProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void*, UObject* Parent, int32 PortFlags,
                                              UObject* ExportRootScope) const
{
    if (!IsSet(PropertyValue))
    {
        ValueStr += TEXT("None");
        return;
    }
    // The value is written as in a list, so a string that holds the word None comes out in quotes
    // and does not look like an unset optional.
    ValueProperty->ExportTextItem_Direct(ValueStr, GetValuePointerForRead(PropertyValue), nullptr, Parent, PortFlags | PPF_Delimited, ExportRootScope);
}

FString FOptionalProperty::GetCPPType(FString*, uint32) const
{
    return FString(TEXT("TOptional<")) + (ValueProperty ? ValueProperty->GetCPPType() : FString()) + TEXT(">");
}

void FOptionalProperty::CollectReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const
{
    // An unset optional gives a null pointer here and has nothing to report.
    if (void* Inner = GetValuePointerForReplaceIfSet(Value)) ValueProperty->CollectReferences(Inner, Collector, Referencer);
}

const TCHAR* FOptionalProperty::ImportText_Internal(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags,
                                                    FOutputDevice* ErrorText) const
{
    Buffer = SkipWhitespace(Buffer);
    // "None" (or nothing before the delimiter): unset.
    if (!*Buffer || *Buffer == ',' || *Buffer == ')')
    {
        MarkUnset(Data);
        // Nothing is consumed: the delimiter belongs to the enclosing list, whose loop still has
        // to see it.
        return Buffer;
    }
    // The character behind None must end the word, or a value such as NoneSuch would be read as
    // unset.
    if (std::strncmp(Buffer, "None", 4) == 0 && (Buffer[4] == 0 || Buffer[4] == ',' || Buffer[4] == ')' || Buffer[4] == ' '))
    {
        MarkUnset(Data);
        return Buffer + 4;
    }
    // The optional is set before its value is read, because ValueProperty needs an initialized
    // value to write into. If that import fails, the optional remains set.
    void* Value = MarkSetAndGetInitializedValuePointerToReplace(Data);
    return ValueProperty->ImportText_Direct(Buffer, Value, OwnerObject, PortFlags | PPF_Delimited, ErrorText);
}

// ---------------------------------------------------------------------------------------------
// References inside struct values.

void FReferenceCollector::AddPropertyReferences(const UStruct* Struct, void* Data, const UObject* ReferencingObject)
{
    // Covers the reflected references only; the native hook that
    // FStructProperty::CollectReferences runs is not called here. A null struct or null data is
    // ignored.
    if (!Struct || !Data) return;
    for (FProperty* P : Struct->GetRefLink())
    {
        for (int32 I = 0; I < P->ArrayDim; ++I) P->CollectReferences(P->ContainerPtrToValuePtr<void>(Data, I), *this, ReferencingObject);
    }
}
