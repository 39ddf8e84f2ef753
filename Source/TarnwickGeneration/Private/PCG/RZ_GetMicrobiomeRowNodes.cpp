/*
 * Splits the first entry of an attribute set into separate output pins, one per column, and adds
 * values derived from it, so that a graph can use them directly. A shared element does the work
 * common to the row kinds and then calls two hooks, in which the entry, child and wildcard
 * variants add their own values and pick related rows from other inputs by index. The settings
 * classes declare the pins, and their names must match those the elements write to. Column copies
 * and derived values are produced only for connected pins, while linked rows are always written.
 */
#include "PCG/RZ_GetMicrobiomeRowNodes.h"

#include "Internationalization/Text.h"
#include "Metadata/PCGMetadata.h"
#include "PCG/RZ_PCGPointOutput.h"
#include "PCG/TarnwickPCGNames.h"
#include "PCGData.h"
#include "PCGGraph.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/SoftObjectPath.h"

namespace
{
TArray<FName> MakeRowNames(std::initializer_list<const TCHAR*> Names)
{
    TArray<FName> Result;
    for (const TCHAR* Name : Names) Result.Add(FName(Name));
    return Result;
}

// These pins are shared by all row kinds and filled in by
// FRZGetMicrobiomeRowElement::ExecuteInternal, which uses the same names.
const TArray<FName>& DerivedRowPins()
{
    static const TArray<FName> Pins = MakeRowNames({TEXT("HasResources"), TEXT("HasAssemblies"), TEXT("HasMeshes"), TEXT("OffsetMin"), TEXT("OffsetMax"),
                                                    TEXT("SpatialNoiseTransform")});
    return Pins;
}

// Argument replaces {0} in the pattern; it is a pin name or an attribute name, depending on the
// message.
void ReportRowProblem(const FPCGContext* Context, ELogVerbosity::Type Verbosity, const TCHAR* Key, const FText& Pattern, const FString& Argument)
{
    (void)Key;
    PCGLog::LogMessage(Context, Verbosity, FText::Format(Pattern, FText::FromString(Argument)).ToString());
}

const FText MultipleRowsText = NSLOCTEXT("PCGGetMicrobiomeRow", "MultipleRows", "More than one set on the {0} pin, only the first one is used");
const FText InvalidRowText = NSLOCTEXT("PCGGetMicrobiomeRow", "InvalidRow", "{0} is not an attribute set with at least one entry");
const FText MissingValueText = NSLOCTEXT("PCGGetMicrobiomeRow", "MissingValue", "Input has no attribute '{0}' of the expected type");
const FText MissingIndexText = NSLOCTEXT("PCGGetMicrobiomeRow", "MissingIndex", "Input has no int32 attribute '{0}'");

// Reads entry 0 and accepts only an attribute of exactly type T: a double column does not satisfy
// a float read. On failure it logs an error and leaves Out untouched, so callers must check the
// result before using the value.
template <typename T>
bool ReadStrictRowValue(const FPCGContext* Context, const UPCGMetadata& Row, FName Name, T& Out)
{
    if (const FPCGMetadataAttribute<T>* Attribute = Row.GetConstTypedAttribute<T>(Name))
    {
        Out = Attribute->GetValueFromItemKey(0);
        return true;
    }
    ReportRowProblem(Context, ELogVerbosity::Error, TEXT("MissingValue"), MissingValueText, Name.ToString());
    return false;
}

// Returns the attribute rather than a value, for callers that compare many entries. On null the
// error has already been logged.
const FPCGMetadataAttribute<int32>* FindRowInt32Attribute(const FPCGContext* Context, const UPCGMetadata& Set, FName Name)
{
    const FPCGMetadataAttribute<int32>* Attribute = Set.GetConstTypedAttribute<int32>(Name);
    if (!Attribute) ReportRowProblem(Context, ELogVerbosity::Error, TEXT("MissingIndex"), MissingIndexText, Name.ToString());
    return Attribute;
}

// An attribute set holding only Value, in an attribute named like the pin; nothing when the pin is
// not connected.
template <typename T>
void EmitSingleValue(FPCGContext* Context, FName Pin, const T& Value)
{
    if (!RZMicrobiomeRow::IsOutputPinConnected(Context, Pin)) return;
    UPCGParamData* Output = Context->NewData<UPCGParamData>();
    UPCGMetadata* Metadata = Output->MutableMetadata();
    // The value serves both as the attribute's default and as the value of the single entry.
    Metadata->CreateAttribute<T>(Pin, Value)->SetValue(Metadata->AddEntry(), Value);
    Context->OutputData.Add(Output, Pin);
}

// A copy of the row keeping every entry but only one column.
UPCGParamData* CopyRowAttribute(FPCGContext* Context, const UPCGData& Row, FName Name)
{
    UPCGParamData* Copy = Context->NewData<UPCGParamData>();
    UPCGMetadata* Metadata = Copy->MutableMetadata();
    // Copying everything and then deleting the other columns preserves the entries and the
    // column's own type, so the type need not be known here.
    Metadata->CopyFrom(*Row.ConstMetadata());
    for (const FName& Other : Metadata->GetAttributeNames())
    {
        if (Other != Name) Metadata->DeleteAttribute(Other);
    }
    return Copy;
}

// The chosen entries of a set, all columns, in order.
UPCGParamData* ExtractEntries(FPCGContext* Context, const UPCGMetadata& Source, const TArray<int64>& Entries)
{
    UPCGParamData* Output = Context->NewData<UPCGParamData>();
    UPCGMetadata* Metadata = Output->MutableMetadata();
    const RZPCGAttributes::FEntryCopier Copier(Source, *Metadata, true);
    for (const int64 Entry : Entries) Copier.Copy(Entry, Metadata->AddEntry());
    return Output;
}

// Fixes the order of work for all row kinds: validate the row, copy its columns, write the common
// derived values, then call the two hooks. The hooks can rely on a row with at least one entry.
class FRZGetMicrobiomeRowElement : public IPCGElement
{
protected:
    virtual void WriteDerivedOutputs(FPCGContext* Context, const UPCGMetadata& Row) const = 0;
    virtual void WriteLinkedRows(FPCGContext* Context, const UPCGMetadata& Row) const { (void)Context, (void)Row; }

