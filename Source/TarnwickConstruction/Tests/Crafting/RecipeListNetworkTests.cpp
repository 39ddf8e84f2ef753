// The recipe list over a real session: a joining client confirms its catalog, and a holder's list
// reaches it whole, in updates of at most 512 new entries.

#include "Crafting/RZ_RecipeCatalogConfirmationComponent.h"
#include "Crafting/RZ_ReplicatedRecipeList.h"
#include "Engine/AssetManager.h"
#include "Engine/NetConnection.h"
#include "Engine/NetTestSession.h"
#include "Engine/PackageMapClient.h"
#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/SoftObjectPath.h"

#include <gtest/gtest.h>

// Runs a server and one client in a test session and follows the recipe list end to end. The game
// mode gives each player a controller that carries the confirmation component, through which the
// client's catalog digest gets to the server. Once that has happened, the test fills and publishes
// the list on an actor spawned on the server, then ticks until the client's copy catches up,
// checking contents, readiness and revision on the way. A second test needs no session: it hands
// byte arrays to the server call's validation function directly.
class ARecipeTestController : public APlayerController
{
    DECLARE_CLASS(ARecipeTestController, APlayerController)

public:
    ARecipeTestController()
    {
        Confirmation = CreateDefaultSubobject<URZ_RecipeCatalogConfirmationComponent>(TEXT("RecipeCatalogConfirmation"));
    }
    TObjectPtr<URZ_RecipeCatalogConfirmationComponent> Confirmation;
};
IMPLEMENT_CLASS(ARecipeTestController).Property("Confirmation", &ThisClass::Confirmation);

class ARecipeTestGameMode : public AGameModeBase
{
    DECLARE_CLASS(ARecipeTestGameMode, AGameModeBase)

public:
    ARecipeTestGameMode() { PlayerControllerClass = ARecipeTestController::StaticClass(); }
};
IMPLEMENT_CLASS(ARecipeTestGameMode);

// A holder of a recipe list, seen by every client.
class ARecipeTestHolder : public AActor
{
    DECLARE_CLASS(ARecipeTestHolder, AActor)

public:
    ARecipeTestHolder()
    {
        bReplicates = true;
        // Relevancy by distance or owner would otherwise decide whether the client gets a copy at
        // all.
        bAlwaysRelevant = true;
    }
    FRZ_ReplicatedRecipeList Recipes;
};
IMPLEMENT_CLASS(ARecipeTestHolder).Property("Recipes", &ThisClass::Recipes, CPF_SaveGame).Replicated();

namespace
{
FPrimaryAssetId NetRecipe(int32 Index)
{
    return FPrimaryAssetId(FPrimaryAssetType(RZRecipeIds::RecipeAssetType), FName(*(FString(TEXT("NetRecipe_")) + FString::FromInt(Index))));
}
}

