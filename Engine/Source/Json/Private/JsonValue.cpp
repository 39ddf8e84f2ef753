/*
 * Converts JSON values from one kind to another on request, compares them deeply, frees nested
 * trees without deep recursion, and makes the shared and the lazily parsed values. The As getters
 * call the matching TryGet method and, when it fails, log an error and return a default. Small
 * integer reads go through the 64-bit ones, which by default round the double reading; strings and
 * numbers override those to keep integers exact. A raw value keeps its text, parses it on the
 * first read and forwards reads to the result.
 */
#include "Dom/JsonValue.h"

#include "Dom/JsonObject.h"
#include "Serialization/JsonReader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Rounds to the nearest integer, halves away from zero, and checks that the result fits T.
template <typename T>
bool RoundInto(double Number, T& OutNumber)
{
    // NaN would pass both range comparisons below, since each is false for it, and converting it
    // to an integer is undefined.
    if (!std::isfinite(Number))
    {
        return false;
    }
    const double Rounded = std::round(Number);
    // Compare against powers of two that a double holds exactly: the largest value of a 64-bit
    // type converted to double would round up past the range.
    const double Lowest = std::is_signed_v<T> ? -std::ldexp(1.0, std::numeric_limits<T>::digits) : 0.0;
    // For int64, digits is 63, so the accepted range runs from -2^63 up to but not including 2^63;
    // for uint64 it is 64. A reading of -0.4 rounds to negative zero, which is not below 0.0 and
    // gives 0, while -0.5 rounds to -1 and fails for an unsigned type.
    const double UpperExclusive = std::ldexp(1.0, std::numeric_limits<T>::digits);
    if (Rounded < Lowest || Rounded >= UpperExclusive)
    {
        return false;
    }
    OutNumber = static_cast<T>(Rounded);
    return true;
}

// Narrows a 64-bit read to a smaller integer type, failing when the value does not fit.
template <typename T, typename Wide>
bool NarrowInto(Wide Value, T& OutNumber)
{
    // Callers pair signed targets with int64 and unsigned ones with uint64, so widening the limits
    // loses nothing and the comparisons never mix signs. For uint8, 255 fits and 256 fails.
    if (Value < static_cast<Wide>(std::numeric_limits<T>::lowest()) || Value > static_cast<Wide>(std::numeric_limits<T>::max()))
    {
        return false;
    }
    OutNumber = static_cast<T>(Value);
    return true;
}

// Integer text: an optional sign and decimal digits only.
template <typename T>
bool ParseIntegerText(std::string_view Text, T& OutNumber)
{
    // std::from_chars takes a minus sign but no plus sign, so the plus is dropped here. The check
    // after it keeps "+-5" from being read as -5.
    if (!Text.empty() && Text.front() == '+')
    {
        Text.remove_prefix(1);
        if (!Text.empty() && Text.front() == '-')
        {
            return false;
        }
    }
    if (Text.empty())
    {
        return false;
    }
    const char* Begin = Text.data();
    const char* End = Text.data() + Text.size();
    const auto [Ptr, Error] = std::from_chars(Begin, End, OutNumber);
    // Stopping before the end means other characters follow the digits, as in "2.5" or "12abc".
    // Such text is not integer text, even though its leading digits were read.
    return Error == std::errc() && Ptr == End;
}

// The engine's string-to-bool: true, yes and on (any case), or a number that is not zero.
bool StringToBool(const FString& Text)
{
    if (Text.Equals(TEXT("true"), ESearchCase::IgnoreCase) || Text.Equals(TEXT("yes"), ESearchCase::IgnoreCase) ||
        Text.Equals(TEXT("on"), ESearchCase::IgnoreCase))
    {
        return true;
    }
    if (Text.Equals(TEXT("false"), ESearchCase::IgnoreCase) || Text.Equals(TEXT("no"), ESearchCase::IgnoreCase) ||
        Text.Equals(TEXT("off"), ESearchCase::IgnoreCase))
    {
        return false;
    }
    // Text that is neither a known word nor a number counts as false, and so do NaN and infinity;
    // "0.5" counts as true.
    double Number = 0.0;
    return LexConv::TryParseDouble(Text, Number) && std::isfinite(Number) && Number != 0.0;
}

