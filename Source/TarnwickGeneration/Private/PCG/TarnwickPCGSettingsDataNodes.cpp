/*
 * Turns values typed into node settings into PCG data. One element builds an attribute set from
 * text columns: BuildAttributeSet checks names and lengths, WriteSettingsAttribute picks a parser
 * by type, and WriteSettingsColumn parses a column and stores it. Errors travel back as text to
 * the element, which logs them and outputs nothing. The other element turns a list of offsets into
 * points with bounds, seeds and metadata entries.
 */
#include "PCG/TarnwickPCGSettingsDataNodes.h"

#include "PCGContext.h"
#include "PCGData.h"
#include "PCGPoint.h"
#include "UObject/ReflectionBuilder.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace
{
// The whole text as one finite number (leading and trailing blanks allowed).
TOptional<double> ParseSettingsNumber(const FString& Text)
{
    const std::string Narrow = Text.TrimStartAndEnd().ToStdString();
    // Needed because strtod consumes nothing from an empty text, which would pass the end test
    // below and read as 0.
    if (Narrow.empty()) return {};
    char* End = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an older error would
    // be mistaken for one of this call.
    errno = 0;
    const double Value = std::strtod(Narrow.c_str(), &End);
    // The end test refuses trailing text such as "12abc", ERANGE refuses "1e999", and the finite
    // test refuses "inf" and "nan", which strtod accepts.
    if (End != Narrow.c_str() + Narrow.size() || errno == ERANGE || !std::isfinite(Value)) return {};
    return Value;
}

// Works like ParseSettingsNumber, with Min and Max both allowed. The base is fixed at 10, so "010"
// reads as 10, while "0x10" and "1.5" stop early and are refused.
TOptional<int64> ParseSettingsInteger(const FString& Text, int64 Min, int64 Max)
{
    const std::string Narrow = Text.TrimStartAndEnd().ToStdString();
    if (Narrow.empty()) return {};
    char* End = nullptr;
    errno = 0;
    const long long Value = std::strtoll(Narrow.c_str(), &End, 10);
    if (End != Narrow.c_str() + Narrow.size() || errno == ERANGE || Value < Min || Value > Max) return {};
    return static_cast<int64>(Value);
}

// "X, Y[, Z]" with exactly Count components.
TOptional<TArray<double>> ParseSettingsComponents(const FString& Text, int32 Count)
{
    TArray<FString> Parts;
    // Empty parts are kept, so "1,,3" counts as three parts and then fails on the blank one
    // instead of passing as two components.
    Text.ParseIntoArray(Parts, TEXT(","), false);
    if (Parts.Num() != Count) return {};
    TArray<double> Components;
    for (const FString& Part : Parts)
    {
        const TOptional<double> Value = ParseSettingsNumber(Part);
        if (!Value) return {};
        Components.Add(*Value);
    }
    return Components;
}

// Makes the column and writes one value per entry; false when a value does not read as T.
template <typename T, typename ParseT>
bool WriteSettingsColumn(UPCGMetadata& Target, const FTarnwickPCGSettingsAttribute& Column, ParseT&& Parse, int32& BadIndex)
{
    // All values are parsed before the attribute is created, so a bad value leaves no partly
    // filled column in the target.
    TArray<T> Parsed;
    for (int32 Index = 0; Index < Column.Values.Num(); ++Index)
    {
        TOptional<T> Value = Parse(Column.Values[Index]);
        if (!Value)
        {
            BadIndex = Index;
            return false;
        }
        Parsed.Add(MoveTemp(*Value));
    }
    FPCGMetadataAttribute<T>* Attribute = Target.CreateAttribute<T>(Column.Name, T{});
    if (!Attribute)
    {
        // INDEX_NONE tells the caller that the creation failed and not a particular value.
        BadIndex = INDEX_NONE;
        return false;
    }
    // The position of a value serves as its entry key, which ties row i of one column to row i of
    // the others. BuildAttributeSet adds the matching entries afterwards.
    for (int32 Index = 0; Index < Parsed.Num(); ++Index) Attribute->SetValue(Index, Parsed[Index]);
    return true;
}

// Each case supplies a parser that returns an unset optional for text it refuses. A new type needs
// its own case here, otherwise it ends in the default branch.
bool WriteSettingsAttribute(UPCGMetadata& Target, const FTarnwickPCGSettingsAttribute& Column, FString& Error)
{
    int32 BadIndex = INDEX_NONE;
    bool bWritten = false;
    switch (Column.Type)
    {
    case EPCGMetadataTypes::Float:
        bWritten = WriteSettingsColumn<float>(Target, Column, [](const FString& Text) -> TOptional<float> {
            const TOptional<double> Value = ParseSettingsNumber(Text);
            // Keeps the narrowing within float's range, whose largest value is about 3.4028e38;
            // 1e39, for example, is a valid double but is refused here.
            if (!Value || std::abs(*Value) > 3.4e38) return {};
            return static_cast<float>(*Value);
        }, BadIndex);
        break;
    case EPCGMetadataTypes::Double:
        bWritten = WriteSettingsColumn<double>(Target, Column, ParseSettingsNumber, BadIndex);
        break;
    case EPCGMetadataTypes::Integer32:
        bWritten = WriteSettingsColumn<int32>(Target, Column, [](const FString& Text) -> TOptional<int32> {
            const TOptional<int64> Value = ParseSettingsInteger(Text, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max());
            if (!Value) return {};
            return static_cast<int32>(*Value);
        }, BadIndex);
        break;
    case EPCGMetadataTypes::Integer64:
        bWritten = WriteSettingsColumn<int64>(Target, Column, [](const FString& Text) { return ParseSettingsInteger(Text, std::numeric_limits<int64>::min(), std::numeric_limits<int64>::max()); }, BadIndex);
        break;
    case EPCGMetadataTypes::Boolean:
        bWritten = WriteSettingsColumn<bool>(Target, Column, [](const FString& Text) -> TOptional<bool> {
            const FString Trimmed = Text.TrimStartAndEnd();
            if (Trimmed == TEXT("true")) return true;
            if (Trimmed == TEXT("false")) return false;
            // The braces give an unset optional, not false: a text such as "yes" is an error and
            // does not quietly become false.
            return {};
        }, BadIndex);
        break;
    case EPCGMetadataTypes::String:
        // Any text is valid here and is stored untrimmed, so blanks around it are part of the
        // value.
        bWritten = WriteSettingsColumn<FString>(Target, Column, [](const FString& Text) { return TOptional<FString>(Text); }, BadIndex);
        break;
    case EPCGMetadataTypes::Name:
        bWritten = WriteSettingsColumn<FName>(Target, Column, [](const FString& Text) { return TOptional<FName>(FName(*Text)); }, BadIndex);
        break;
    case EPCGMetadataTypes::SoftObjectPath:
        bWritten = WriteSettingsColumn<FSoftObjectPath>(Target, Column, [](const FString& Text) -> TOptional<FSoftObjectPath> {
            const FSoftObjectPath Path(Text.TrimStartAndEnd());
            // Blank text gives a null path and is refused, so an empty reference cannot be stored
            // through this column type.
            if (Path.IsNull()) return {};
            return Path;
        }, BadIndex);
        break;
    case EPCGMetadataTypes::Vector2:
        bWritten = WriteSettingsColumn<FVector2D>(Target, Column, [](const FString& Text) -> TOptional<FVector2D> {
            const TOptional<TArray<double>> Parts = ParseSettingsComponents(Text, 2);
            if (!Parts) return {};
            return FVector2D((*Parts)[0], (*Parts)[1]);
        }, BadIndex);
        break;
    case EPCGMetadataTypes::Vector:
        bWritten = WriteSettingsColumn<FVector>(Target, Column, [](const FString& Text) -> TOptional<FVector> {
            const TOptional<TArray<double>> Parts = ParseSettingsComponents(Text, 3);
            if (!Parts) return {};
            return FVector((*Parts)[0], (*Parts)[1], (*Parts)[2]);
        }, BadIndex);
        break;
    default:
        Error = FString::Printf(TEXT("Attribute '%s' has a type a settings attribute cannot hold."), *Column.Name.ToString());
        // Returns at once because Error is already set, and the code after the switch would
        // replace it with a message about creation.
        return false;
    }
    if (!bWritten)
    {
        // The test has to come first, since BadIndex is used as an index into Values in the other
        // branch.
        Error = BadIndex == INDEX_NONE
                    ? FString::Printf(TEXT("Attribute '%s' could not be created."), *Column.Name.ToString())
                    : FString::Printf(TEXT("Attribute '%s' value %d ('%s') does not read as its type."), *Column.Name.ToString(), BadIndex,
                                      *Column.Values[BadIndex]);
    }
    return bWritten;
}

class FTarnwickPCGCreateAttributeSetElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        const auto* Settings = Context->GetInputSettings<UTarnwickPCGCreateAttributeSetSettings>();
        if (!Settings) return true;
        UPCGParamData* Output = Context->NewData<UPCGParamData>();
        FString Error;
        // On failure Output may already hold some columns; it is never added to the output data,
        // so nothing downstream sees them.
        if (!TarnwickPCGSettingsData::BuildAttributeSet(Settings->Attributes, *Output->MutableMetadata(), Error))
        {
            PCGLog::LogMessage(Context, ELogVerbosity::Error, Error + TEXT(" No attribute set is output."));
            return true;
        }
        // The nodes downstream resolve paths among the objects in memory.
        for (const FTarnwickPCGSettingsAttribute& Column : Settings->Attributes)
        {
            if (Column.Type != EPCGMetadataTypes::SoftObjectPath) continue;
            for (const FString& Value : Column.Values)
            {
                // Trimmed exactly as in the column parser, so the path loaded is the path stored.
                const FSoftObjectPath Path(Value.TrimStartAndEnd());
                if (!Path.TryLoad())
                {
                    // A failed load is only a warning: the attribute set is still output with the
                    // path in it.
                    PCGLog::LogMessage(Context, ELogVerbosity::Warning,
                                       FString::Printf(TEXT("Attribute '%s' names '%s', which could not be loaded."), *Column.Name.ToString(), *Path.ToString()));
                }
            }
        }
        Context->OutputData.Add(Output, PCGPinConstants::DefaultOutputLabel());
        return true;
    }
};

class FTarnwickPCGCreatePointsElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        const auto* Settings = Context->GetInputSettings<UTarnwickPCGCreatePointsSettings>();
        if (!Settings) return true;
        UPCGPointData* Output = Context->NewData<UPCGPointData>();
        UPCGMetadata* Metadata = Output->MutableMetadata();
        TArray<FPCGPoint> Points;
        Points.Reserve(Settings->Offsets.Num());
        const FVector Extent(Settings->PointExtent);
        for (const FVector& Offset : Settings->Offsets)
        {
            // The seed follows from the offset alone, so a point keeps it when the list is
            // reordered, and equal offsets share one.
            FPCGPoint& Point = Points.Emplace_GetRef(FTransform(Offset), 1.0f, PCGHelpers::ComputeSeedFromPosition(Offset));
            // The bounds are local and centred on the point, reaching Extent to either side.
            Point.SetLocalBounds(FBox(-Extent, Extent));
            // With an entry of its own, a point can be given attribute values that differ from its
            // neighbours'.
            Point.MetadataEntry = Metadata->AddEntry();
        }
        Output->SetPoints(MoveTemp(Points));
        Context->OutputData.Add(Output, PCGPinConstants::DefaultOutputLabel());
        return true;
    }
};
}

namespace TarnwickPCGSettingsData
{
// The first pass checks names and lengths before anything is written. The second can still fail on
// a value and leave earlier columns behind, so a caller must discard Target when this returns
// false. Target should start without entries, because values are stored under keys counted from 0.
bool BuildAttributeSet(const TArray<FTarnwickPCGSettingsAttribute>& Attributes, UPCGMetadata& Target, FString& Error)
{
    TSet<FName> Seen;
    int32 Entries = INDEX_NONE;
    for (const FTarnwickPCGSettingsAttribute& Column : Attributes)
    {
        if (Column.Name.IsNone())
        {
            Error = TEXT("An attribute has no name.");
            return false;
        }
        if (Seen.Contains(Column.Name))
        {
            Error = FString::Printf(TEXT("Attribute '%s' is given twice."), *Column.Name.ToString());
            return false;
        }
        Seen.Add(Column.Name);
        // The first column fixes the row count; after one with 3 values, a column with 2 is
        // refused.
        if (Entries != INDEX_NONE && Column.Values.Num() != Entries)
        {
            Error = FString::Printf(TEXT("Attribute '%s' has %d values where the attributes before it have %d."), *Column.Name.ToString(),
                                    Column.Values.Num(), Entries);
            return false;
        }
        Entries = Column.Values.Num();
    }
    for (const FTarnwickPCGSettingsAttribute& Column : Attributes)
    {
        if (!WriteSettingsAttribute(Target, Column, Error)) return false;
    }
    // Rows are added once for all columns: 3 values per column make 3 entries. Without attributes
    // Entries is still INDEX_NONE and no row is added.
    for (int32 Entry = 0; Entry < FMath::Max(Entries, 0); ++Entry) Target.AddEntry();
    return true;
}
}