    bool ExecuteInternal(FPCGContext* Context) const override
    {
        const URZ_GetMicrobiomeRowBase* Settings = Context->GetInputSettings<URZ_GetMicrobiomeRowBase>();
        if (!Settings) return true;
        const FName RowPin = Settings->GetRowPinName();
        const TArray<FPCGTaggedData> Rows = Context->InputData.GetInputsByPin(RowPin);
        // An empty pin ends the node quietly, whereas a set that is present but unusable is
        // reported below.
        if (Rows.IsEmpty()) return true;
        if (Rows.Num() > 1) ReportRowProblem(Context, ELogVerbosity::Warning, TEXT("MultipleRows"), MultipleRowsText, RowPin.ToString());
        const UPCGParamData* Row = Cast<UPCGParamData>(Rows[0].Data);
        // The row values are read from entry 0, so a set without entries has to be turned away
        // here.
        if (!Row || Row->ConstMetadata()->GetNumEntries() < 1)
        {
            ReportRowProblem(Context, ELogVerbosity::Error, TEXT("InvalidRow"), InvalidRowText, RowPin.ToString());
            return true;
        }
        const UPCGMetadata& RowMetadata = *Row->ConstMetadata();

        // These copies keep all entries of the set, while the derived values below use only entry
        // 0.
        for (const FName& Name : Settings->GetAttributeNames())
        {
            if (RZMicrobiomeRow::IsOutputPinConnected(Context, Name)) Context->OutputData.Add(CopyRowAttribute(Context, *Row, Name), Name, Rows[0].Tags);
        }

        // Each pair names the column to read and the pin that tells whether its path is set.
        const TPair<const TCHAR*, const TCHAR*> Collections[] = {
            {TEXT("Resources"), TEXT("HasResources")}, {TEXT("Assemblies"), TEXT("HasAssemblies")}, {TEXT("Meshes"), TEXT("HasMeshes")}};
        for (const auto& [Column, Pin] : Collections)
        {
            FSoftObjectPath Path;
            // The read comes first, so a missing column is reported even if the pin is not
            // connected. A null path is a valid value and gives false.
            if (RZMicrobiomeRow::ReadRowSoftObjectPath(Context, RowMetadata, FName(Column), Path)) EmitSingleValue<bool>(Context, FName(Pin), !Path.IsNull());
        }
        const TPair<const TCHAR*, const TCHAR*> Offsets[] = {{TEXT("HeightOffsetMin"), TEXT("OffsetMin")}, {TEXT("HeightOffsetMax"), TEXT("OffsetMax")}};
        for (const auto& [Column, Pin] : Offsets)
        {
            float Offset = 0.0f;
            // The offset becomes a vector along Z: a HeightOffsetMin of 25 gives (0, 0, 25) on
            // OffsetMin.
            if (RZMicrobiomeRow::ReadRowFloat(Context, RowMetadata, FName(Column), Offset)) EmitSingleValue<FVector>(Context, FName(Pin), FVector(0.0, 0.0, Offset));
        }
        float NoiseScale = 0.0f;
        if (RZMicrobiomeRow::ReadRowFloat(Context, RowMetadata, FName(TEXT("SpatialNoiseScale")), NoiseScale))
        {
            // A slight turn keeps the noise from lining up with the world axes.
            const FTransform Transform(FRotator(1.0, 1.0, 1.0).Quaternion(), FVector::ZeroVector, FVector(NoiseScale, NoiseScale, NoiseScale));
            EmitSingleValue<FTransform>(Context, FName(TEXT("SpatialNoiseTransform")), Transform);
        }

        WriteDerivedOutputs(Context, RowMetadata);
        WriteLinkedRows(Context, RowMetadata);
        return true;
    }
};

// Adds symmetric bounds to the common outputs, then selects the children and wildcards whose
// ParentIndex equals that of the row.
class FRZGetMicrobiomeEntryElement : public FRZGetMicrobiomeRowElement
{
protected:
    void WriteDerivedOutputs(FPCGContext* Context, const UPCGMetadata& Row) const override
    {
        float MinDistance = 0.0f;
        if (!RZMicrobiomeRow::ReadRowFloat(Context, Row, FName(TEXT("MinDistanceFromSelf")), MinDistance)) return;
        // The distance is raised to at least 1 so the bounds never collapse to zero size. A
        // distance of 200 gives -130 and 130; a distance of 0 gives -0.65 and 0.65.
        const double Bounds = FMath::Max(static_cast<double>(MinDistance), 1.0) * 0.65;
        EmitSingleValue<double>(Context, FName(TEXT("SelfBoundsMin")), -Bounds);
        EmitSingleValue<double>(Context, FName(TEXT("SelfBoundsMax")), Bounds);
    }

