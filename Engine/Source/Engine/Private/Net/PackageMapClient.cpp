#include "Engine/PackageMapClient.h"

#include <algorithm>

#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Serialization/BitArchive.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(UPackageMapClient);

namespace
{
// The deepest object path that travels (world, level, actor, component, sub-objects).
constexpr uint32 MaxPathNames = 16;
}

// ---- FNetGUIDCache.

FNetworkGUID FNetGUIDCache::GetGUID(const UObject* Object) const
{
    if (!Object) return FNetworkGUID();
    const auto Found = GUIDs.find(Object);
    if (Found == GUIDs.end()) return FNetworkGUID();
    const auto Entry = Objects.find(Found->second);
    // The address may belong to a new object once the old one is gone.
    if (Entry == Objects.end() || Entry->second.Object.Get() != Object) return FNetworkGUID();
    return FNetworkGUID(Found->second);
}

FNetworkGUID FNetGUIDCache::GetOrAssignGUID(const UObject* Object)
{
    if (!Object) return FNetworkGUID();
    const FNetworkGUID Existing = GetGUID(Object);
    if (Existing.IsValid() || !bIsServer) return Existing;
    const bool bStable = Object->IsFullNameStableForNetworking() || Object->IsA(UClass::StaticClass()) ||
                         Object->HasAnyFlags(RF_ClassDefaultObject);
    uint32 Value = 0;
    if (bStable)
    {
        Value = NextStable;
        NextStable += 2;
    }
    else
    {
        Value = NextDynamic;
        NextDynamic += 2;
    }
    Objects[Value] = FEntry{TWeakObjectPtr<UObject>(const_cast<UObject*>(Object)), Object};
    GUIDs[Object] = Value;
    bNewGUIDs = true;
    return FNetworkGUID(Value);
}

UObject* FNetGUIDCache::GetObject(FNetworkGUID Guid) const
{
    const auto Found = Objects.find(Guid.Value);
    return Found == Objects.end() ? nullptr : Found->second.Object.Get();
}

void FNetGUIDCache::RegisterGUID(FNetworkGUID Guid, UObject* Object)
{
    if (!Guid.IsValid() || Guid.Value == PathOnlyGUID || !Object) return;
    const auto Found = Objects.find(Guid.Value);
    if (Found != Objects.end() && Found->second.Object.Get() == Object) return;
    Objects[Guid.Value] = FEntry{TWeakObjectPtr<UObject>(Object), Object};
    GUIDs[Object] = Guid.Value;
    bNewGUIDs = true;
}

void FNetGUIDCache::RemoveGUID(FNetworkGUID Guid)
{
    const auto Found = Objects.find(Guid.Value);
    if (Found == Objects.end()) return;
    const auto Reverse = GUIDs.find(Found->second.Key);
    if (Reverse != GUIDs.end() && Reverse->second == Guid.Value) GUIDs.erase(Reverse);
    Objects.erase(Found);
}

void FNetGUIDCache::ForgetGoneSpawnedObjects(std::vector<uint32>& Out)
{
    if (!bIsServer) return;
    for (auto It = Objects.begin(); It != Objects.end();)
    {
        // Stable numbers stay: their objects are found again by path.
        if (!FNetworkGUID(It->first).IsDynamic() || !It->second.Object.IsStale(/*bIncludingGarbage*/ false))
        {
            ++It;
            continue;
        }
        const auto Reverse = GUIDs.find(It->second.Key);
        if (Reverse != GUIDs.end() && Reverse->second == It->first) GUIDs.erase(Reverse);
        Out.push_back(It->first);
        It = Objects.erase(It);
    }
}

bool FNetGUIDCache::ConsumeNewGUIDs()
{
    const bool bResult = bNewGUIDs;
    bNewGUIDs = false;
    return bResult;
}

// ---- UPackageMapClient.

void UPackageMapClient::Initialize(UNetConnection* InConnection, FNetGUIDCache* InCache)
{
    Connection = InConnection;
    Cache = InCache;
}

void UPackageMapClient::MakeObjectPath(const UObject* Object, const UWorld* World, bool& bOutInWorld, TArray<FString>& OutNames)
{
    OutNames.Reset();
    bOutInWorld = World && Object->IsIn(World);
    if (!bOutInWorld)
    {
        OutNames.Add(Object->GetPathName());
        return;
    }
    for (const UObject* Current = Object; Current && Current != World; Current = Current->GetOuter())
    {
        OutNames.Insert(Current->GetName(), 0);
    }
}

UObject* UPackageMapClient::ResolveObjectPath(UWorld* World, bool bInWorld, const TArray<FString>& Names, bool bMayLoadContent)
{
    if (Names.Num() == 0) return nullptr;
    if (!bInWorld)
    {
        // Found by its full path, never by a search for a bare name over every object.
        UObject* Found = StaticFindObjectByFullPath(nullptr, Names[0]);
        // The server names content it loaded, which this machine may not have needed yet (inside the
        // content folder only).
        const bool bContentPath = Names[0].StartsWith(TEXT("/Game/")) && !Names[0].Contains(TEXT("..")) && !Names[0].Contains(TEXT("\\"));
        if (!Found && bMayLoadContent && bContentPath) Found = LoadObject<UObject>(nullptr, *Names[0]);
        if (!Found) return nullptr;
        const bool bAllowed = Found->IsA(UStruct::StaticClass()) || Found->HasAnyFlags(RF_ClassDefaultObject) ||
                              Found->IsFullNameStableForNetworking();
        return bAllowed ? Found : nullptr;
    }
    if (!World) return nullptr;
    UObject* Current = World;
    for (const FString& Name : Names)
    {
        // Looked up, never added: a name nothing has is no object's, and text from a peer does not
        // stay in the name table.
        const FName Part(Name, FNAME_Find);
        if (Part.IsNone()) return nullptr;
        Current = StaticFindObjectFast(nullptr, Current, Part);
        if (!Current) return nullptr;
    }
    return Current;
}