TArray<FPCGPinProperties> UTarnwickPCGCreateAttributeSetSettings::OutputPinProperties() const
{
    return {FPCGPinProperties(PCGPinConstants::DefaultOutputLabel(), EPCGDataType::Param)};
}

FPCGElementPtr UTarnwickPCGCreateAttributeSetSettings::CreateElement() const
{
    return MakeShared<FTarnwickPCGCreateAttributeSetElement>();
}

FPCGElementPtr UTarnwickPCGCreatePointsSettings::CreateElement() const
{
    return MakeShared<FTarnwickPCGCreatePointsElement>();
}

IMPLEMENT_STRUCT(FTarnwickPCGSettingsAttribute)
    .Property("Name", &ThisStruct::Name, CPF_Edit)
    .Property("Type", &ThisStruct::Type, CPF_Edit)
    .Property("Values", &ThisStruct::Values, CPF_Edit);

IMPLEMENT_CLASS(UTarnwickPCGCreateAttributeSetSettings).Property("Attributes", &ThisClass::Attributes, CPF_Edit);

IMPLEMENT_CLASS(UTarnwickPCGCreatePointsSettings)
    .Property("Offsets", &ThisClass::Offsets, CPF_Edit)
    .Property("PointExtent", &ThisClass::PointExtent, CPF_Edit);