// AsArray returns a reference, so its fallback needs an array that outlives the call.
const TArray<TSharedPtr<FJsonValue>>& EmptyArray()
{
    static const TArray<TSharedPtr<FJsonValue>> Empty;
    return Empty;
}

// Plays the same part for AsObject: a lasting null pointer that a reference can bind to.
const TSharedPtr<FJsonObject>& NullObject()
{
    static const TSharedPtr<FJsonObject> Null;
    return Null;
}
}

const TCHAR* LexToString(EJson Type)
{
    switch (Type)
    {
    case EJson::None: return TEXT("None");
    case EJson::Null: return TEXT("Null");
    case EJson::String: return TEXT("String");
    case EJson::Number: return TEXT("Number");
    case EJson::Boolean: return TEXT("Boolean");
    case EJson::Array: return TEXT("Array");
    case EJson::Object: return TEXT("Object");
    }
    // Reached only for a number outside the enumeration, such as one made by a cast.
    return TEXT("None");
}

void FJsonValue::ErrorMessage(const TCHAR* WantedType) const
{
    UE_LOG(LogJson, Error, TEXT("Json Value of type '%s' used as a '%s'."), *GetType(), WantedType);
}

double FJsonValue::AsNumber() const
{
    double Number = 0.0;
    if (!TryGetNumber(Number))
    {
        ErrorMessage(TEXT("Number"));
        return 0.0;
    }
    return Number;
}

FString FJsonValue::AsString() const
{
    FString Text;
    if (!TryGetString(Text))
    {
        ErrorMessage(TEXT("String"));
        return FString();
    }
    return Text;
}

bool FJsonValue::AsBool() const
{
    bool bValue = false;
    if (!TryGetBool(bValue))
    {
        ErrorMessage(TEXT("Boolean"));
        return false;
    }
    return bValue;
}

const TArray<TSharedPtr<FJsonValue>>& FJsonValue::AsArray() const
{
    const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
    if (!TryGetArray(Array) || Array == nullptr)
    {
        ErrorMessage(TEXT("Array"));
        return EmptyArray();
    }
    return *Array;
}

// The result can be null even without a logged error, because an object value may itself hold a
// null pointer. Callers must test it before use.
const TSharedPtr<FJsonObject>& FJsonValue::AsObject() const
{
    const TSharedPtr<FJsonObject>* Object = nullptr;
    if (!TryGetObject(Object) || Object == nullptr)
    {
        ErrorMessage(TEXT("Object"));
        return NullObject();
    }
    return *Object;
}

bool FJsonValue::TryGetNumber(float& OutNumber) const
{
    double Number = 0.0;
    if (!TryGetNumber(Number))
    {
        return false;
    }
    // The double is rounded to float precision, so 16777217 reads as 16777216.
    OutNumber = static_cast<float>(Number);
    return true;
}

// The default integer read rounds the double reading, so 2.5 gives 3 and -2.5 gives -3. A double
// holds whole numbers without gaps only up to 2^53, which is why the kinds that can hold longer
// integers override this.
bool FJsonValue::TryGetNumber(int64& OutNumber) const
{
    double Number = 0.0;
    return TryGetNumber(Number) && RoundInto(Number, OutNumber);
}

bool FJsonValue::TryGetNumber(uint64& OutNumber) const
{
    double Number = 0.0;
    return TryGetNumber(Number) && RoundInto(Number, OutNumber);
}

// Reading through int64 first keeps an override's exact result and leaves only the range to check.
// Rounding happens before that check: 127.4 becomes 127 and fits, 127.5 becomes 128 and fails.
bool FJsonValue::TryGetNumber(int8& OutNumber) const
{
    int64 Wide = 0;
    return TryGetNumber(Wide) && NarrowInto(Wide, OutNumber);
}