    void WriteLinkedRows(FPCGContext* Context, const UPCGMetadata& Row) const override
    {
        const FName ParentIndexName(TEXT("ParentIndex"));
        const FPCGMetadataAttribute<int32>* RowParent = FindRowInt32Attribute(Context, Row, ParentIndexName);
        if (!RowParent) return;
        const int32 Parent = RowParent->GetValueFromItemKey(0);

        for (const FPCGTaggedData& Input : Context->InputData.GetInputsByPin(FName(TEXT("Children"))))
        {
            const UPCGParamData* Children = Cast<UPCGParamData>(Input.Data);
            const FPCGMetadataAttribute<int32>* ChildParent = Children ? FindRowInt32Attribute(Context, *Children->ConstMetadata(), ParentIndexName) : nullptr;
            if (!ChildParent) continue;
            // Counts the matching children only, and starts again at 0 for each input set.
            int32 Stored = 0;
            for (int64 Entry = 0; Entry < Children->ConstMetadata()->GetNumEntries(); ++Entry)
            {
                // With Parent 1 and a ParentIndex column of 0, 1, 1, 0, entries 1 and 2 are
                // emitted with StoredIndex 0 and 1.
                if (ChildParent->GetValueFromItemKey(Entry) != Parent) continue;
                UPCGParamData* Child = ExtractEntries(Context, *Children->ConstMetadata(), {Entry});
                UPCGMetadata* ChildMetadata = Child->MutableMetadata();
                // StoredIndex records the child's place among its siblings.
                // FRZGetMicrobiomeChildElement needs this column to find the child's wildcards.
                if (FPCGMetadataAttribute<int32>* StoredIndex = ChildMetadata->CreateAttribute<int32>(FName(TEXT("StoredIndex")), Stored))
                {
                    // Key 0 is right because the extracted set holds exactly one entry.
                    StoredIndex->SetValue(0, Stored);
                }
                ++Stored;
                Context->OutputData.Add(Child, FName(TEXT("ChildEntries")), Input.Tags);
            }
        }

        for (const FPCGTaggedData& Input : Context->InputData.GetInputsByPin(FName(TEXT("Wildcards"))))
        {
            const UPCGParamData* Wildcards = Cast<UPCGParamData>(Input.Data);
            // Empty sets are skipped before the column lookups, so they cause no missing-attribute
            // errors.
            if (!Wildcards || Wildcards->ConstMetadata()->GetNumEntries() < 1) continue;
            const UPCGMetadata& Metadata = *Wildcards->ConstMetadata();
            const FPCGMetadataAttribute<int32>* WildcardParent = FindRowInt32Attribute(Context, Metadata, ParentIndexName);
            const FPCGMetadataAttribute<int32>* WildcardChild = FindRowInt32Attribute(Context, Metadata, FName(TEXT("ChildIndex")));
            if (!WildcardParent || !WildcardChild) continue;
            TArray<int64> OfChildren;
            for (int64 Entry = 0; Entry < Metadata.GetNumEntries(); ++Entry)
            {
                if (WildcardParent->GetValueFromItemKey(Entry) != Parent) continue;
                // A ChildIndex of -1 marks a wildcard that belongs to the entry itself. Each of
                // these goes out as its own set, while those of children are collected and sent
                // together.
                if (WildcardChild->GetValueFromItemKey(Entry) == -1)
                {
                    Context->OutputData.Add(ExtractEntries(Context, Metadata, {Entry}), FName(TEXT("EntryWildcards")), Input.Tags);
                }
                else
                {
                    OfChildren.Add(Entry);
                }
            }
            // All children's wildcards share one set that still holds the ChildIndex column, so
            // they can be told apart later. No set is sent when there are none.
            if (!OfChildren.IsEmpty()) Context->OutputData.Add(ExtractEntries(Context, Metadata, OfChildren), FName(TEXT("ChildWildcards")), Input.Tags);
        }
    }
};

// Works on one child row and matches wildcards by the child's StoredIndex, not by ParentIndex. The
// wildcard set is therefore expected to be narrowed to one parent already, as the entry element's
// ChildWildcards output is.
class FRZGetMicrobiomeChildElement : public FRZGetMicrobiomeRowElement
{
protected:
    void WriteDerivedOutputs(FPCGContext* Context, const UPCGMetadata& Row) const override
    {
        float BoundsSize = 0.0f;
        // Only the lower bound is derived, by negation: a size of 50 gives -50.
        if (RZMicrobiomeRow::ReadRowFloat(Context, Row, FName(TEXT("CustomBoundsSize")), BoundsSize)) EmitSingleValue<float>(Context, FName(TEXT("CustomBoundsMin")), -BoundsSize);
        float FadeNoise = 0.0f;
        if (RZMicrobiomeRow::ReadRowFloat(Context, Row, FName(TEXT("DistanceFadeNoise")), FadeNoise))
        {
            // The upper limit is the noise amount plus one, so 0.25 gives 1.25. It is widened to
            // double before the addition.
            EmitSingleValue<double>(Context, FName(TEXT("DistanceFadeNoiseMax")), static_cast<double>(FadeNoise) + 1.0);
        }
        int32 MaxAmount = 0;
        // Only exactly 0 gives true; a negative amount gives false.
        if (RZMicrobiomeRow::ReadRowInt32(Context, Row, FName(TEXT("MaxChildAmount")), MaxAmount)) EmitSingleValue<bool>(Context, FName(TEXT("MaxChildAmountIsZero")), MaxAmount == 0);
    }

