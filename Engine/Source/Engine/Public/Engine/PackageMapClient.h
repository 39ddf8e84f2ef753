#pragma once

#include "CoreMinimal.h"
#include "Net/NetworkGuid.h"
#include "Net/PackageMap.h"
#include "UObject/WeakObjectPtr.h"

#include <unordered_map>
#include <vector>

class UNetConnection;
class UNetDriver;
class UWorld;

// The net driver's table of network GUIDs. The server hands them out (odd values for objects whose
// names are stable for networking, even ones for objects it spawned); a client learns them from
// the server and resolves stable objects by their path.
class FNetGUIDCache
{
public:
    // A GUID that stands for "find me by the path that follows" (a client naming a stable object
    // the server has not numbered for it yet).
    static constexpr uint32 PathOnlyGUID = 1;

    explicit FNetGUIDCache(bool bInIsServer) : bIsServer(bInIsServer) {}

    // Server: the object's GUID, handed out on first use. Client: the GUID the server gave it, or
    // an invalid one.
    FNetworkGUID GetOrAssignGUID(const UObject* Object);
    FNetworkGUID GetGUID(const UObject* Object) const;
    UObject* GetObject(FNetworkGUID Guid) const;
    // Client: binds a GUID the server sent to the local object; counts as news for unmapped references.
    void RegisterGUID(FNetworkGUID Guid, UObject* Object);
    void RemoveGUID(FNetworkGUID Guid);
    // Server: forgets the numbers of spawned objects that are gone (collected), adding each to Out.
    // Their copies were told to go as they left their actor or channel; a number kept for an object
    // that no longer exists would stay for the life of the session.
    void ForgetGoneSpawnedObjects(std::vector<uint32>& Out);
    // Set when an object got a GUID since the last call.
    bool ConsumeNewGUIDs();
    int32 Num() const { return static_cast<int32>(Objects.size()); }

private:
    struct FEntry
    {
        TWeakObjectPtr<UObject> Object;
        // The key of the reverse table (the address the object had).
        const UObject* Key = nullptr;
    };
    bool bIsServer = false;
    bool bNewGUIDs = false;
    uint32 NextStable = 3;
    uint32 NextDynamic = 2;
    std::unordered_map<uint32, FEntry> Objects;
    std::unordered_map<const UObject*, uint32> GUIDs;
};

// Object references of one connection. A reference travels as its GUID (0 for null); a stable object
// also carries its path, relative to the world for objects inside it (two worlds of one map in one
// process live in different packages), else its full path. A reference to an object the receiver
// does not know yet reads as null and is tracked as unmapped, to be resolved when it arrives.
class UPackageMapClient : public UPackageMap
{
    DECLARE_CLASS(UPackageMapClient, UPackageMap)

public:
    UPackageMapClient() = default;

    void Initialize(UNetConnection* InConnection, FNetGUIDCache* InCache);

    bool SerializeObject(FBitArchive& Ar, UClass* InClass, UObject*& Obj, FNetworkGUID* OutNetGUID = nullptr) override;
    // Server, reading a client's: only names that exist already; an unknown one is an error.
    bool SerializeName(FBitArchive& Ar, FName& Name) override;

    // The path a stable object travels with: the names below the world, or its full path.
    static void MakeObjectPath(const UObject* Object, const UWorld* World, bool& bOutInWorld, TArray<FString>& OutNames);
    // The object a received path names, or null. Paths outside the world must name a class, a
    // struct, a class default object or an object stable for networking. With bMayLoadContent (a
    // path the server sent) a content asset ("/Game/...") not loaded here yet is loaded.
    static UObject* ResolveObjectPath(UWorld* World, bool bInWorld, const TArray<FString>& Names, bool bMayLoadContent = false);
    static void WritePath(FBitArchive& Ar, const UObject* Object, const UWorld* World);
    static bool ReadPath(FBitArchive& Ar, bool& bOutInWorld, TArray<FString>& OutNames);

    FNetGUIDCache* GetCache() const { return Cache; }
    UNetConnection* GetConnection() const { return Connection; }

private:
    UNetConnection* Connection = nullptr;
    FNetGUIDCache* Cache = nullptr;
};
