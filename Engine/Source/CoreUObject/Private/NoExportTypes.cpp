/*
 * Registers the engine's basic math, color, time, identifier and random stream structs with the
 * reflection system, and gives some of them a compact text form. The registrations tie each
 * property name to a member or, for private members, to a byte offset checked at compile time. The
 * text functions pass their components to one helper, which appends them in a common format.
 */
#include "UObject/NoExportTypes.h"

#include <cstddef>
#include <initializer_list>
#include <utility>

namespace
{
// Appends to the string and doesn't clear it, so text already there is kept. Components appear in
// the order given: 1, 2.5 and 0 become (X=1.000000,Y=2.500000,Z=0.000000). %f prints six decimals,
// so smaller fractions are rounded away.
void AppendComponents(FString& Out, std::initializer_list<std::pair<const TCHAR*, double>> Components)
{
    Out += TEXT("(");
    bool bFirst = true;
    for (const auto& [Name, Value] : Components)
    {
        // The comma goes before each component except the first, which avoids a trailing one.
        if (!bFirst) Out += TEXT(",");
        bFirst = false;
        Out += FString::Printf(TEXT("%s=%f"), Name, Value);
    }
    Out += TEXT(")");
}

// Members the types keep private sit where their layout puts them: a lone 64-bit tick count, and
// the random stream's two 32-bit seeds in declaration order.
static_assert(std::is_standard_layout_v<FDateTime> && sizeof(FDateTime) == sizeof(int64), "FDateTime is its tick count");
// This pins down the size and layout behind offset 0 in the FTimespan registration; a second
// member would stop the build.
static_assert(std::is_standard_layout_v<FTimespan> && sizeof(FTimespan) == sizeof(int64), "FTimespan is its tick count");
// These conditions support the offsets 0 and sizeof(int32) used when the stream is registered
// below.
static_assert(std::is_standard_layout_v<FRandomStream> && sizeof(FRandomStream) == 2 * sizeof(int32),
              "FRandomStream is its initial and current seed");
}

// These overloads differ in the struct type they take. Each returns true to report that it wrote
// the text, and none of them uses the unnamed integer argument.
bool ExportStructTextItem(FString& ValueStr, const FVector& V, int32)
{
    AppendComponents(ValueStr, {{TEXT("X"), V.X}, {TEXT("Y"), V.Y}, {TEXT("Z"), V.Z}});
    return true;
}
bool ExportStructTextItem(FString& ValueStr, const FVector2D& V, int32)
{
    AppendComponents(ValueStr, {{TEXT("X"), V.X}, {TEXT("Y"), V.Y}});
    return true;
}
bool ExportStructTextItem(FString& ValueStr, const FVector4& V, int32)
{
    AppendComponents(ValueStr, {{TEXT("X"), V.X}, {TEXT("Y"), V.Y}, {TEXT("Z"), V.Z}, {TEXT("W"), V.W}});
    return true;
}
// The angles are written in the order Pitch, Yaw, Roll, the same order in which FRotator's
// properties are registered.
bool ExportStructTextItem(FString& ValueStr, const FRotator& V, int32)
{
    AppendComponents(ValueStr, {{TEXT("Pitch"), V.Pitch}, {TEXT("Yaw"), V.Yaw}, {TEXT("Roll"), V.Roll}});
    return true;
}
bool ExportStructTextItem(FString& ValueStr, const FQuat& V, int32)
{
    AppendComponents(ValueStr, {{TEXT("X"), V.X}, {TEXT("Y"), V.Y}, {TEXT("Z"), V.Z}, {TEXT("W"), V.W}});
    return true;
}
bool ExportStructTextItem(FString& ValueStr, const FLinearColor& V, int32)
{
    AppendComponents(ValueStr, {{TEXT("R"), V.R}, {TEXT("G"), V.G}, {TEXT("B"), V.B}, {TEXT("A"), V.A}});
    return true;
}

// The properties are bound through member pointers, so renaming or removing a member breaks the
// build here. The strings are the reflected names; FJsonObjectConverter looks for them as written
// and then with a lower-case first letter.
IMPLEMENT_STRUCT(FGuid)
    .Property("A", &FGuid::A, CPF_SaveGame | CPF_Edit)
    .Property("B", &FGuid::B, CPF_SaveGame | CPF_Edit)
    .Property("C", &FGuid::C, CPF_SaveGame | CPF_Edit)
    .Property("D", &FGuid::D, CPF_SaveGame | CPF_Edit);

// Both flags are set on each property, so a caller that filters by CPF_SaveGame or by CPF_Edit
// still gets the complete vector.
IMPLEMENT_STRUCT(FVector)
    .Property("X", &FVector::X, CPF_SaveGame | CPF_Edit)
    .Property("Y", &FVector::Y, CPF_SaveGame | CPF_Edit)
    .Property("Z", &FVector::Z, CPF_SaveGame | CPF_Edit);

IMPLEMENT_STRUCT(FVector2D)
    .Property("X", &FVector2D::X, CPF_SaveGame | CPF_Edit)
    .Property("Y", &FVector2D::Y, CPF_SaveGame | CPF_Edit);