    void WriteLinkedRows(FPCGContext* Context, const UPCGMetadata& Row) const override
    {
        const FPCGMetadataAttribute<int32>* RowStored = FindRowInt32Attribute(Context, Row, FName(TEXT("StoredIndex")));
        if (!RowStored) return;
        // This is the child's position among its siblings, the number that ChildIndex in the
        // wildcard set refers to.
        const int32 Stored = RowStored->GetValueFromItemKey(0);
        for (const FPCGTaggedData& Input : Context->InputData.GetInputsByPin(FName(TEXT("ChildWildcards"))))
        {
            const UPCGParamData* Wildcards = Cast<UPCGParamData>(Input.Data);
            if (!Wildcards || Wildcards->ConstMetadata()->GetNumEntries() < 1) continue;
            const UPCGMetadata& Metadata = *Wildcards->ConstMetadata();
            const FPCGMetadataAttribute<int32>* ChildIndex = FindRowInt32Attribute(Context, Metadata, FName(TEXT("ChildIndex")));
            if (!ChildIndex) continue;
            for (int64 Entry = 0; Entry < Metadata.GetNumEntries(); ++Entry)
            {
                // Each match is emitted as a set of its own. With Stored 1 and a ChildIndex column
                // of 0, 1, 1, entries 1 and 2 give two sets.
                if (ChildIndex->GetValueFromItemKey(Entry) == Stored) Context->OutputData.Add(ExtractEntries(Context, Metadata, {Entry}), FName(TEXT("Wildcards")), Input.Tags);
            }
        }
    }
};

// Has no related rows to select, so it keeps the empty WriteLinkedRows of the base class.
class FRZGetMicrobiomeWildcardElement : public FRZGetMicrobiomeRowElement
{
protected:
    void WriteDerivedOutputs(FPCGContext* Context, const UPCGMetadata& Row) const override
    {
        int32 MaxAmount = 0;
        if (RZMicrobiomeRow::ReadRowInt32(Context, Row, FName(TEXT("MaxWildcardAmount")), MaxAmount))
        {
            EmitSingleValue<bool>(Context, FName(TEXT("MaxWildcardAmountIsZero")), MaxAmount == 0);
        }
    }
};

TArray<FPCGPinProperties> RowSetPins(std::initializer_list<const TCHAR*> Names)
{
    TArray<FPCGPinProperties> Pins;
    for (const TCHAR* Name : Names) Pins.Add(FPCGPinProperties(FName(Name), EPCGDataType::Param));
    return Pins;
}
}

