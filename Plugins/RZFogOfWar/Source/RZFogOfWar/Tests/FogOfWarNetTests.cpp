/*
 * Runs the fog of war across a real server and client session, from edits on the server to the
 * mask texture on the client. The server's subsystem changes the grid in its actor, replication
 * carries it to the client's copy of that actor, and the client's texture follows. Since delivery
 * takes several ticks, the tests wait with TickUntil before they look at the client.
 */
#include "Engine/NetTestSession.h"
#include "Engine/Texture2D.h"
#include "Engine/World.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "RZ_FogOfWarSubsystem.h"
#include "RZ_FogOfWarSubsystemActor.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
URZ_FogOfWarSubsystem* FogOf(UWorld* World)
{
    return UWorld::GetSubsystem<URZ_FogOfWarSubsystem>(World);
}

}

TEST(RZFogOfWarNet, ClientsReceiveTheGridAndShowItInTheirMask)
{
    FNetTestSession Session({.NumClients = 1});
    ASSERT_TRUE(Session.IsReady());
    URZ_FogOfWarSubsystem* ServerFog = FogOf(Session.Server());
    URZ_FogOfWarSubsystem* ClientFog = FogOf(Session.Client(0));
    ASSERT_NE(ServerFog, nullptr);
    ASSERT_NE(ClientFog, nullptr);
    ARZ_FogOfWarSubsystemActor* ServerActor = ServerFog->GetFogOfWarActor();
    ASSERT_NE(ServerActor, nullptr);
    // One network object on both machines.
    ASSERT_TRUE(Session.TickUntil([&] { return Session.FindClientCopy(0, ServerActor) == ClientFog->GetFogOfWarActor(); }, 120));

    UMaterialInstanceDynamic* ClientMaterial = UMaterialInstanceDynamic::Create(NewObject<UMaterial>(), nullptr);
    // The material is handed over before any texture exists, so it has to be remembered and given
    // the mask once that is made.
    ClientFog->ApplyFogOfWarToMaterial(ClientMaterial);
    ClientFog->InitializeFogOfWar(6400, 64, 0);
    ServerFog->InitializeFogOfWar(6400, 64, 0);
    // The first cell, the last cell (63, 63) and cell (7, 40), as an index is y * 64 + x.
    ServerFog->ModifyFogOfWar({0, 64 * 64 - 1, 40 * 64 + 7}, 255);

    ARZ_FogOfWarSubsystemActor* ClientActor = ClientFog->GetFogOfWarActor();
    ASSERT_TRUE(Session.TickUntil([&] { return ClientActor->Buffer.HasSameCells(ServerActor->Buffer); }, 120));
    EXPECT_EQ(ClientActor->MapSize, 6400);
    // The area is centred on the origin, so -3200 on both axes is its corner, which is cell 0.
    EXPECT_TRUE(ClientFog->IsWorldPositionRevealed(FVector(-3200.0, -3200.0, 0.0)));
    UTexture2D* Mask = ClientFog->GetFogOfWarTexture();
    ASSERT_NE(Mask, nullptr);
    EXPECT_EQ(ClientMaterial->K2_GetTextureParameterValue(TEXT("RevealedAreaMask")), Mask);
    ASSERT_EQ(Mask->GetResourceBytes().Num(), 64 * 64);
    // The mask holds one byte per cell in index order, so the cell index is the byte index; the
    // neighbour after it must stay 0.
    EXPECT_EQ(Mask->GetResourceBytes()[40 * 64 + 7], 255);
    EXPECT_EQ(Mask->GetResourceBytes()[40 * 64 + 8], 0);

    // A client cannot reveal anything of its own.
    ClientFog->ModifyFogOfWar({5}, 255);
    EXPECT_FALSE(ClientActor->Buffer.IsCellRevealed(5, 0));
}

TEST(RZFogOfWarNet, ABacklogReachesALateJoinerOverSeveralUpdates)
{
    FNetTestSession Session({.NumClients = 0});
    ASSERT_TRUE(Session.IsReady());
    URZ_FogOfWarSubsystem* ServerFog = FogOf(Session.Server());
    // 1024 cells make 32 blocks a side, enough room for more changed blocks than one update can
    // carry.
    ServerFog->InitializeFogOfWar(102400, 1024, 0);
    // One cell in each of 100 blocks.
    TArray<int32> Cells;
    // Block 33 gives y = 33 and x = 34, so index 33 * 1024 + 34 = 33826.
    for (int32 Block = 0; Block < 100; ++Block) Cells.Add(((Block / 32) * 32 + 1) * 1024 + (Block % 32) * 32 + 2);
    // Revealed before the client joins, so the 100 blocks form a backlog of at least four updates.
    ServerFog->ModifyFogOfWar(Cells, 255);

    const int32 Client = Session.AddClient();
    ASSERT_NE(Client, INDEX_NONE);
    URZ_FogOfWarSubsystem* ClientFog = FogOf(Session.Client(Client));
    ARZ_FogOfWarSubsystemActor* ServerActor = ServerFog->GetFogOfWarActor();
    // The client's actor is itself replicated and may not exist yet, hence the null check before
    // its grid is compared.
    ASSERT_TRUE(Session.TickUntil(
        [&] { return ClientFog->GetFogOfWarActor() && ClientFog->GetFogOfWarActor()->Buffer.HasSameCells(ServerActor->Buffer); }, 300));
    EXPECT_EQ(ClientFog->GetFogOfWarActor()->Buffer.BufferId, ServerActor->Buffer.BufferId);
    // The client made its mask from the replicated size alone.
    ASSERT_NE(ClientFog->GetFogOfWarTexture(), nullptr);
    EXPECT_EQ(ClientFog->GetFogOfWarTexture()->GetSizeX(), 1024);
    // The cell of block 0, at x = 2 and y = 1.
    EXPECT_EQ(ClientFog->GetFogOfWarTexture()->GetResourceBytes()[1 * 1024 + 2], 255);
}
