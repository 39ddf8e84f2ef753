#include "Construction/RZ_StructureAsset.h"

#include "Engine/AssetManager.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

IMPLEMENT_CLASS(URZ_StructureAsset)
    .Property("Records", &ThisClass::Records, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("TemplateVersion", &ThisClass::TemplateVersion, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("LocalBounds", &ThisClass::LocalBounds, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("FoundationFootprint", &ThisClass::FoundationFootprint, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("GroundReferenceZ", &ThisClass::GroundReferenceZ, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    // The caller's earlier errors stay in the array: it goes in and comes back out.
    .Function("ValidateRecords", &ThisClass::ValidateRecords, FUNC_BlueprintCallable, {"Errors"})
        .Meta(TEXT("ScriptInOut"), TEXT("Errors"));

const FPrimaryAssetType URZ_StructureAsset::PrimaryAssetType(TEXT("StructureAsset"));

FPrimaryAssetId URZ_StructureAsset::GetPrimaryAssetId() const
{
    return FPrimaryAssetId(PrimaryAssetType, GetFName());
}

namespace
{
constexpr double DuplicateTolerance = 0.01;
constexpr int32 ReportedDuplicateLimit = 10;

// Out of line: inlining the string move into the array trips a false array-bounds warning.
[[gnu::noinline]] void AddError(TArray<FString>& Errors, FString Text) { Errors.Add(std::move(Text)); }

bool Near(double A, double B) { return std::abs(A - B) <= DuplicateTolerance; }

bool NearVector(const FVector& A, const FVector& B) { return Near(A.X, B.X) && Near(A.Y, B.Y) && Near(A.Z, B.Z); }

bool NearQuat(const FQuat& A, const FQuat& B)
{
    const bool bDirect = Near(A.X, B.X) && Near(A.Y, B.Y) && Near(A.Z, B.Z) && Near(A.W, B.W);
    return bDirect || (Near(A.X, -B.X) && Near(A.Y, -B.Y) && Near(A.Z, -B.Z) && Near(A.W, -B.W));
}

bool RootPiecesMatch(const FStructureRecord& Earlier, const FStructureRecord& Record)
{
    return Earlier.AssetId == Record.AssetId && Earlier.ArtMeshOverrideType == Record.ArtMeshOverrideType &&
           NearVector(Earlier.Transform.GetTranslation(), Record.Transform.GetTranslation()) &&
           NearQuat(Earlier.Transform.GetRotation(), Record.Transform.GetRotation()) &&
           NearVector(Earlier.Transform.GetScale3D(), Record.Transform.GetScale3D());
}

// Root pieces can only match when their translations are within the tolerance on every axis, so
// they are bucketed by translation cells twice the tolerance wide: a match is always in the same or
// a neighbouring cell. Within the candidate cells the earliest matching record wins, which is the
// first match a walk over the earlier records would find.
class FRootDuplicateIndex
{
public:
    // The index of the earliest earlier root piece that Record duplicates, or INDEX_NONE; then
    // Record is entered.
    int32 FindAndAdd(const TArray<FStructureRecord>& Records, int32 Index)
    {
        const FStructureRecord& Record = Records[Index];
        const FVector& T = Record.Transform.GetTranslation();
        if (T.ContainsNaN()) return INDEX_NONE; // matches nothing: comparisons with it never hold
        const int64 CX = CellOf(T.X), CY = CellOf(T.Y), CZ = CellOf(T.Z);
        int32 Found = INDEX_NONE;
        for (int64 DX = -1; DX <= 1; ++DX)
            for (int64 DY = -1; DY <= 1; ++DY)
                for (int64 DZ = -1; DZ <= 1; ++DZ)
                {
                    const auto It = Cells.find(Key(CX + DX, CY + DY, CZ + DZ));
                    if (It == Cells.end()) continue;
                    for (const int32 Earlier : It->second)
                    {
                        if (Found != INDEX_NONE && Earlier >= Found) break;
                        if (RootPiecesMatch(Records[Earlier], Record)) Found = Earlier;
                    }
                }
        Cells[Key(CX, CY, CZ)].push_back(Index);
        return Found;
    }

private:
    struct FCellKey
    {
        int64 X, Y, Z;
        bool operator==(const FCellKey&) const = default;
    };
    struct FCellHash
    {
        size_t operator()(const FCellKey& K) const
        {
            return std::hash<int64>()(K.X) ^ (std::hash<int64>()(K.Y) * 0x9E3779B97F4A7C15ull) ^ (std::hash<int64>()(K.Z) * 0xC2B2AE3D27D4EB4Full);
        }
    };
    static FCellKey Key(int64 X, int64 Y, int64 Z) { return FCellKey{X, Y, Z}; }
    static int64 CellOf(double Value)
    {
        constexpr double Limit = 4.0e18;
        const double Cell = std::floor(Value / (2.0 * DuplicateTolerance));
        return static_cast<int64>(std::clamp(Cell, -Limit, Limit));
    }

    // Indices in each cell ascend, since records are entered in list order.
    std::unordered_map<FCellKey, std::vector<int32>, FCellHash> Cells;
};

FString TranslationText(const FVector& T) { return FString::Printf("X=%3.3f Y=%3.3f Z=%3.3f", T.X, T.Y, T.Z); }

bool DefinitionResolves(const FPrimaryAssetId& AssetId)
{
    if (AssetId.PrimaryAssetType.GetName().IsNone() || AssetId.PrimaryAssetName.IsNone()) return false;
    const UAssetManager* Manager = UAssetManager::GetIfInitialized();
    return Manager && !Manager->GetPrimaryAssetPath(AssetId).IsNull();
}

void ValidateRecordFields(const FStructureRecord& Record, TArray<FString>& Errors)
{
    // Every primary asset the manager knows ships with the game (there is no cook step that could
    // leave one out), so a definition that resolves is always cooked.
    if (!DefinitionResolves(Record.AssetId)) AddError(Errors, FString::Printf("Unresolved definition: %s", *Record.AssetId.ToString()));
    if (!IsValidStructureTransform(Record.Transform) || Record.InstanceId.IsValid() || Record.bGrounded || Record.bGroundedOnActor ||
        Record.bGroundingClassified)
    {
        AddError(Errors, TEXT("Template contains invalid transform or runtime instance/grounding state."));
    }
    if (Record.Flags > StructureRecordFlag_TemplateGrounded) AddError(Errors, TEXT("Unknown record flags."));
}

struct FCladdingKey
{
    int32 ParentId;
    FName Socket;
    bool operator==(const FCladdingKey& Other) const { return ParentId == Other.ParentId && Socket == Other.Socket; }
    friend uint32 GetTypeHash(const FCladdingKey& Key) { return HashCombine(::GetTypeHash(Key.ParentId), GetTypeHash(Key.Socket)); }
};
}

bool URZ_StructureAsset::ValidateRecords(TArray<FString>& Errors) const
{
    if (!std::isfinite(GroundReferenceZ)) AddError(Errors, TEXT("Ground Reference Z must be finite."));

    TMap<int32, int32> RecordById; // identifier -> index of the last record that carries it
    for (int32 Index = 0; Index < Records.Num(); ++Index)
    {
        const FStructureRecord& Record = Records[Index];
        if (Record.StructureId.Id < 0 || RecordById.Contains(Record.StructureId.Id)) AddError(Errors, TEXT("Invalid or duplicate structure id."));
        RecordById.Add(Record.StructureId.Id, Index);
        ValidateRecordFields(Record, Errors);
    }

    int32 Duplicates = 0;
    FRootDuplicateIndex RootPieces;
    TMap<FCladdingKey, int32> CladdingPieces; // parent and socket -> first record there
    for (int32 Index = 0; Index < Records.Num(); ++Index)
    {
        const FStructureRecord& Record = Records[Index];
        if (Record.IsCladding())
        {
            const int32* Parent = RecordById.Find(Record.ParentStructureId.Id);
            if (!Parent || Records[*Parent].IsCladding() || !Record.SocketTag.IsValid())
                AddError(Errors, TEXT("Cladding must reference a root piece and a socket."));
            const FCladdingKey Key{Record.ParentStructureId.Id, Record.SocketTag.GetTagName()};
            if (const int32* Earlier = CladdingPieces.Find(Key))
            {
                if (++Duplicates <= ReportedDuplicateLimit)
                    AddError(Errors, FString::Printf("Records %d and %d occupy parent %d socket %s.", Records[*Earlier].StructureId.Id, Record.StructureId.Id,
                                               Record.ParentStructureId.Id, *Record.SocketTag.ToString()));
            }
            else
            {
                CladdingPieces.Add(Key, Index);
            }
            continue;
        }
        const int32 Earlier = RootPieces.FindAndAdd(Records, Index);
        if (Earlier != INDEX_NONE && ++Duplicates <= ReportedDuplicateLimit)
        {
            AddError(Errors, FString::Printf("Records %d and %d duplicate definition %s art %s at %s.", Records[Earlier].StructureId.Id, Record.StructureId.Id,
                                       *Record.AssetId.ToString(), *Record.ArtMeshOverrideType.ToString(),
                                       *TranslationText(Record.Transform.GetTranslation())));
        }
    }
    if (Duplicates > ReportedDuplicateLimit)
        AddError(Errors, FString::Printf("%d additional duplicate records omitted.", Duplicates - ReportedDuplicateLimit));

    if (TemplateVersion < 1 || (Records.Num() > 0 && !LocalBounds.IsValid)) AddError(Errors, TEXT("Missing template version or cached bounds."));
    return Errors.Num() == 0;
}
