// The replicated recipe list: compact ids, the catalog, the list's own operations, and the wire
// between a server list and a client list (one connection, its base state kept as the engine keeps it).

#include "Crafting/RZ_ReplicatedRecipeList.h"

#include "Engine/AssetManager.h"
#include "Logging/LogCapture.h"
#include "Net/PackageMap.h"
#include "Serialization/BitReader.h"
#include "HAL/IConsoleManager.h"
#include "Serialization/BitWriter.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/SoftObjectPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
using FList = FRZ_ReplicatedRecipeList;
using FMixin = URZ_ReplicatedRecipeListMixin;

// Exercises the recipe list without a network. FLink pairs a server list with a client list,
// carries bits from one to the other and keeps the base state between writes, while the fixture
// supplies a connection object and lets a test install, swap or remove the asset manager behind
// the catalog. Most tests add recipes, publish, send and compare the two lists; others check
// compact ids against a second implementation and the catalog digest against one computed in the
// test. The last part encodes updates field by field, so that malformed bits go through the same
// read path as real ones.
FPrimaryAssetId Recipe(const FString& Name) { return FPrimaryAssetId(FPrimaryAssetType(RZRecipeIds::RecipeAssetType), FName(*Name)); }

// The names depend only on the prefix and the index, so Recipes(4) begins with the same ids as
// Recipes(2), and a test can call this again instead of keeping the array.
TArray<FPrimaryAssetId> Recipes(int32 Count, const FString& Prefix = TEXT("Recipe_"))
{
    TArray<FPrimaryAssetId> Out;
    for (int32 I = 0; I < Count; ++I) Out.Add(Recipe(Prefix + FString::FromInt(I)));
    return Out;
}

// One server list, one client list and the connection between them.
struct FLink
{
    FList Server;
    FList Client;
    // What the last write left as the basis for the next. It is null until the first write, which
    // therefore has nothing to compare with.
    TSharedPtr<INetDeltaBaseState> State;
    // A link that leaves this null writes by name, because a null connection never counts as
    // confirmed.
    UPackageMap* Connection = nullptr;

    // Writes the server list for the connection; false when nothing was written.
    bool Write(FBitWriter& Out)
    {
        FNetDeltaSerializeInfo Parms;
        Parms.Writer = &Out;
        Parms.OldState = State.get();
        TSharedPtr<INetDeltaBaseState> NewState;
        Parms.NewState = &NewState;
        Parms.Map = Connection;
        const bool bWrote = Server.NetDeltaSerialize(Parms);
        // The state moves on as soon as something is written, before the client reads it, so a
        // failed read is not sent again by the next write. When no new state comes back the old
        // one stays in place.
        if (NewState) State = NewState;
        return bWrote;
    }
    // Reads bits into the client list; true when read whole and without error.
    bool Read(const uint8* Data, int64 NumBits)
    {
        FBitReader Reader(Data, NumBits);
        FNetDeltaSerializeInfo Parms;
        Parms.Reader = &Reader;
        const bool bRead = Client.NetDeltaSerialize(Parms);
        // Leftover bits count as a failure too: a reader that stops early would otherwise pass for
        // a good one.
        return bRead && !Reader.IsError() && Reader.GetPosBits() == Reader.GetNumBits();
    }
    // One update: what the server writes, the client reads. -1 when nothing was written, 0 when the
    // read failed, else 1.
    int32 Send()
    {
        FBitWriter Out;
        if (!Write(Out)) return -1;
        return Read(Out.GetData(), Out.GetNumBits()) ? 1 : 0;
    }
};

// Installs an asset manager that knows the given recipes (fresh per test, so the catalog is rebuilt).
class FRecipeListTest : public ::testing::Test
{
protected:
    // Each test starts without an asset manager, and so without a catalog, until it calls
    // InstallCatalog.
    void SetUp() override
    {
        UAssetManager::UninstallAssetManager();
        Link.Connection = NewObject<UPackageMap>(GetTransientPackage(), UPackageMap::StaticClass(),
                                                 FName(*(FString(TEXT("RecipeConnection_")) + FString::FromInt(++Serial))));
        // The link holds a bare pointer that the garbage collector does not see, so the root set
        // has to keep the connection alive.
        Link.Connection->AddToRoot();
    }
    void TearDown() override
    {
        UAssetManager::UninstallAssetManager();
        // Unrooting comes first, because the engine does not allow a rooted object to be marked as
        // garbage. The collection then frees it before the next test.
        Link.Connection->RemoveFromRoot();
        Link.Connection->MarkAsGarbage();
        CollectGarbage();
    }
    // Registers each recipe under a path of package and object name, such as
    // /Game/Crafting/Bread.Bread. It has to return void, since the ASSERT macros leave a function
    // with a plain return.
    void InstallCatalog(const TArray<FPrimaryAssetId>& Ids)
    {
        UAssetManager::InstallAssetManager();
        for (const FPrimaryAssetId& Id : Ids)
        {
            const FString Path = FString(TEXT("/Game/Crafting/")) + Id.PrimaryAssetName.ToString() + TEXT(".") + Id.PrimaryAssetName.ToString();
            ASSERT_TRUE(UAssetManager::Get().AddPrimaryAsset(Id, FSoftObjectPath(Path)));
        }
        ASSERT_NE(GetRecipeCatalog(), nullptr);
    }
    // The client behind the connection says it holds the same catalog.
    void ConfirmCatalog() { FRZ_RecipeCatalog::Get().ConfirmPeerDigest(Link.Connection, GetRecipeCatalog()->Digest); }

