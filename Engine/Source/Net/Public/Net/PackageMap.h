#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/Class.h"
#include "Net/NetworkGuid.h"

class FBitArchive;

// How object references and names travel between peers. The net driver's map gives objects their
// network GUIDs and resolves received ones; property serialization only calls the two hooks below.
// The base class maps nothing: every reference is written as null and reads back as unresolved.
class UPackageMap : public UObject
{
    DECLARE_CLASS(UPackageMap, UObject)

public:
    UPackageMap() = default;

    // Writing: writes a reference to Obj (null allowed). Reading: sets Obj to the object the reference
    // names, or null, and hands out the GUID that was read. Returns false when the reference could not
    // be resolved yet (an unmapped GUID); that is not an error, the archive's error state tells errors.
    virtual bool SerializeObject(FBitArchive& Ar, UClass* InClass, UObject*& Obj, FNetworkGUID* OutNetGUID = nullptr);
    // A name; the default sends it as its text.
    virtual bool SerializeName(FBitArchive& Ar, FName& Name);

    // Unresolved references met while reading, gathered by the property serializer so that the
    // replication layer can retry them once the objects arrive.
    void ResetTrackedUnmappedGUIDs() { TrackedUnmappedGUIDs.Reset(); }
    void TrackUnmappedGUID(FNetworkGUID Guid)
    {
        if (Guid.IsValid()) TrackedUnmappedGUIDs.AddUnique(Guid);
    }
    const TArray<FNetworkGUID>& GetTrackedUnmappedGUIDs() const { return TrackedUnmappedGUIDs; }

private:
    TArray<FNetworkGUID> TrackedUnmappedGUIDs;
};