IMPLEMENT_STRUCT(FVector4)
    .Property("X", &FVector4::X, CPF_SaveGame | CPF_Edit)
    .Property("Y", &FVector4::Y, CPF_SaveGame | CPF_Edit)
    .Property("Z", &FVector4::Z, CPF_SaveGame | CPF_Edit)
    .Property("W", &FVector4::W, CPF_SaveGame | CPF_Edit);

IMPLEMENT_STRUCT(FRotator)
    .Property("Pitch", &FRotator::Pitch, CPF_SaveGame | CPF_Edit)
    .Property("Yaw", &FRotator::Yaw, CPF_SaveGame | CPF_Edit)
    .Property("Roll", &FRotator::Roll, CPF_SaveGame | CPF_Edit);

IMPLEMENT_STRUCT(FQuat)
    .Property("X", &FQuat::X, CPF_SaveGame | CPF_Edit)
    .Property("Y", &FQuat::Y, CPF_SaveGame | CPF_Edit)
    .Property("Z", &FQuat::Z, CPF_SaveGame | CPF_Edit)
    .Property("W", &FQuat::W, CPF_SaveGame | CPF_Edit);

IMPLEMENT_STRUCT(FTransform)
    .Property("Rotation", &FTransform::Rotation, CPF_SaveGame | CPF_Edit)
    .Property("Translation", &FTransform::Translation, CPF_SaveGame | CPF_Edit)
    .Property("Scale3D", &FTransform::Scale3D, CPF_SaveGame | CPF_Edit);

// The validity flag is registered with the corners, so copying or saving the properties keeps it
// together with them. The reflected name is IsValid here and bIsValid in FBox2D, each following
// its own member.
IMPLEMENT_STRUCT(FBox)
    .Property("Min", &FBox::Min, CPF_SaveGame | CPF_Edit)
    .Property("Max", &FBox::Max, CPF_SaveGame | CPF_Edit)
    .Property("IsValid", &FBox::IsValid, CPF_SaveGame | CPF_Edit);

IMPLEMENT_STRUCT(FBox2D)
    .Property("Min", &FBox2D::Min, CPF_SaveGame | CPF_Edit)
    .Property("Max", &FBox2D::Max, CPF_SaveGame | CPF_Edit)
    .Property("bIsValid", &FBox2D::bIsValid, CPF_SaveGame | CPF_Edit);

IMPLEMENT_STRUCT(FIntPoint)
    .Property("X", &FIntPoint::X, CPF_SaveGame | CPF_Edit)
    .Property("Y", &FIntPoint::Y, CPF_SaveGame | CPF_Edit);

IMPLEMENT_STRUCT(FIntVector)
    .Property("X", &FIntVector::X, CPF_SaveGame | CPF_Edit)
    .Property("Y", &FIntVector::Y, CPF_SaveGame | CPF_Edit)
    .Property("Z", &FIntVector::Z, CPF_SaveGame | CPF_Edit);

// The channels are registered as B, G, R, A, unlike FLinearColor's R, G, B, A. Access by name
// isn't affected, but code that relies on iteration order sees the difference.
IMPLEMENT_STRUCT(FColor)
    .Property("B", &FColor::B, CPF_SaveGame | CPF_Edit)
    .Property("G", &FColor::G, CPF_SaveGame | CPF_Edit)
    .Property("R", &FColor::R, CPF_SaveGame | CPF_Edit)
    .Property("A", &FColor::A, CPF_SaveGame | CPF_Edit);

IMPLEMENT_STRUCT(FLinearColor)
    .Property("R", &FLinearColor::R, CPF_SaveGame | CPF_Edit)
    .Property("G", &FLinearColor::G, CPF_SaveGame | CPF_Edit)
    .Property("B", &FLinearColor::B, CPF_SaveGame | CPF_Edit)
    .Property("A", &FLinearColor::A, CPF_SaveGame | CPF_Edit);

// The tick count is private, so it is registered by type and offset instead of by member pointer.
// Offset 0 is right because the struct is exactly one int64 in size.
IMPLEMENT_STRUCT(FDateTime)
    .PropertyAt<int64>(TEXT("Ticks"), 0, CPF_SaveGame | CPF_Edit);

IMPLEMENT_STRUCT(FTimespan)
    .PropertyAt<int64>(TEXT("Ticks"), 0, CPF_SaveGame | CPF_Edit);

// InitialSeed is at offset 0 and Seed directly behind it at offset 4. They are registered with
// different signedness, int32 and uint32, but have the same size.
IMPLEMENT_STRUCT(FRandomStream)
    .PropertyAt<int32>(TEXT("InitialSeed"), 0, CPF_SaveGame | CPF_Edit)
    .PropertyAt<uint32>(TEXT("Seed"), static_cast<int32>(sizeof(int32)), CPF_SaveGame | CPF_Edit);

// The enumerators are registered under short names without the EAxis scope.
IMPLEMENT_ENUM(EAxis::Type)
    .Value("None", EAxis::None)
    .Value("X", EAxis::X)
    .Value("Y", EAxis::Y)
    .Value("Z", EAxis::Z);