    FLink Link;
    // Static because gtest builds a new fixture object for each test; an ordinary member would
    // start again at zero and repeat the connection's name.
    static inline int32 Serial = 0;
};
}

TEST(RecipeCompactIds, KnownValueAndCaseInsensitiveForAsciiLetters)
{
    const FPrimaryAssetId Lower(FPrimaryAssetType(TEXT("CraftingRecipe")), FName(TEXT("abc")));
    const FPrimaryAssetId Mixed(FPrimaryAssetType(TEXT("craftingrecipe")), FName(TEXT("ABC")));
    // The literal pins the value that goes over the wire. Comparing the two spellings only with
    // each other would miss a change that moved both.
    EXPECT_EQ(RZRecipeIds::GetCompactRecipeId(Lower), 0xFACA2C6Cu);
    EXPECT_EQ(RZRecipeIds::GetCompactRecipeId(Mixed), 0xFACA2C6Cu);
    EXPECT_NE(RZRecipeIds::GetCompactRecipeId(Recipe(TEXT("abd"))), 0xFACA2C6Cu);
    EXPECT_EQ(RZRecipeIds::GetIdentifierText(Lower), TEXT("CraftingRecipe:abc"));
    // An invalid id gives empty text, not a lone colon.
    EXPECT_EQ(RZRecipeIds::GetIdentifierText(FPrimaryAssetId()), TEXT(""));
}

namespace
{
// The compact id straight from its description, over UTF-16 code units.
uint32 ReferenceCompactId(const std::u16string& Type, const std::u16string& Name)
{
    uint32 Table[256];
    for (uint32 I = 0; I < 256; ++I)
    {
        uint32 Value = I << 24;
        // For I = 1 the value starts at 0x01000000, reaches 0x80000000 after seven shifts, and the
        // eighth shifts the top bit out and leaves 0x04C11DB7 as Table[1].
        for (int32 Bit = 0; Bit < 8; ++Bit) Value = (Value & 0x80000000u) ? (Value << 1) ^ 0x04C11DB7u : Value << 1;
        Table[I] = Value;
    }
    auto Hash = [&](const std::u16string& Text) {
        uint32 H = 0;
        for (char16_t Unit : Text)
        {
            // Only a to z are folded, so b (0x62) becomes B (0x42), while é (0xE9) stays as it is.
            uint32 C = Unit >= u'a' && Unit <= u'z' ? Unit - 0x20 : Unit;
            // Each code unit takes two steps, low byte first and then high byte. The second step
            // also runs for ASCII, where the high byte is zero, and still changes H, so it cannot
            // be skipped.
            H = (H >> 8) ^ Table[(H ^ C) & 0xFF];
            H = (H >> 8) ^ Table[(H ^ (C >> 8)) & 0xFF];
        }
        return H;
    };
    // The type's hash enters as A and the name's as C, so the two are not interchangeable. Each
    // line below uses what the lines before it have just changed, which makes their order part of
    // the result; the unsigned subtractions wrap around by design of the language.
    uint32 A = Hash(Type), B = 0x9E3779B9u, C = Hash(Name);
    A = (A - C) ^ (C >> 13);
    B = (B - C - A) ^ (A << 8);
    C = (C - A - B) ^ (B >> 13);
    A = (A - B - C) ^ (C >> 12);
    B = (B - C - A) ^ (A << 16);
    C = (C - A - B) ^ (B >> 5);
    A = (A - B - C) ^ (C >> 3);
    B = (B - C - A) ^ (A << 10);
    C = (C - A - B) ^ (B >> 15);
    return C;
}
}

TEST(RecipeCompactIds, NamesBeyondAsciiHashTheirUtf16CodeUnits)
{
    struct FCase
    {
        const char* Name;
        std::u16string Utf16;
    };
    // The UTF-16 form is spelled out next to the UTF-8 one, so the expected value does not rest on
    // the engine's own conversion. U+1F31F, for example, is hashed as 0xD83C and 0xDF1F. The
    // literal for É is split in two because the c after \x89 would be read as another hex digit.
    const FCase Cases[] = {
        {"Bread", u"Bread"},
        {"Br\xC3\xA9zel", u"Br\u00E9zel"},            // é: not folded
        {"\xC3\x89" "clair", u"\u00C9clair"},            // É
        {"Pilz_\xE8\x8F\x8C", u"Pilz_\u83CC"},       // a CJK character
        {"Stern_\xF0\x9F\x8C\x9F", u"Stern_\U0001F31F"}, // outside the BMP: two code units
    };
    for (const FCase& Case : Cases)
    {
        const FPrimaryAssetId Id(FPrimaryAssetType(TEXT("CraftingRecipe")), FName(Case.Name));
        EXPECT_EQ(RZRecipeIds::GetCompactRecipeId(Id), ReferenceCompactId(u"CraftingRecipe", Case.Utf16)) << Case.Name;
    }
}