namespace RZMicrobiomeRow
{
bool ReadRowInt32(const FPCGContext* Context, const UPCGMetadata& Row, FName Name, int32& Out)
{
    return ReadStrictRowValue(Context, Row, Name, Out);
}

bool ReadRowFloat(const FPCGContext* Context, const UPCGMetadata& Row, FName Name, float& Out)
{
    return ReadStrictRowValue(Context, Row, Name, Out);
}

bool ReadRowSoftObjectPath(const FPCGContext* Context, const UPCGMetadata& Row, FName Name, FSoftObjectPath& Out)
{
    return ReadStrictRowValue(Context, Row, Name, Out);
}

// Looks for an edge in the node's graph that leaves this node from the given pin. It lets callers
// skip building data that nothing would receive.
bool IsOutputPinConnected(const FPCGContext* Context, FName Pin)
{
    const UPCGNode* Node = Context ? Context->Node : nullptr;
    const UPCGGraph* Graph = Node ? Cast<UPCGGraph>(Node->GetOuter()) : nullptr;
    // Without a graph there are no edges to consult, so the pin counts as connected and the output
    // is still produced.
    if (!Graph) return true;
    const int32 NodeIndex = Graph->GetNodes().IndexOfByKey(Node);
    for (const FPCGEdge& Edge : Graph->GetEdges())
    {
        if (Edge.FromNode == NodeIndex && Edge.FromPin == Pin) return true;
    }
    return false;
}
}

const TArray<FName>& URZ_GetMicrobiomeRowBase::GetAttributeNames() const
{
    // The method returns a reference, so the empty list must outlive the call.
    static const TArray<FName> None;
    return None;
}