TEST(RecipeListNetwork, AJoinedClientConfirmsItsCatalogAndReceivesTheWholeListInTwoSteps)
{
    // A manager left by an earlier test could hold other recipes, and the catalog would then
    // differ from the 600 registered below.
    UAssetManager::UninstallAssetManager();
    UAssetManager::InstallAssetManager(UAssetManager::StaticClass());
    TArray<FPrimaryAssetId> All;
    for (int32 I = 0; I < 600; ++I)
    {
        All.Add(NetRecipe(I));
        const FString Name = All.Last().PrimaryAssetName.ToString();
        ASSERT_TRUE(UAssetManager::Get().AddPrimaryAsset(All.Last(), FSoftObjectPath(FString(TEXT("/Game/Crafting/")) + Name + TEXT(".") + Name)));
    }
    {
        // The inner scope ends the session before the asset manager is uninstalled after it.
        FNetTestSession Session({.NumClients = 1, .GameModeClass = ARecipeTestGameMode::StaticClass()});
        ASSERT_TRUE(Session.IsReady());
        APlayerController* OnServer = Session.ServerControllerOf(0);
        ASSERT_NE(OnServer, nullptr);
        ASSERT_NE(OnServer->GetNetConnection(), nullptr);
        const UPackageMap* ClientConnection = OnServer->GetNetConnection()->GetPackageMap();
        // The wait must come before the list is filled: without a confirmation the recipes would
        // go by name, which costs more, and the first update could not hold 512 of them.
        ASSERT_TRUE(Session.TickUntil([&] { return FRZ_RecipeCatalog::Get().IsConfirmedBy(ClientConnection); }, 120))
            << "the client's controller tells the server its catalog";

        ARecipeTestHolder* Holder = Session.Server()->SpawnActor<ARecipeTestHolder>(ARecipeTestHolder::StaticClass());
        ASSERT_NE(Holder, nullptr);
        for (const FPrimaryAssetId& Id : All) ASSERT_TRUE(URZ_ReplicatedRecipeListMixin::Add(Holder->Recipes, Id));
        URZ_ReplicatedRecipeListMixin::Publish(Holder->Recipes);

        ARecipeTestHolder* Copy = nullptr;
        ASSERT_TRUE(Session.TickUntil([&] {
            // The copy is looked up anew on each tick, and the wait ends at the first tick that
            // shows items, so the count checked below is that of the first update alone.
            Copy = Cast<ARecipeTestHolder>(Session.FindClientCopy(0, Holder));
            return Copy && !Copy->Recipes.GetItems().IsEmpty();
        }));
        // The first update holds the first 512; the client is not ready before the rest.
        EXPECT_EQ(Copy->Recipes.GetItems().Num(), 512);
        EXPECT_FALSE(URZ_ReplicatedRecipeListMixin::IsReady(Copy->Recipes));
        ASSERT_TRUE(Session.TickUntil([&] { return URZ_ReplicatedRecipeListMixin::IsReady(Copy->Recipes); }, 60));
        // Array equality also compares order, so the client must list the recipes as the server
        // added them.
        EXPECT_EQ(URZ_ReplicatedRecipeListMixin::GetRecipes(Copy->Recipes), All);
        // The revision counts publishes, not updates: two updates carried this one.
        EXPECT_EQ(URZ_ReplicatedRecipeListMixin::GetRevision(Copy->Recipes), 1);

        // A recipe added later follows.
        const FPrimaryAssetId Late(FPrimaryAssetType(RZRecipeIds::RecipeAssetType), FName(TEXT("NotInTheCatalog")));
        // This recipe was never registered with the asset manager, so it has no compact id and
        // goes by name even on a confirmed connection.
        ASSERT_TRUE(URZ_ReplicatedRecipeListMixin::Add(Holder->Recipes, Late));
        URZ_ReplicatedRecipeListMixin::Publish(Holder->Recipes);
        EXPECT_TRUE(Session.TickUntil([&] { return URZ_ReplicatedRecipeListMixin::GetRevision(Copy->Recipes) == 2; }, 60));
        EXPECT_TRUE(URZ_ReplicatedRecipeListMixin::Contains(Copy->Recipes, Late));
        EXPECT_TRUE(URZ_ReplicatedRecipeListMixin::IsReady(Copy->Recipes));
    }
    UAssetManager::UninstallAssetManager();
}

TEST(RecipeListNetwork, TheServerRefusesADigestOfAnotherLength)
{
    URZ_RecipeCatalogConfirmationComponent* Component = NewObject<URZ_RecipeCatalogConfirmationComponent>();
    TArray<uint8> Bytes;
    // A digest has 16 bytes. The lengths tried are empty, one short, one over and far too long.
    for (const int32 Length : {0, 15, 17, 64})
    {
        Bytes.SetNumZeroed(Length);
        EXPECT_FALSE(Component->Server_ConfirmRecipeCatalog_Validate(Bytes)) << Length;
    }
    Bytes.SetNumZeroed(16);
    EXPECT_TRUE(Component->Server_ConfirmRecipeCatalog_Validate(Bytes));
}
