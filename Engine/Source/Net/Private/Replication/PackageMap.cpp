#include "Net/PackageMap.h"

#include "Serialization/BitArchive.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UPackageMap);

bool UPackageMap::SerializeObject(FBitArchive& Ar, UClass* InClass, UObject*& Obj, FNetworkGUID* OutNetGUID)
{
    // Nothing is mapped: a reference goes out as the null GUID and comes back as null.
    uint32 Value = 0;
    Ar.SerializeIntPacked(Value);
    if (Ar.IsLoading())
    {
        Obj = nullptr;
        if (OutNetGUID) *OutNetGUID = FNetworkGUID(Value);
        return Value == 0;
    }
    return Obj == nullptr;
}

bool UPackageMap::SerializeName(FBitArchive& Ar, FName& Name)
{
    Ar << Name;
    return !Ar.IsError();
}