bool FJsonValue::TryGetNumber(int16& OutNumber) const
{
    int64 Wide = 0;
    return TryGetNumber(Wide) && NarrowInto(Wide, OutNumber);
}

bool FJsonValue::TryGetNumber(int32& OutNumber) const
{
    int64 Wide = 0;
    return TryGetNumber(Wide) && NarrowInto(Wide, OutNumber);
}

// The unsigned reads go through uint64, so a negative integer such as -1 is refused there, before
// any narrowing could wrap it to 255.
bool FJsonValue::TryGetNumber(uint8& OutNumber) const
{
    uint64 Wide = 0;
    return TryGetNumber(Wide) && NarrowInto(Wide, OutNumber);
}

bool FJsonValue::TryGetNumber(uint16& OutNumber) const
{
    uint64 Wide = 0;
    return TryGetNumber(Wide) && NarrowInto(Wide, OutNumber);
}

bool FJsonValue::TryGetNumber(uint32& OutNumber) const
{
    uint64 Wide = 0;
    return TryGetNumber(Wide) && NarrowInto(Wide, OutNumber);
}

// Deep equality with no conversion between kinds: the number 1 and the string "1" differ. It calls
// itself once per nesting level, so the stack it needs grows with the depth of the values.
bool FJsonValue::CompareEqual(const FJsonValue& Lhs, const FJsonValue& Rhs)
{
    if (Lhs.Type != Rhs.Type)
    {
        return false;
    }
    switch (Lhs.Type)
    {
    case EJson::None:
    case EJson::Null:
        return true;
    case EJson::String:
    {
        FString A, B;
        Lhs.TryGetString(A);
        Rhs.TryGetString(B);
        return A.Equals(B, ESearchCase::CaseSensitive);
    }
    case EJson::Number:
    {
        double A = 0.0, B = 0.0;
        Lhs.TryGetNumber(A);
        Rhs.TryGetNumber(B);
        // Numbers compare by their double readings, so 1 and 1.0 are equal however they are
        // stored, and NaN equals nothing, itself included.
        return A == B;
    }
    case EJson::Boolean:
    {
        bool A = false, B = false;
        Lhs.TryGetBool(A);
        Rhs.TryGetBool(B);
        return A == B;
    }
    case EJson::Array:
    {
        const TArray<TSharedPtr<FJsonValue>>* A = nullptr;
        const TArray<TSharedPtr<FJsonValue>>* B = nullptr;
        Lhs.TryGetArray(A);
        Rhs.TryGetArray(B);
        if (A == nullptr || B == nullptr || A->Num() != B->Num())
        {
            // Covers three cases: both missing gives true, one missing gives false, and two arrays
            // of different length have different addresses, which gives false.
            return A == B;
        }
        for (int32 Index = 0; Index < A->Num(); ++Index)
        {
            const TSharedPtr<FJsonValue>& ElementA = (*A)[Index];
            const TSharedPtr<FJsonValue>& ElementB = (*B)[Index];
            if (!ElementA || !ElementB)
            {
                // Null pointers may sit among the elements. Two of them match, one beside a real
                // value does not, and neither may reach the dereference below.
                if (ElementA != ElementB)
                {
                    return false;
                }
                continue;
            }
            if (!CompareEqual(*ElementA, *ElementB))
            {
                return false;
            }
        }
        return true;
    }
    case EJson::Object:
    {
        const TSharedPtr<FJsonObject>* A = nullptr;
        const TSharedPtr<FJsonObject>* B = nullptr;
        Lhs.TryGetObject(A);
        Rhs.TryGetObject(B);
        const FJsonObject* ObjectA = A ? A->get() : nullptr;
        const FJsonObject* ObjectB = B ? B->get() : nullptr;
        if (ObjectA == nullptr || ObjectB == nullptr)
        {
            return ObjectA == ObjectB;
        }
        // With equal counts and unique names, finding each name of A in B is enough, and no second
        // pass from B to A is needed. The order of the members does not matter.
        if (ObjectA->Values.Num() != ObjectB->Values.Num())
        {
            return false;
        }
        for (const FJsonObjectMember& Member : ObjectA->Values)
        {
            const TSharedPtr<FJsonValue>* Other = ObjectB->Values.Find(Member.Key);
            if (Other == nullptr)
            {
                return false;
            }
            if (!Member.Value || !*Other)
            {
                if (Member.Value != *Other)
                {
                    return false;
                }
                continue;
            }
            if (!CompareEqual(*Member.Value, **Other))
            {
                return false;
            }
        }
        return true;
    }
    }
    return false;
}

