#include "RZ_ObjectFlag.h"
#include "RZ_SaveLoadFieldNames.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveUtilities.h"

bool URZ_SaveLoadObject::ValidateLoadedData()
{
    // Component identities: an owner GUID and a name, unique per owner.
    TSet<FString> Identities;
    for (const FRZ_SavedObjectEntry& Entry : GetSavedObjectEntries())
    {
        double TypeNumber = 0.0;
        Entry.Record->TryGetNumberField(RZ_SaveLoadFieldNames::Type, TypeNumber);
        if (static_cast<int32>(TypeNumber) != static_cast<int32>(ERZ_ObjectFlag::Component))
        {
            continue;
        }
        FString Name;
        FString OuterText;
        const bool bHasName = Entry.Record->TryGetStringField(RZ_SaveLoadFieldNames::Name, Name);
        Entry.Record->TryGetStringField(RZ_SaveLoadFieldNames::Outer, OuterText);
        const FGuid Outer = RZ_SaveUtilities::ParseSaveGuid(OuterText);
        if (!bHasName || Name.IsEmpty() || Name.Equals(TEXT("None"), ESearchCase::IgnoreCase) || !Outer.IsValid())
        {
            ReportFailure(FString(TEXT("Unnamed or ownerless saved component; restore a known-good save: ")) +
                          RZ_SaveUtilities::GuidToSaveText(Entry.Guid));
            return false;
        }
        // Names compare as the engine's names do, without case (FString keys ignore case).
        const FString Identity = RZ_SaveUtilities::GuidToSaveText(Outer) + TEXT("/") + Name;
        if (Identities.Contains(Identity))
        {
            ReportFailure(FString(TEXT("Duplicate saved component identity; restore a known-good save: ")) + Name);
            return false;
        }
        Identities.Add(Identity);
    }
    return true;
}