TEST(RecipeCatalog, DigestCoversTheSortedLowerCasedIdsAndCollidingIdsTravelByName)
{
    // Two names with the same compact id, found by search (a birthday search over a few hundred
    // thousand names finds one).
    std::unordered_map<uint32, int32> Seen;
    FPrimaryAssetId First, Second;
    for (int32 I = 0; I < 2000000 && !First.IsValid(); ++I)
    {
        const uint32 Id = RZRecipeIds::GetCompactRecipeId(Recipe(FString(TEXT("c")) + FString::FromInt(I)));
        // emplace leaves an existing entry alone, so on a clash It->second is still the earlier
        // index and gives the other name of the pair.
        const auto [It, bNew] = Seen.emplace(Id, I);
        if (!bNew)
        {
            First = Recipe(FString(TEXT("c")) + FString::FromInt(It->second));
            Second = Recipe(FString(TEXT("c")) + FString::FromInt(I));
        }
    }
    ASSERT_TRUE(First.IsValid());
    const FPrimaryAssetId Plain = Recipe(TEXT("Bread"));

    FRZ_RecipeCatalog Catalog;
    Catalog.Rebuild({Plain, Second, First});
    // Neither of the clashing recipes keeps the compact id, since a reader could not tell which
    // one was meant. Only the plain one remains.
    EXPECT_EQ(Catalog.RecipesByCompactId.Num(), 1);
    uint32 CompactId = 0;
    EXPECT_TRUE(Catalog.FindCompactId(Plain, CompactId));
    EXPECT_EQ(CompactId, RZRecipeIds::GetCompactRecipeId(Plain));
    EXPECT_FALSE(Catalog.FindCompactId(First, CompactId));
    EXPECT_FALSE(Catalog.FindCompactId(Second, CompactId));
    // A recipe of another type is not the catalog's even when its compact id were free.
    EXPECT_FALSE(Catalog.FindCompactId(FPrimaryAssetId(FPrimaryAssetType(TEXT("Other")), FName(TEXT("Bread"))), CompactId));

    // The digest: each id's lower-cased text and a zero byte, in ascending order.
    auto Text = [](const FPrimaryAssetId& Id) { return RZRecipeIds::GetIdentifierText(Id).ToLower().ToStdString(); };
    std::vector<std::string> Texts = {Text(Plain), Text(First), Text(Second)};
    std::sort(Texts.begin(), Texts.end());
    FMd5 Expected;
    // The extra byte is the string's terminating zero. It separates the ids, so that text cannot
    // move from the end of one to the start of the next and give the same digest.
    for (const std::string& Each : Texts) Expected.Update(Each.c_str(), Each.size() + 1);
    EXPECT_EQ(Catalog.Digest, Expected.Finalize());

    FRZ_RecipeCatalog Reordered;
    Reordered.Rebuild({First, Plain, Second});
    EXPECT_EQ(Reordered.Digest, Catalog.Digest);
    FRZ_RecipeCatalog Fewer;
    Fewer.Rebuild({Plain, First});
    // Without Second, the name First no longer clashes and can have a compact id. The digest has
    // to tell the two catalogs apart even though the clashing recipes are missing from the compact
    // map.
    EXPECT_NE(Fewer.Digest, Catalog.Digest);
}

TEST_F(FRecipeListTest, NoCatalogWithoutAnAssetManagerAndOneBuiltForTheInstalledOne)
{
    EXPECT_EQ(GetRecipeCatalog(), nullptr);
    InstallCatalog({Recipe(TEXT("Bread")), FPrimaryAssetId(FPrimaryAssetType(TEXT("Other")), FName(TEXT("Stone")))});
    const FRZ_RecipeCatalog* Catalog = GetRecipeCatalog();
    ASSERT_NE(Catalog, nullptr);
    EXPECT_EQ(Catalog->BuiltFor.Get(), UAssetManager::GetIfInitialized());
    // Only the recipe type is in it.
    EXPECT_EQ(Catalog->RecipesByCompactId.Num(), 1);
    uint32 CompactId = 0;
    EXPECT_TRUE(Catalog->FindCompactId(Recipe(TEXT("Bread")), CompactId));
}