// --- String -------------------------------------------------------------------------------------

bool FJsonValueString::TryGetString(FString& OutString) const
{
    OutString = Value;
    return true;
}

// OutNumber is written only after both the numeric test and the parse succeed, so a failed read
// leaves the caller's number alone.
bool FJsonValueString::TryGetNumber(double& OutNumber) const
{
    if (!Value.IsNumeric())
    {
        return false;
    }
    double Number = 0.0;
    if (!LexConv::TryParseDouble(Value, Number))
    {
        return false;
    }
    OutNumber = Number;
    return true;
}

// Integer text is read digit by digit, so "9007199254740993" keeps its last digit, which a double
// would lose. Other text falls back to the rounded double reading, where "2.5" gives 3.
// "9223372036854775808" is too large for the first way, and the second refuses it too, because
// 2^63 is the excluded upper bound.
bool FJsonValueString::TryGetNumber(int64& OutNumber) const
{
    if (ParseIntegerText(Value.View(), OutNumber))
    {
        return true;
    }
    return FJsonValue::TryGetNumber(OutNumber);
}

bool FJsonValueString::TryGetNumber(uint64& OutNumber) const
{
    // std::from_chars accepts no minus sign for an unsigned type, so "-5" goes to the fallback,
    // which refuses it as below zero.
    if (ParseIntegerText(Value.View(), OutNumber))
    {
        return true;
    }
    return FJsonValue::TryGetNumber(OutNumber);
}

// Reading a string as a boolean never fails: text that is not recognised gives false, and the call
// still reports success.
bool FJsonValueString::TryGetBool(bool& OutBool) const
{
    OutBool = StringToBool(Value);
    return true;
}

// --- Number -------------------------------------------------------------------------------------

bool FJsonValueNumber::TryGetNumber(double& OutNumber) const
{
    OutNumber = Value;
    return true;
}

bool FJsonValueNumber::TryGetNumber(int64& OutNumber) const
{
    // Exact tells how ExactBits is to be read: as a signed integer, as an unsigned one, or not at
    // all, in which case the double is rounded instead.
    if (Exact == EExact::Signed)
    {
        OutNumber = static_cast<int64>(ExactBits);
        return true;
    }
    if (Exact == EExact::Unsigned)
    {
        // An unsigned 9223372036854775808 is one past the largest int64 and would turn negative in
        // the cast.
        if (ExactBits > static_cast<uint64>(std::numeric_limits<int64>::max()))
        {
            return false;
        }
        OutNumber = static_cast<int64>(ExactBits);
        return true;
    }
    return FJsonValue::TryGetNumber(OutNumber);
}

bool FJsonValueNumber::TryGetNumber(uint64& OutNumber) const
{
    if (Exact == EExact::Unsigned)
    {
        OutNumber = ExactBits;
        return true;
    }
    if (Exact == EExact::Signed)
    {
        // The bits of a signed -1, read as unsigned, would be 18446744073709551615, so the sign is
        // tested before they are handed out.
        if (static_cast<int64>(ExactBits) < 0)
        {
            return false;
        }
        OutNumber = ExactBits;
        return true;
    }
    return FJsonValue::TryGetNumber(OutNumber);
}