void UPackageMapClient::WritePath(FBitArchive& Ar, const UObject* Object, const UWorld* World)
{
    bool bInWorld = false;
    TArray<FString> Names;
    MakeObjectPath(Object, World, bInWorld, Names);
    Ar.SerializeBit(bInWorld);
    uint32 Count = static_cast<uint32>(Names.Num());
    Ar.SerializeIntPacked(Count);
    for (FString& Name : Names) Ar << Name;
}

bool UPackageMapClient::ReadPath(FBitArchive& Ar, bool& bOutInWorld, TArray<FString>& OutNames)
{
    OutNames.Reset();
    Ar.SerializeBit(bOutInWorld);
    uint32 Count = 0;
    Ar.SerializeIntPacked(Count);
    if (Count == 0 || Count > MaxPathNames)
    {
        Ar.SetError();
        return false;
    }
    for (uint32 Index = 0; Index < Count && !Ar.IsError(); ++Index)
    {
        FString Name;
        Ar << Name;
        OutNames.Add(Name);
    }
    return !Ar.IsError();
}

bool UPackageMapClient::SerializeObject(FBitArchive& Ar, UClass* InClass, UObject*& Obj, FNetworkGUID* OutNetGUID)
{
    UWorld* World = Connection && Connection->GetDriver() ? Connection->GetDriver()->GetWorld() : nullptr;
    if (Ar.IsSaving())
    {
        UObject* Object = IsValid(Obj) ? Obj : nullptr;
        FNetworkGUID Guid = Object && Cache ? Cache->GetOrAssignGUID(Object) : FNetworkGUID();
        const bool bStable = Object && (Object->IsFullNameStableForNetworking() || Object->IsA(UStruct::StaticClass()) ||
                                        Object->HasAnyFlags(RF_ClassDefaultObject));
        if (Object && !Guid.IsValid() && bStable) Guid = FNetworkGUID(FNetGUIDCache::PathOnlyGUID);
        uint32 Value = Guid.Value;
        Ar.SerializeIntPacked(Value);
        if (Guid.IsDefault()) WritePath(Ar, Object, World);
        if (OutNetGUID) *OutNetGUID = Guid;
        return true;
    }

    Obj = nullptr;
    uint32 Value = 0;
    Ar.SerializeIntPacked(Value);
    const FNetworkGUID Guid(Value);
    if (OutNetGUID) *OutNetGUID = Guid;
    if (Ar.IsError() || !Guid.IsValid()) return true;
    if (Guid.IsDefault())
    {
        bool bInWorld = false;
        TArray<FString> Names;
        if (!ReadPath(Ar, bInWorld, Names)) return true;
        const bool bFromServer = Ar.IsLoading() && Connection && Connection->GetDriver() && !Connection->GetDriver()->IsServer();
        Obj = ResolveObjectPath(World, bInWorld, Names, bFromServer);
        if (Obj && Cache && Cache->GetObject(Guid) != Obj && !Cache->GetGUID(Obj).IsValid()) Cache->RegisterGUID(Guid, Obj);
    }
    else if (Cache)
    {
        Obj = Cache->GetObject(Guid);
        // A client names only what it was sent: a spawned object is taken from a client when its
        // actor has a channel open to that client, so numbers guessed for objects never sent to it
        // (another player's controller) resolve to nothing.
        if (Obj && Guid.IsDynamic() && Connection && Connection->GetDriver() && Connection->GetDriver()->IsServer())
        {
            const AActor* Actor = Cast<AActor>(Obj);
            if (!Actor) Actor = Obj->GetTypedOuter<AActor>();
            if (!Actor || !Connection->FindActorChannel(Actor))
            {
                Obj = nullptr;
                return true;
            }
        }
    }
    if (Obj && InClass && !Obj->IsA(InClass))
    {
        // A reference of the wrong kind is refused rather than stored in a typed property.
        Obj = nullptr;
        return true;
    }
    if (!Obj)
    {
        TrackUnmappedGUID(Guid);
        return false;
    }
    return true;
}

bool UPackageMapClient::SerializeName(FBitArchive& Ar, FName& Name)
{
    const bool bFromClient = Ar.IsLoading() && Connection && Connection->GetDriver() && Connection->GetDriver()->IsServer();
    if (!bFromClient) return Super::SerializeName(Ar, Name);
    // A client names only what the server knows: a name nobody made is refused (the bunch is
    // malformed) rather than added, so a client cannot grow the server's name table.
    const int32 Limit = Ar.GetMaxStringLength();
    Ar.SetMaxStringLength(std::min(Limit, FBitArchive::MaxNameLength));
    FString Text;
    Ar << Text;
    Ar.SetMaxStringLength(Limit);
    if (Ar.IsError()) return false;
    Name = Text.IsEmpty() ? FName(NAME_None) : FName(Text, FNAME_Find);
    if (!Text.IsEmpty() && Name.IsNone())
    {
        Ar.SetError();
        return false;
    }
    return true;
}