TEST_F(FRecipeListTest, AddContainsGetRecipesAcrossPublishAndLoad)
{
    FList& List = Link.Server;
    // An id needs both its type and its name: the empty id, a None name and a None type are all
    // refused.
    EXPECT_FALSE(FMixin::Add(List, FPrimaryAssetId()));
    EXPECT_FALSE(FMixin::Add(List, FPrimaryAssetId(FPrimaryAssetType(RZRecipeIds::RecipeAssetType), NAME_None)));
    EXPECT_FALSE(FMixin::Add(List, FPrimaryAssetId(FPrimaryAssetType(), FName(TEXT("Bread")))));
    EXPECT_TRUE(FMixin::Add(List, Recipe(TEXT("Bread"))));
    EXPECT_TRUE(FMixin::Add(List, Recipe(TEXT("Axe"))));
    // A duplicate is refused and adds no item, so the count below stays at two.
    EXPECT_FALSE(FMixin::Add(List, Recipe(TEXT("Bread"))));
    EXPECT_EQ(List.GetItems().Num(), 2);
    EXPECT_NE(List.GetItems()[0].ReplicationID, List.GetItems()[1].ReplicationID);

    // Not ready: no recipes listed, membership answered.
    EXPECT_FALSE(FMixin::IsReady(List));
    EXPECT_TRUE(FMixin::GetRecipes(List).IsEmpty());
    EXPECT_TRUE(FMixin::Contains(List, Recipe(TEXT("Axe"))));

    FMixin::Publish(List);
    EXPECT_TRUE(FMixin::IsReady(List));
    EXPECT_EQ(FMixin::GetRevision(List), 1);
    // The order is that of adding, not of the alphabet: Bread stays before Axe.
    const TArray<FPrimaryAssetId> Expected = {Recipe(TEXT("Bread")), Recipe(TEXT("Axe"))};
    EXPECT_EQ(FMixin::GetRecipes(List), Expected);

    const int32 OldId = List.GetItems()[0].ReplicationID;
    // A load keeps the recipes and the membership lookup, so the duplicate is still refused, but
    // it withdraws readiness, raises the load generation and gives the entries new replication
    // ids.
    FMixin::OnLoaded(List);
    EXPECT_FALSE(FMixin::IsReady(List));
    EXPECT_TRUE(FMixin::GetRecipes(List).IsEmpty());
    EXPECT_TRUE(FMixin::Contains(List, Recipe(TEXT("Bread"))));
    EXPECT_FALSE(FMixin::Add(List, Recipe(TEXT("Bread"))));
    EXPECT_EQ(List.GetLoadGeneration(), 1);
    EXPECT_NE(List.GetItems()[0].ReplicationID, OldId);
    FMixin::Publish(List);
    EXPECT_EQ(FMixin::GetRecipes(List), Expected);
    // The revision goes on from where it was before the load, and it rises although no recipe was
    // added.
    EXPECT_EQ(FMixin::GetRevision(List), 2);
}

TEST_F(FRecipeListTest, SixHundredCompactRecipesArriveAs512Then88AndTheClientIsReadyOnlyAtTheEnd)
{
    const TArray<FPrimaryAssetId> All = Recipes(600);
    InstallCatalog(All);
    // Without this the 600 recipes would go by name, and the cost budget would end the first
    // update well before 512.
    ConfirmCatalog();
    for (const FPrimaryAssetId& Id : All) ASSERT_TRUE(FMixin::Add(Link.Server, Id));
    FMixin::Publish(Link.Server);

    FBitWriter First;
    ASSERT_TRUE(Link.Write(First));
    // The digest flag is the first bit of an update and lands in the lowest bit of the first byte.
    EXPECT_TRUE(First.GetData()[0] & 1) << "the digest goes with compact ids";
    ASSERT_TRUE(Link.Read(First.GetData(), First.GetNumBits()));
    EXPECT_EQ(Link.Client.GetItems().Num(), 512);
    EXPECT_FALSE(FMixin::IsReady(Link.Client));
    EXPECT_TRUE(FMixin::GetRecipes(Link.Client).IsEmpty());
    // The revision arrives with the first part already, so it does not show that the list is
    // complete; only IsReady does.
    EXPECT_EQ(FMixin::GetRevision(Link.Client), 1);
    // Compact entries: some 33 bits each, far below two names.
    EXPECT_LT(First.GetNumBits(), 512 * 60);

    EXPECT_EQ(Link.Send(), 1);
    EXPECT_EQ(Link.Client.GetItems().Num(), 600);
    EXPECT_TRUE(FMixin::IsReady(Link.Client));
    EXPECT_EQ(FMixin::GetRecipes(Link.Client), All);
    EXPECT_TRUE(FMixin::Contains(Link.Client, All[599]));

    // Nothing changed since: nothing is written and the base state is kept.
    const INetDeltaBaseState* Before = Link.State.get();
    EXPECT_EQ(Link.Send(), -1);
    EXPECT_EQ(Link.State.get(), Before);
}

TEST_F(FRecipeListTest, ByNameEachUpdateTakesWhatTheCostBudgetAllows)
{
    // No catalog: identifier texts of 40 characters cost 112 each, so 70 fit in 7,936.
    const FString Prefix = TEXT("CraftingRecipe:");
    TArray<FPrimaryAssetId> All;
    for (int32 I = 0; I < 100; ++I)
    {
        // The prefix has 15 characters, so each name is filled up to 25: R and three digits, then
        // 21 times x.
        FString Name = FString::Printf(TEXT("R%03d"), I);
        while (Prefix.Len() + Name.Len() < 40) Name += TEXT("x");
        All.Add(Recipe(Name));
        ASSERT_EQ(RZRecipeIds::GetIdentifierText(All.Last()).Len(), 40);
        ASSERT_TRUE(FMixin::Add(Link.Server, All.Last()));
    }
    EXPECT_EQ(FList::EstimateNewEntryCost(All[0], nullptr), 112);
    FMixin::Publish(Link.Server);

    FBitWriter First;
    ASSERT_TRUE(Link.Write(First));
    EXPECT_FALSE(First.GetData()[0] & 1) << "no catalog: no digest";
    // 70 entries cost 7,840; one more would make 7,952, which is over the budget.
    EXPECT_EQ(Link.Server.GetWritableReplicationIds().Num(), 70);
    ASSERT_TRUE(Link.Read(First.GetData(), First.GetNumBits()));
    EXPECT_EQ(Link.Client.GetItems().Num(), 70);
    EXPECT_FALSE(FMixin::IsReady(Link.Client));
    // The second update: the 70 already sent are free, 30 new ones follow.
    EXPECT_EQ(Link.Send(), 1);
    // The writable ids include the entries sent earlier, so the count is 100 here and not 30.
    EXPECT_EQ(Link.Server.GetWritableReplicationIds().Num(), 100);
    EXPECT_EQ(FMixin::GetRecipes(Link.Client), All);
}