bool FJsonValueNumber::TryGetString(FString& OutString) const
{
    // A 64-bit integer takes at most 20 characters and the shortest form of a double at most 24,
    // so the conversions below cannot run out of room and their error code is not checked.
    char Buffer[64];
    std::to_chars_result Result{};
    if (Exact == EExact::Signed)
    {
        Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), static_cast<int64>(ExactBits));
    }
    else if (Exact == EExact::Unsigned)
    {
        Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), ExactBits);
    }
    else if (std::isfinite(Value) && std::trunc(Value) == Value && std::fabs(Value) <= 9007199254740992.0)
    {
        // Whole numbers a double holds exactly read as their digits ("1000000", not "1e+06").
        Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), static_cast<int64>(Value));
    }
    else
    {
        // Without a precision, std::to_chars writes the shortest text that reads back as the same
        // double, so 0.1 gives "0.1". NaN and infinity also come here and give words, not digits.
        Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
    }
    OutString = FString(Buffer, static_cast<int32>(Result.ptr - Buffer));
    return true;
}

bool FJsonValueNumber::TryGetBool(bool& OutBool) const
{
    // Anything but zero is true, fractions such as 0.5 included.
    OutBool = Value != 0.0;
    return true;
}

// --- Boolean ------------------------------------------------------------------------------------

bool FJsonValueBoolean::TryGetNumber(double& OutNumber) const
{
    OutNumber = Value ? 1.0 : 0.0;
    return true;
}

bool FJsonValueBoolean::TryGetString(FString& OutString) const
{
    OutString = Value ? TEXT("true") : TEXT("false");
    return true;
}

bool FJsonValueBoolean::TryGetBool(bool& OutBool) const
{
    OutBool = Value;
    return true;
}

// --- Array and object ---------------------------------------------------------------------------

namespace
{
// Nested arrays and objects are destroyed from a list, not by recursion: the outermost destruction
// on a thread takes what each nested one hands over.
// Values destroyed while the thread ends (after the list itself, by other thread-local or static
// objects) go at once.
thread_local bool GDeferredReleaseGone = false;
// The values waiting for release on one thread. Its destructor raises a separate flag, because the
// list must not be touched once it is gone, while a plain bool can still be read.
struct FDeferredRelease
{
    ~FDeferredRelease() { GDeferredReleaseGone = true; }
    // Pointers to const void can hold both values and objects; the control block still runs the
    // right destructor.
    std::vector<std::shared_ptr<const void>> Pending;
    bool bDraining = false;
};
// Each thread has its own list, so no lock is needed.
thread_local FDeferredRelease GDeferredRelease;

// Drops one reference without letting destructors nest. For [[[1]]], the outer array hands over
// the middle one and the loop releases it; the middle one's destructor calls back here, only
// queues the inner array and returns; the loop then takes the inner one. The stack stays shallow
// however deep the nesting is.
void ReleaseNested(std::shared_ptr<const void> Value)
{
    // When the list is gone, the parameter itself drops the reference on return, so nested values
    // are then released by recursion.
    if (!Value || GDeferredReleaseGone) return;
    FDeferredRelease& Release = GDeferredRelease;
    Release.Pending.push_back(std::move(Value));
    if (Release.bDraining) return;
    Release.bDraining = true;
    while (!Release.Pending.empty())
    {
        // The pointer leaves the list before it is released, because the destructor it may run can
        // push more entries, and that can move the vector's storage.
        std::shared_ptr<const void> Last = std::move(Release.Pending.back());
        Release.Pending.pop_back();
        Last.reset();
    }
    Release.bDraining = false;
}
}

FJsonValueArray::~FJsonValueArray()
{
    for (TSharedPtr<FJsonValue>& Element : Value) ReleaseNested(std::move(Element));
}

FJsonValueObject::~FJsonValueObject()
{
    // This hands over the object itself; its member values come back to the same list when their
    // own destructors run.
    ReleaseNested(std::move(Value));
}

// The pointer refers to the array inside this value, so it is valid only while the value lives.
// The non-const overload lets callers change that array in place.
bool FJsonValueArray::TryGetArray(const TArray<TSharedPtr<FJsonValue>>*& OutArray) const
{
    OutArray = &Value;
    return true;
}

bool FJsonValueArray::TryGetArray(TArray<TSharedPtr<FJsonValue>>*& OutArray)
{
    OutArray = &Value;
    return true;
}

