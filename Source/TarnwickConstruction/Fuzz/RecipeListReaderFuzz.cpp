// libFuzzer target over the recipe list's reader. An update comes from the server, outside input
// to a client: whatever it holds, reading must neither crash nor hang nor allocate from the counts
// it names, and a list that accepted it holds only valid recipes and is ready only with as many
// entries as the update announced. The first byte chooses whether the client already holds
// entries (bit 0); the rest is the update. The client has the recipe catalog throughout: an update
// without the digest must then still never decode a compact id, and one with another digest is refused.
//
// With TW_FUZZ_WRITE_SEEDS=<folder> in the environment, the target first writes well-formed updates
// there (the corpus kept beside this file was made so).

#include "CoreMinimal.h"
#include "Crafting/RZ_ReplicatedRecipeList.h"
#include "Engine/AssetManager.h"
#include "Net/PackageMap.h"
#include "Serialization/BitReader.h"
#include "Serialization/BitWriter.h"
#include "UObject/Package.h"
#include "UObject/SoftObjectPath.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
using FMixin = URZ_ReplicatedRecipeListMixin;

FPrimaryAssetId Recipe(int32 Index)
{
    return FPrimaryAssetId(FPrimaryAssetType(RZRecipeIds::RecipeAssetType), FName(*(FString(TEXT("Recipe_")) + FString::FromInt(Index))));
}

void InstallCatalog()
{
    if (UAssetManager::IsInitialized()) return;
    UAssetManager::InstallAssetManager(UAssetManager::StaticClass());
    for (int32 I = 0; I < 8; ++I)
    {
        const FString Name = Recipe(I).PrimaryAssetName.ToString();
        UAssetManager::Get().AddPrimaryAsset(Recipe(I), FSoftObjectPath(FString(TEXT("/Game/Crafting/")) + Name + TEXT(".") + Name));
    }
}

UPackageMap* SeedConnection()
{
    static UPackageMap* Connection = [] {
        UPackageMap* Map = NewObject<UPackageMap>(GetTransientPackage(), UPackageMap::StaticClass(), FName(TEXT("RecipeFuzzConnection")));
        Map->AddToRoot();
        return Map;
    }();
    return Connection;
}

bool WriteUpdate(FRZ_ReplicatedRecipeList& List, TSharedPtr<INetDeltaBaseState>& State, FBitWriter& Out)
{
    FNetDeltaSerializeInfo Parms;
    Parms.Writer = &Out;
    Parms.OldState = State.get();
    TSharedPtr<INetDeltaBaseState> NewState;
    Parms.NewState = &NewState;
    Parms.Map = SeedConnection();
    const bool bWrote = List.NetDeltaSerialize(Parms);
    if (NewState) State = NewState;
    return bWrote;
}

void WriteSeed(const std::string& Folder, const char* Name, uint8 Mode, const FBitWriter& Update)
{
    const std::string Path = Folder + "/" + Name;
    if (FILE* File = std::fopen(Path.c_str(), "wb"))
    {
        std::fputc(Mode, File);
        std::fwrite(Update.GetData(), 1, static_cast<size_t>(Update.GetNumBytes()), File);
        std::fclose(File);
    }
}

void WriteSeeds(const char* Folder)
{
    // By name (no confirmed catalog), then compact once confirmed, then a reset after a load.
    FRZ_ReplicatedRecipeList List;
    TSharedPtr<INetDeltaBaseState> State;
    for (int32 I = 0; I < 3; ++I) FMixin::Add(List, Recipe(I));
    FMixin::Add(List, FPrimaryAssetId(FPrimaryAssetType(TEXT("Other")), FName(TEXT("Stone"))));
    FMixin::Publish(List);
    FBitWriter ByName;
    if (WriteUpdate(List, State, ByName)) WriteSeed(Folder, "seed-by-name", 0, ByName);

    FRZ_RecipeCatalog::Get().ConfirmPeerDigest(SeedConnection(), GetRecipeCatalog()->Digest);
    for (int32 I = 3; I < 8; ++I) FMixin::Add(List, Recipe(I));
    FMixin::Publish(List);
    FBitWriter Compact;
    if (WriteUpdate(List, State, Compact)) WriteSeed(Folder, "seed-compact", 3, Compact);

    FMixin::OnLoaded(List);
    FBitWriter Reset;
    if (WriteUpdate(List, State, Reset)) WriteSeed(Folder, "seed-reset", 3, Reset);
}

void Fail(const char* What)
{
    std::fprintf(stderr, "RecipeListReaderFuzz: %s\n", What);
    std::abort();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const bool bReady = [] {
        InstallCatalog();
        if (const char* Folder = std::getenv("TW_FUZZ_WRITE_SEEDS")) WriteSeeds(Folder);
        return true;
    }();
    (void)bReady;
    if (Size < 1) return 0;
    const uint8 Mode = Data[0];

    // The client's list before the update.
    FRZ_ReplicatedRecipeList Client;
    if (Mode & 1)
    {
        FRZ_ReplicatedRecipeList Server;
        TSharedPtr<INetDeltaBaseState> State;
        FMixin::Add(Server, Recipe(0));
        FMixin::Add(Server, Recipe(1));
        FMixin::Publish(Server);
        FBitWriter Out;
        WriteUpdate(Server, State, Out);
        FBitReader In(Out.GetData(), Out.GetNumBits());
        FNetDeltaSerializeInfo Parms;
        Parms.Reader = &In;
        if (!Client.NetDeltaSerialize(Parms)) Fail("the seeded update was refused");
    }
    const int32 Before = Client.GetItems().Num();
    FBitReader Reader(Data + 1, static_cast<int64>(Size - 1) * 8);
    FNetDeltaSerializeInfo Parms;
    Parms.Reader = &Reader;
    const bool bRead = Client.NetDeltaSerialize(Parms);

    if (!bRead || Reader.IsError())
    {
        // A refused update leaves the entries as they were.
        if (Client.GetItems().Num() != Before) Fail("a refused update changed the list");
        return 0;
    }
    for (const FRZ_ReplicatedRecipeEntry& Entry : Client.GetItems())
    {
        if (!Entry.Recipe.IsValid()) Fail("an accepted entry has a None name");
        if (!FMixin::Contains(Client, Entry.Recipe)) Fail("an entry is missing from the lookup");
    }
    if (FMixin::IsReady(Client) && FMixin::GetRecipes(Client).Num() != Client.GetItems().Num()) Fail("a ready list hides entries");
    return 0;
}