TEST_F(FRecipeListTest, AnEntryTooCostlyNowLetsLaterCheaperOnesThrough)
{
    // With a catalog, one recipe outside it (by name, long) among compact ones.
    TArray<FPrimaryAssetId> Known = Recipes(10);
    InstallCatalog(Known);
    ConfirmCatalog();
    FString Long;
    while (Long.Len() < 4000) Long += TEXT("n");
    const FPrimaryAssetId Outside = Recipe(Long);
    // This one entry costs more than a whole update's budget, so it does not fit even into an
    // otherwise empty update.
    ASSERT_GT(FList::EstimateNewEntryCost(Outside, GetRecipeCatalog()), FList::NewEntryCostBudget);
    // It is added first, so the writer meets it before the ten cheap ones. Stopping at the first
    // entry that does not fit would send nothing.
    ASSERT_TRUE(FMixin::Add(Link.Server, Outside));
    for (const FPrimaryAssetId& Id : Known) ASSERT_TRUE(FMixin::Add(Link.Server, Id));
    FMixin::Publish(Link.Server);
    EXPECT_EQ(Link.Send(), 1);
    EXPECT_EQ(Link.Client.GetItems().Num(), 10);
    EXPECT_FALSE(FMixin::Contains(Link.Client, Outside));
    // The server's list has eleven recipes and the client holds ten, so it must not report itself
    // ready, although the list was published.
    EXPECT_FALSE(FMixin::IsReady(Link.Client));
}

TEST_F(FRecipeListTest, AnEngineLimitBelow512AdmitsOnlyThatManyNewEntries)
{
    IConsoleVariable* Limit = IConsoleManager::Get().FindConsoleVariable(TEXT("net.MaxNumberOfAllowedTArrayChangesPerUpdate"));
    ASSERT_NE(Limit, nullptr);
    const int32 Previous = Limit->GetInt();
    // The console variable belongs to the whole process. The guard below puts the old value back
    // even when an ASSERT leaves the test early; otherwise later tests would run with a limit of
    // three.
    Limit->Set(3);
    struct FRestore
    {
        IConsoleVariable* Variable;
        int32 Value;
        ~FRestore() { Variable->Set(Value); }
    } Restore{Limit, Previous};

    const TArray<FPrimaryAssetId> All = Recipes(5);
    InstallCatalog(All);
    ConfirmCatalog();
    for (const FPrimaryAssetId& Id : All) ASSERT_TRUE(FMixin::Add(Link.Server, Id));
    FMixin::Publish(Link.Server);
    EXPECT_EQ(Link.Send(), 1);
    EXPECT_EQ(Link.Server.GetWritableReplicationIds().Num(), 3);
    EXPECT_EQ(Link.Client.GetItems().Num(), 3);
    EXPECT_EQ(Link.Send(), 1);
    // Three from the first update and the remaining two from the second.
    EXPECT_EQ(Link.Server.GetWritableReplicationIds().Num(), 5);
    EXPECT_EQ(FMixin::GetRecipes(Link.Client), All);
}

TEST_F(FRecipeListTest, APublishWithoutNewEntriesStillReachesTheClient)
{
    ASSERT_TRUE(FMixin::Add(Link.Server, Recipe(TEXT("Bread"))));
    // Entries are sent before any publish; the client holds the recipe but is not ready.
    EXPECT_EQ(Link.Send(), 1);
    EXPECT_EQ(Link.Client.GetItems().Num(), 1);
    EXPECT_FALSE(FMixin::IsReady(Link.Client));
    FMixin::Publish(Link.Server);
    // Only the revision and the readiness have changed since the last write. A writer that looked
    // at entries alone would send nothing here and return -1.
    EXPECT_EQ(Link.Send(), 1);
    EXPECT_TRUE(FMixin::IsReady(Link.Client));
    EXPECT_EQ(FMixin::GetRevision(Link.Client), 1);
    EXPECT_EQ(Link.Client.GetItems().Num(), 1);
}

TEST_F(FRecipeListTest, AfterALoadTheNextWriteResetsTheClientUnderNewIds)
{
    for (const FPrimaryAssetId& Id : Recipes(3)) ASSERT_TRUE(FMixin::Add(Link.Server, Id));
    FMixin::Publish(Link.Server);
    EXPECT_EQ(Link.Send(), 1);
    ASSERT_TRUE(FMixin::IsReady(Link.Client));

    // The client and the base state still know the old ids. If the next update only added the
    // entries under their new ids, the client would end up with six.
    FMixin::OnLoaded(Link.Server);
    EXPECT_EQ(Link.Send(), 1);
    // Replaced, not doubled; unready until the server publishes again.
    EXPECT_EQ(Link.Client.GetItems().Num(), 3);
    EXPECT_FALSE(FMixin::IsReady(Link.Client));
    EXPECT_EQ(Link.Client.GetLoadGeneration(), 1);
    // The client takes over the server's replication ids, in the same order.
    for (int32 I = 0; I < 3; ++I) EXPECT_EQ(Link.Client.GetItems()[I].ReplicationID, Link.Server.GetItems()[I].ReplicationID);
    FMixin::Publish(Link.Server);
    EXPECT_EQ(Link.Send(), 1);
    EXPECT_EQ(FMixin::GetRecipes(Link.Client), Recipes(3));
}