bool FJsonValueObject::TryGetObject(const TSharedPtr<FJsonObject>*& OutObject) const
{
    OutObject = &Value;
    return true;
}

bool FJsonValueObject::TryGetObject(TSharedPtr<FJsonObject>*& OutObject)
{
    OutObject = &Value;
    return true;
}

// ---------------------------------------------------------------------------------------------

FJsonValueRaw::FJsonValueRaw(EJson InType, std::string_view InText, char* const& Storage)
    : Text(Storage), Length(InText.size())
{
    Type = InType;
    // An empty view may hold a null pointer, which std::memcpy must not be given even for zero
    // bytes. No terminator is stored, so Length alone marks the end of the text.
    if (Length > 0)
    {
        std::memcpy(Text, InText.data(), Length);
    }
}

// Parses the text once, on the first read. Threads that arrive meanwhile wait in std::call_once,
// and later calls return the same value.
FJsonValue& FJsonValueRaw::Parsed() const
{
    std::call_once(ParseOnce, [this]
    {
        FString Error;
        TSharedPtr<FJsonValue> Read;
        // The text must also have the kind given at construction: "[1]" marked as Object parses
        // well but is refused. Value is set to a null value then, so the dereference at the end
        // holds on failure too.
        if (!TW::Json::ParseText(FString(GetText()), Read, Error) || !Read || Read->Type != Type)
        {
            UE_LOG(LogJson, Error, TEXT("Raw JSON value does not read as %s (%s); it reads as null."), LexToString(Type),
                   Error.IsEmpty() ? TEXT("another kind") : *Error);
            Read = TW::Json::MakeJsonShared<FJsonValueNull>();
        }
        Value = std::move(Read);
        // Stored after Value with release order, so a thread that sees true through an acquire
        // load also sees the finished value.
        bParsed.store(true, std::memory_order_release);
    });
    return *Value;
}

bool FJsonValueRaw::TryGetNumber(double& OutNumber) const
{
    return static_cast<const FJsonValue&>(Parsed()).TryGetNumber(OutNumber);
}

// The 64-bit reads are forwarded one by one, because the base version would go through double and
// turn 9007199254740993 into 9007199254740992.
bool FJsonValueRaw::TryGetNumber(int64& OutNumber) const
{
    return static_cast<const FJsonValue&>(Parsed()).TryGetNumber(OutNumber);
}

bool FJsonValueRaw::TryGetNumber(uint64& OutNumber) const
{
    return static_cast<const FJsonValue&>(Parsed()).TryGetNumber(OutNumber);
}

bool FJsonValueRaw::TryGetString(FString& OutString) const
{
    return Parsed().TryGetString(OutString);
}

bool FJsonValueRaw::TryGetBool(bool& OutBool) const
{
    return Parsed().TryGetBool(OutBool);
}

bool FJsonValueRaw::TryGetArray(const TArray<TSharedPtr<FJsonValue>>*& OutArray) const
{
    return static_cast<const FJsonValue&>(Parsed()).TryGetArray(OutArray);
}

// Changes made through this pointer land in the parsed value; the stored text is not rewritten
// here.
bool FJsonValueRaw::TryGetArray(TArray<TSharedPtr<FJsonValue>>*& OutArray)
{
    return Parsed().TryGetArray(OutArray);
}

bool FJsonValueRaw::TryGetObject(const TSharedPtr<FJsonObject>*& OutObject) const
{
    return static_cast<const FJsonValue&>(Parsed()).TryGetObject(OutObject);
}

bool FJsonValueRaw::TryGetObject(TSharedPtr<FJsonObject>*& OutObject)
{
    return Parsed().TryGetObject(OutObject);
}

FString FJsonValueRaw::GetType() const
{
    // Answers from the kind given at construction without parsing, so it stays the same even if
    // the text later reads as null.
    return LexToString(Type);
}

namespace
{
// Allocates each block with Extra bytes after the object and tells where they begin, so that a
// value and its text share one block. The shared pointer's control block is the only object
// ever allocated through it.
template <typename T>
struct TTrailingBytesAllocator
{
    using value_type = T;

