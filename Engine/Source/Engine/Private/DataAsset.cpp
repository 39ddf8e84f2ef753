/*
 * Parses, prints and derives the two-part identity, written Type:Name, of a primary asset. The
 * text constructor is the parser: ImportTextItem finds where the value ends and hands the text to
 * it, and ToString writes the form it reads back. GetPrimaryAssetId builds an id from an object's
 * class and name, with a separate path for class default objects.
 */
#include "Engine/DataAsset.h"

#include "UObject/Package.h"

// Saved whole wherever a saved property holds them, as gameplay tags are.
IMPLEMENT_STRUCT(FPrimaryAssetType)
    .Property("Name", &FPrimaryAssetType::Name, CPF_SaveGame);
IMPLEMENT_STRUCT(FPrimaryAssetId)
    .Property("PrimaryAssetType", &FPrimaryAssetId::PrimaryAssetType, CPF_SaveGame)
    .Property("PrimaryAssetName", &FPrimaryAssetId::PrimaryAssetName, CPF_SaveGame);

IMPLEMENT_CLASS(UDataAsset)
    .Abstract();
IMPLEMENT_CLASS(UPrimaryDataAsset)
    .Abstract();

// Splits at the first colon, so "Map: Arena:2" gives type Map and name Arena:2. Without a colon,
// or with either half blank, the members keep their defaults, and callers find out through
// IsValid.
FPrimaryAssetId::FPrimaryAssetId(const FString& TypeAndName)
{
    const int32 Colon = TypeAndName.Find(TEXT(":"));
    if (Colon == INDEX_NONE) return;
    const FString Type = TypeAndName.Left(Colon).TrimStartAndEnd();
    const FString Name = TypeAndName.Mid(Colon + 1).TrimStartAndEnd();
    if (Type.IsEmpty() || Name.IsEmpty()) return;
    PrimaryAssetType = FPrimaryAssetType(FName(*Type));
    PrimaryAssetName = FName(*Name);
}

FString FPrimaryAssetId::ToString() const
{
    if (!IsValid()) return FString();
    return PrimaryAssetType.ToString() + TEXT(":") + PrimaryAssetName.ToString();
}

bool FPrimaryAssetId::ExportTextItem(FString& ValueStr, const FPrimaryAssetId& DefaultValue, UObject* Parent, int32 PortFlags,
                                     UObject* ExportRootScope) const
{
    // Quotes keep a comma or closing parenthesis inside a name from ending the value when it is
    // imported again.
    if (PortFlags & PPF_Delimited)
    {
        ValueStr += TEXT("\"") + ToString() + TEXT("\"");
    }
    else
    {
        ValueStr += ToString();
    }
    return true;
}

// Buffer and the id change only on success, so a caller that gets false can still read the same
// text another way.
bool FPrimaryAssetId::ImportTextItem(const TCHAR*& Buffer, int32 PortFlags, UObject* Parent, FOutputDevice* ErrorText)
{
    if (!Buffer) return false;
    const TCHAR* P = Buffer;
    while (*P == TEXT(' ') || *P == TEXT('\t')) ++P;
    FString Text;
    if (*P == TEXT('"'))
    {
        ++P;
        while (*P && *P != TEXT('"')) Text.AppendChar(*P++);
        if (*P != TEXT('"')) return false;
        ++P;
    }
    else
    {
        // Up to the end of the value inside a struct or container.
        while (*P && *P != TEXT(',') && *P != TEXT(')')) Text.AppendChar(*P++);
    }
    Text.TrimStartAndEndInline();
    // ToString writes an invalid id as empty text, so empty text must import as a successful
    // reset.
    if (Text.IsEmpty() || Text == TEXT("None"))
    {
        *this = FPrimaryAssetId();
        Buffer = P;
        return true;
    }
    const FPrimaryAssetId Parsed(Text);
    if (!Parsed.IsValid()) return false;
    *this = Parsed;
    Buffer = P;
    return true;
}

FPrimaryAssetId UPrimaryDataAsset::GetPrimaryAssetId() const
{
    if (HasAnyFlags(RF_ClassDefaultObject))
    {
        UClass* NativeClass = GetClass();
        while (NativeClass && !NativeClass->HasAnyClassFlags(CLASS_Native | CLASS_Intrinsic)) NativeClass = NativeClass->GetSuperClass();
        // Reached when a native ancestor other than the class itself exists. That ancestor gives
        // the type and the last part of the package path gives the name: /Game/Items/Sword becomes
        // Sword.
        if (NativeClass && NativeClass != GetClass())
        {
            FString PackageName = GetOutermost() ? GetOutermost()->GetName() : FString();
            const int32 Slash = PackageName.Find(TEXT("/"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
            if (Slash != INDEX_NONE) PackageName = PackageName.Mid(Slash + 1);
            return FPrimaryAssetId(FPrimaryAssetType(NativeClass->GetFName()), FName(*PackageName));
        }
        // A native class's default object is not an asset.
        return FPrimaryAssetId();
    }
    return FPrimaryAssetId(FPrimaryAssetType(GetClass()->GetFName()), GetFName());
}