TEST_F(FRecipeListTest, AClientWithoutTheServersCatalogRefusesCompactIds)
{
    InstallCatalog(Recipes(4));
    ConfirmCatalog();
    for (const FPrimaryAssetId& Id : Recipes(4)) ASSERT_TRUE(FMixin::Add(Link.Server, Id));
    FMixin::Publish(Link.Server);
    // The bits are kept so that the same update can be read twice. Server and client share one
    // asset manager in this process, so changing it between the write and the read is what gives
    // the client a different catalog.
    FBitWriter Out;
    ASSERT_TRUE(Link.Write(Out));

    // The client's asset manager has not scanned yet.
    UAssetManager::UninstallAssetManager();
    // The capture has to exist before the read, which is when the error is logged.
    FLogCapture Capture;
    EXPECT_FALSE(Link.Read(Out.GetData(), Out.GetNumBits()));
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogNet")), ELogVerbosity::Error,
                                 TEXT("Recipe catalog mismatch; refusing to decode compact recipe identifiers.")));
    EXPECT_TRUE(Link.Client.GetItems().IsEmpty());
    EXPECT_FALSE(FMixin::IsReady(Link.Client));

    // Another catalog (one recipe more) is refused the same way.
    TArray<FPrimaryAssetId> Other = Recipes(5);
    // This catalog holds all four recipes that were sent, so each id could be looked up. The
    // refusal comes from the digest, which covers the fifth recipe as well.
    InstallCatalog(Other);
    EXPECT_FALSE(Link.Read(Out.GetData(), Out.GetNumBits()));
    EXPECT_TRUE(Link.Client.GetItems().IsEmpty());
}

TEST_F(FRecipeListTest, UntilTheClientConfirmsTheDigestRecipesGoByNameAndAScanningClientJoins)
{
    InstallCatalog(Recipes(4));
    for (const FPrimaryAssetId& Id : Recipes(2)) ASSERT_TRUE(FMixin::Add(Link.Server, Id));
    FMixin::Publish(Link.Server);
    FBitWriter Out;
    ASSERT_TRUE(Link.Write(Out));
    EXPECT_FALSE(Out.GetData()[0] & 1) << "no digest before the client confirmed it";

    // Read by a client with no catalog yet: by name, it works.
    UAssetManager::UninstallAssetManager();
    ASSERT_TRUE(Link.Read(Out.GetData(), Out.GetNumBits()));
    EXPECT_EQ(FMixin::GetRecipes(Link.Client), Recipes(2));

    // Once confirmed, the next new entries travel compact.
    InstallCatalog(Recipes(4));
    // The confirmation carries the digest of the catalog installed at that moment, so it has to
    // follow InstallCatalog.
    ConfirmCatalog();
    // Only the fourth recipe is new to the client; the two sent by name earlier stay as they are.
    ASSERT_TRUE(FMixin::Add(Link.Server, Recipes(4)[3]));
    FMixin::Publish(Link.Server);
    FBitWriter Next;
    ASSERT_TRUE(Link.Write(Next));
    EXPECT_TRUE(Next.GetData()[0] & 1);
    ASSERT_TRUE(Link.Read(Next.GetData(), Next.GetNumBits()));
    EXPECT_TRUE(FMixin::IsReady(Link.Client));
    EXPECT_TRUE(FMixin::Contains(Link.Client, Recipes(4)[3]));

    // A confirmation of another digest does not count.
    FRZ_RecipeCatalog::FDigest Wrong = GetRecipeCatalog()->Digest;
    Wrong[0] ^= 1;
    // The connection was confirmed above, so this also shows that a later digest replaces the
    // earlier one: after a mismatch the connection no longer counts.
    FRZ_RecipeCatalog::Get().ConfirmPeerDigest(Link.Connection, Wrong);
    EXPECT_FALSE(FRZ_RecipeCatalog::Get().IsConfirmedBy(Link.Connection));
    EXPECT_FALSE(FRZ_RecipeCatalog::Get().IsConfirmedBy(nullptr));
}

// ---------------------------------------------------------------------------------------------
// Malformed updates: each is refused and leaves the client as it was; the well-formed one is read.