// The row pin comes first, followed by whatever extra pins the derived class asks for.
TArray<FPCGPinProperties> URZ_GetMicrobiomeRowBase::InputPinProperties() const
{
    TArray<FPCGPinProperties> Pins{RZPCGPointOutput::RequiredSingleConnectionPin(EPCGDataType::Param, GetRowPinName())};
    Pins.Append(ExtraInputPins());
    return Pins;
}

// Lists the column pins, then the shared derived pins, then those of the derived class. A value
// written under a name missing here would have no pin to leave by.
TArray<FPCGPinProperties> URZ_GetMicrobiomeRowBase::OutputPinProperties() const
{
    TArray<FPCGPinProperties> Pins;
    for (const FName& Name : GetAttributeNames()) Pins.Add(FPCGPinProperties(Name, EPCGDataType::Param));
    for (const FName& Name : DerivedRowPins()) Pins.Add(FPCGPinProperties(Name, EPCGDataType::Param));
    for (const FName& Name : ExtraOutputPins()) Pins.Add(FPCGPinProperties(Name, EPCGDataType::Param));
    return Pins;
}

FName URZ_GetMicrobiomeEntry::GetRowPinName() const
{
    return FName(TEXT("Entry"));
}

// One list drives both the declared pins and the copied columns, so the two cannot drift apart.
const TArray<FName>& URZ_GetMicrobiomeEntry::GetAttributeNames() const
{
    return TarnwickPCGNames::EntryAttributes;
}

TArray<FPCGPinProperties> URZ_GetMicrobiomeEntry::ExtraInputPins() const
{
    return RowSetPins({TEXT("Children"), TEXT("Wildcards")});
}

// The first two pins are filled by WriteDerivedOutputs and the other three by WriteLinkedRows of
// the entry element, under these same names.
TArray<FName> URZ_GetMicrobiomeEntry::ExtraOutputPins() const
{
    return MakeRowNames({TEXT("SelfBoundsMin"), TEXT("SelfBoundsMax"), TEXT("ChildEntries"), TEXT("EntryWildcards"), TEXT("ChildWildcards")});
}

FPCGElementPtr URZ_GetMicrobiomeEntry::CreateElement() const
{
    return MakeShared<FRZGetMicrobiomeEntryElement>();
}

FName URZ_GetMicrobiomeChild::GetRowPinName() const
{
    return FName(TEXT("Child"));
}

const TArray<FName>& URZ_GetMicrobiomeChild::GetAttributeNames() const
{
    return TarnwickPCGNames::ChildEntryAttributes;
}

// Takes the set that the entry node emits on its pin of the same name.
TArray<FPCGPinProperties> URZ_GetMicrobiomeChild::ExtraInputPins() const
{
    return RowSetPins({TEXT("ChildWildcards")});
}

// Wildcards is an output here, whereas on the entry node the same name is an input.
TArray<FName> URZ_GetMicrobiomeChild::ExtraOutputPins() const
{
    return MakeRowNames({TEXT("CustomBoundsMin"), TEXT("DistanceFadeNoiseMax"), TEXT("MaxChildAmountIsZero"), TEXT("Wildcards")});
}

FPCGElementPtr URZ_GetMicrobiomeChild::CreateElement() const
{
    return MakeShared<FRZGetMicrobiomeChildElement>();
}

FName URZ_GetMicrobiomeWildcard::GetRowPinName() const
{
    return FName(TEXT("Wildcard"));
}

const TArray<FName>& URZ_GetMicrobiomeWildcard::GetAttributeNames() const
{
    return TarnwickPCGNames::WildcardAttributes;
}

TArray<FName> URZ_GetMicrobiomeWildcard::ExtraOutputPins() const
{
    return MakeRowNames({TEXT("MaxWildcardAmountIsZero")});
}

FPCGElementPtr URZ_GetMicrobiomeWildcard::CreateElement() const
{
    return MakeShared<FRZGetMicrobiomeWildcardElement>();
}

// Abstract because only the three classes below supply an element to run.
IMPLEMENT_CLASS(URZ_GetMicrobiomeRowBase).Abstract();
IMPLEMENT_CLASS(URZ_GetMicrobiomeEntry);
IMPLEMENT_CLASS(URZ_GetMicrobiomeChild);
IMPLEMENT_CLASS(URZ_GetMicrobiomeWildcard);