    TTrailingBytesAllocator(size_t InExtra, char** InTrailing) : Extra(InExtra), Trailing(InTrailing) {}
    // std::allocate_shared converts the allocator to the type of its control block, so the extra
    // size and the report address must both carry over.
    template <typename U>
    TTrailingBytesAllocator(const TTrailingBytesAllocator<U>& Other) : Extra(Other.Extra), Trailing(Other.Trailing)
    {
    }

    // With a control block of 80 bytes and a text of 20, this asks for 100 bytes and reports the
    // address 80 bytes in. Blocks that are small enough and need no stricter alignment come from
    // the pool, others from the heap.
    T* allocate(size_t Count)
    {
        const size_t Bytes = Count * sizeof(T) + Extra;
        char* Block = static_cast<char*>(Bytes <= TW::Json::FJsonBlockPool::MaxBlockSize && alignof(T) <= TW::Json::FJsonBlockPool::Granule
                                             ? TW::Json::FJsonBlockPool::Allocate(Bytes)
                                             : ::operator new(Bytes));
        *Trailing = Block + Count * sizeof(T);
        return reinterpret_cast<T*>(Block);
    }

    void deallocate(T* Pointer, size_t Count) noexcept
    {
        // The size and the test must match those in allocate, so that a block goes back to where
        // it came from. Trailing must not be used here: it pointed at a local variable of
        // MakeRawValue, which has long ended.
        const size_t Bytes = Count * sizeof(T) + Extra;
        if (Bytes <= TW::Json::FJsonBlockPool::MaxBlockSize && alignof(T) <= TW::Json::FJsonBlockPool::Granule)
        {
            TW::Json::FJsonBlockPool::Free(Pointer, Bytes);
            return;
        }
        ::operator delete(Pointer);
    }

    template <typename U>
    bool operator==(const TTrailingBytesAllocator<U>& Other) const noexcept
    {
        // Equal allocators can free each other's blocks, and only the extra size decides that.
        return Extra == Other.Extra;
    }

    size_t Extra = 0;
    char** Trailing = nullptr;
};
}

TSharedPtr<FJsonValue> TW::Json::MakeRawValue(EJson Type, std::string_view Text)
{
    char* Storage = nullptr;
    // Storage is still null when this call begins. The allocator fills it in while getting the
    // block, and the constructor, which takes it by reference, reads it after that.
    return std::allocate_shared<FJsonValueRaw>(TTrailingBytesAllocator<FJsonValueRaw>(Text.size(), &Storage), Type, Text, Storage);
}

namespace TW::Json
{
// The caller must keep Value between FirstSharedInteger and LastSharedInteger, as it is not
// checked here: FirstSharedInteger gives index 0, and a number outside the range would index past
// the table. The table is built on the first call, and one entry may appear in many trees at once.
const TSharedPtr<FJsonValue>& SharedInteger(int64 Value)
{
    static const std::vector<TSharedPtr<FJsonValue>> Integers = []
    {
        std::vector<TSharedPtr<FJsonValue>> Made;
        Made.reserve(static_cast<size_t>(LastSharedInteger - FirstSharedInteger + 1));
        for (int64 I = FirstSharedInteger; I <= LastSharedInteger; ++I) Made.push_back(MakeJsonShared<FJsonValueNumber>(I));
        return Made;
    }();
    return Integers[static_cast<size_t>(Value - FirstSharedInteger)];
}

// Both values are made on the first call and live until the program ends, so returning references
// is enough.
const TSharedPtr<FJsonValue>& SharedBoolean(bool bValue)
{
    static const TSharedPtr<FJsonValue> True = MakeJsonShared<FJsonValueBoolean>(true);
    static const TSharedPtr<FJsonValue> False = MakeJsonShared<FJsonValueBoolean>(false);
    return bValue ? True : False;
}

const TSharedPtr<FJsonValue>& SharedNull()
{
    static const TSharedPtr<FJsonValue> Null = MakeJsonShared<FJsonValueNull>();
    return Null;
}
}