namespace
{
// An update described field by field in the order of the wire. With TwoNamedEntries as its body,
// the defaults make a valid one. The entry count is kept as raw bytes: the low bit of each says
// whether another follows and the upper seven hold the value, so 2 << 1 is a count of two in one
// byte.
struct FUpdate
{
    bool bDigest = false;
    FRZ_RecipeCatalog::FDigest Digest{};
    int32 Generation = 0;
    int64 Revision = 1;
    // EntryCount's bytes as sent (already packed).
    TArray<uint8> EntryCountBytes = {2 << 1};
    // A reset drops what the client held before, which is why the accepted cases no longer contain
    // the old recipe.
    bool bReset = true;
    bool bReady = true;
    // The fast array body: key, deleted, changed, then per entry its id and payload.
    std::function<void(FBitWriter&)> Body;
    // Stop after this many bits (0: all).
    int64 TruncateTo = 0;
};

void WriteNames(FBitWriter& Out, const FString& Type, const FString& Name)
{
    // A clear bit announces two names; a set bit would announce a 32-bit compact id.
    Out.WriteBit(false);
    FName TypeName = Type.IsEmpty() ? FName(NAME_None) : FName(*Type);
    FName AssetName = Name.IsEmpty() ? FName(NAME_None) : FName(*Name);
    Out << TypeName;
    Out << AssetName;
}

// Writes an array key of 1, no deletions and the number of changed entries. The number is taken as
// given, so a case can announce more entries than it writes.
void WriteBodyHeader(FBitWriter& Out, int32 NumChanged)
{
    Out.WriteIntPacked(1);
    Out.WriteIntPacked(0);
    Out.WriteIntPacked(static_cast<uint32>(NumChanged));
}

std::function<void(FBitWriter&)> TwoNamedEntries()
{
    return [](FBitWriter& Out) {
        WriteBodyHeader(Out, 2);
        Out.WriteIntPacked(1);
        WriteNames(Out, TEXT("CraftingRecipe"), TEXT("Bread"));
        Out.WriteIntPacked(2);
        WriteNames(Out, TEXT("CraftingRecipe"), TEXT("Axe"));
    };
}

FBitWriter Encode(const FUpdate& Update)
{
    FBitWriter Out;
    Out.WriteBit(Update.bDigest);
    if (Update.bDigest) Out.WriteBitsFrom(Update.Digest.data(), 128);
    // Copies, because the stream operators take a reference they could also write to, and Update
    // is const.
    int32 Generation = Update.Generation;
    int64 Revision = Update.Revision;
    Out << Generation;
    Out << Revision;
    // The bytes go out unpacked, since the normal packing would not produce the overlong forms
    // that some cases need.
    for (const uint8 Byte : Update.EntryCountBytes) Out.WriteBits(Byte, 8);
    Out.WriteBit(Update.bReset);
    Out.WriteBit(Update.bReady);
    if (Update.Body) Update.Body(Out);
    // With no cut set the whole update is returned. The case that cuts inside an entry relies on
    // this: it encodes once to learn the full length and only then sets its own cut nine bits
    // before the end.
    if (Update.TruncateTo <= 0) return Out;
    FBitWriter Cut;
    Cut.WriteBitsFrom(Out.GetData(), std::min(Update.TruncateTo, Out.GetNumBits()));
    return Cut;
}
}

TEST_F(FRecipeListTest, MalformedUpdatesAreRefusedAndChangeNothing)
{
    InstallCatalog(Recipes(3));
    const FRZ_RecipeCatalog::FDigest Digest = GetRecipeCatalog()->Digest;
    FString LongName;
    while (LongName.Len() <= FBitArchive::MaxNameLength) LongName += TEXT("q");

    struct FCase
    {
        const char* Name;
        std::function<void(FUpdate&)> Change;
        bool bAccepted;
    };
    // Three cases concern the packed count. Five bytes are the most that 32 bits need, so a sixth
    // byte, or a fifth that still asks for more, is refused. In the last of them the fifth byte
    // puts 0x7F at bit 28, where only four bits are left, so the value does not fit.
    const FCase Cases[] = {
        {"well formed, by name", [](FUpdate&) {}, true},
        {"well formed, compact with the digest",
         [&](FUpdate& U) {
             U.bDigest = true;
             U.Digest = Digest;
             U.Body = [](FBitWriter& Out) {
                 WriteBodyHeader(Out, 2);
                 for (int32 I = 0; I < 2; ++I)
                 {
                     Out.WriteIntPacked(static_cast<uint32>(I + 1));
                     Out.WriteBit(true);
                     uint32 Id = RZRecipeIds::GetCompactRecipeId(Recipes(3)[I]);
                     Out << Id;
                 }
             };
         },
         true},
        {"entry count in six bytes", [](FUpdate& U) { U.EntryCountBytes = {1, 1, 1, 1, 1, 0}; }, false},
        {"entry count still continuing after five bytes", [](FUpdate& U) { U.EntryCountBytes = {1, 1, 1, 1, 1}; }, false},
        {"entry count beyond 32 bits", [](FUpdate& U) { U.EntryCountBytes = {1, 1, 1, 1, 0x7F << 1}; }, false},
        {"cut inside the digest",
         [&](FUpdate& U) {
             U.bDigest = true;
             U.Digest = Digest;
             // The flag bit and 60 of the digest's 128 bits.
             U.TruncateTo = 1 + 60;
         },
         false},
        {"a digest of another catalog",
         [&](FUpdate& U) {
             U.bDigest = true;
             U.Digest = Digest;
             // One bit of the last byte differs, so a comparison that stopped early would let this
             // through.
             U.Digest[15] ^= 0x80;
         },
         false},
        {"a compact entry without the digest",
         [](FUpdate& U) {
             // The digest flag stays clear here. The id itself is in the installed catalog, so the
             // lack of a digest is the only ground for refusal.
             U.Body = [](FBitWriter& Out) {
                 WriteBodyHeader(Out, 1);
                 Out.WriteIntPacked(1);
                 Out.WriteBit(true);
                 uint32 Id = RZRecipeIds::GetCompactRecipeId(Recipes(3)[0]);
                 Out << Id;
             };
         },
         false},
        {"a compact id the catalog does not hold",
         [&](FUpdate& U) {
             U.bDigest = true;
             U.Digest = Digest;
             U.Body = [](FBitWriter& Out) {
                 WriteBodyHeader(Out, 1);
                 Out.WriteIntPacked(1);
                 Out.WriteBit(true);
                 // The digest matches, so the reader gets as far as looking up the id and finds
                 // nothing under it.
                 uint32 Id = RZRecipeIds::GetCompactRecipeId(Recipe(TEXT("NotInTheCatalog")));
                 Out << Id;
             };
         },
         false},
        {"a None type", [](FUpdate& U) { U.Body = [](FBitWriter& Out) { WriteBodyHeader(Out, 1); Out.WriteIntPacked(1); WriteNames(Out, TEXT(""), TEXT("Bread")); }; }, false},
        {"a None name", [](FUpdate& U) { U.Body = [](FBitWriter& Out) { WriteBodyHeader(Out, 1); Out.WriteIntPacked(1); WriteNames(Out, TEXT("CraftingRecipe"), TEXT("")); }; }, false},
        {"a name longer than names may be",
         [&](FUpdate& U) {
             // The name is captured by value because the body runs later, inside Encode; the
             // lambda is mutable because the stream operator needs a string it may change.
             U.Body = [LongName](FBitWriter& Out) mutable {
                 WriteBodyHeader(Out, 1);
                 Out.WriteIntPacked(1);
                 Out.WriteBit(false);
                 FString Type = TEXT("CraftingRecipe");
                 Out << Type;
                 Out << LongName;
             };
         },
         false},
        {"a name length beyond the data", [](FUpdate& U) { U.Body = [](FBitWriter& Out) { WriteBodyHeader(Out, 1); Out.WriteIntPacked(1); Out.WriteBit(false); Out.WriteIntPacked(900); }; }, false},
        {"more entries announced than sent", [](FUpdate& U) { U.Body = [](FBitWriter& Out) { WriteBodyHeader(Out, 60000); Out.WriteIntPacked(1); }; }, false},
        {"the same entry id twice",
         [](FUpdate& U) {
             U.Body = [](FBitWriter& Out) {
                 WriteBodyHeader(Out, 2);
                 Out.WriteIntPacked(1);
                 WriteNames(Out, TEXT("CraftingRecipe"), TEXT("Bread"));
                 // The entry id is repeated with a different recipe, so this is not caught as a
                 // duplicate recipe.
                 Out.WriteIntPacked(1);
                 WriteNames(Out, TEXT("CraftingRecipe"), TEXT("Axe"));
             };
         },
         false},
        {"cut inside an entry", [](FUpdate& U) { U.TruncateTo = Encode(U).GetNumBits() - 9; }, false},
        {"no body", [](FUpdate& U) { U.Body = nullptr; }, false},
    };

    for (const FCase& Case : Cases)
    {
        // The client holds one recipe from before, ready.
        FList Client;
        {
            // This link has no connection, so the earlier recipe is sent by name and needs no
            // confirmed catalog.
            FLink Before;
            ASSERT_TRUE(FMixin::Add(Before.Server, Recipe(TEXT("Kept"))));
            FMixin::Publish(Before.Server);
            ASSERT_EQ(Before.Send(), 1);
            Client = std::move(Before.Client);
        }
        FUpdate Update;
        // The valid body is set first, so each case changes or replaces only the part it is about.
        Update.Body = TwoNamedEntries();
        Case.Change(Update);
        const FBitWriter Bits = Encode(Update);
        FLink Link2;
        Link2.Client = std::move(Client);
        const bool bAccepted = Link2.Read(Bits.GetData(), Bits.GetNumBits());
        // A wrong outcome does not end the loop, so the remaining cases still run and report under
        // their names.
        EXPECT_EQ(bAccepted, Case.bAccepted) << Case.Name;
        if (Case.bAccepted)
        {
            EXPECT_EQ(Link2.Client.GetItems().Num(), 2) << Case.Name;
            EXPECT_TRUE(FMixin::IsReady(Link2.Client)) << Case.Name;
            EXPECT_FALSE(FMixin::Contains(Link2.Client, Recipe(TEXT("Kept")))) << Case.Name;
        }
        else
        {
            // This one must stop the test, since the next line reads the first item.
            ASSERT_EQ(Link2.Client.GetItems().Num(), 1) << Case.Name;
            EXPECT_EQ(Link2.Client.GetItems()[0].Recipe, Recipe(TEXT("Kept"))) << Case.Name;
            // The header comes before the entries on the wire, so a refusal found late must not
            // leave the new readiness or a half-applied reset behind.
            EXPECT_TRUE(FMixin::IsReady(Link2.Client)) << Case.Name;
        }
    }
}
