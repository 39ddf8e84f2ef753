/*
 * Drives the fog of war subsystem through a real, hand-ticked world and checks the grid, the
 * reveal timer, the mask texture, the position queries and the saved text. The fixture builds a
 * fresh world before each test, and a test that needs another net mode or a clean grid tears that
 * world down and makes its own. Most tests initialize the fog, change it through gen sources, cell
 * indices or a loaded save, then read back the shared buffer on the fog actor. Cells are numbered
 * y * resolution + x, and the map is centred on the world origin.
 */
#include "Engine/Texture2D.h"
#include "FogOfWarTestSupport.h"
#include "Logging/LogCapture.h"
#include "Misc/Base64.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "TimerManager.h"

#include <limits>

// Defines the class that the support header declares with DECLARE_CLASS. It belongs in a source
// file, since the header may be included from several.
IMPLEMENT_CLASS(ATwFogViewActor);

namespace
{
using FFogOfWarTest = FFogOfWarWorldTest;

// Compared with the logged text, so it has to follow any change of wording in the subsystem.
const TCHAR* const GFogInitError = TEXT("Cannot initialize fog of war with invalid actor or dimensions.");

// Each call gives a separate instance over a new, empty parent material, so no mask texture is set
// on it until the subsystem sets one.
UMaterialInstanceDynamic* MakeFogMaterial()
{
    return UMaterialInstanceDynamic::Create(NewObject<UMaterial>(), nullptr);
}
}

TEST_F(FFogOfWarTest, InitializationChecksItsDimensionsAndSaysWhyItRefuses)
{
    struct FRow
    {
        int32 MapSize;
        int32 Resolution;
        int32 Radius;
        bool bAccepted;
    };
    // The accepted rows sit on the limits: a map size and resolution of 1 with radius 0, and the
    // largest resolution, 8192. The refused ones lie just outside a limit or well beyond it.
    const FRow Rows[] = {
        {0, 1024, 100, false}, {-5, 1024, 100, false}, {100000, 0, 100, false}, {100000, 8193, 100, false},
        {100000, 1024, -1, false}, {1, 1, 0, true}, {100000, 8192, 0, true},
    };
    for (const FRow& Row : Rows)
    {
        // A grid that already exists survives a second initialization, so every row needs a new
        // world. Without this, an accepted row would leave its resolution behind for the rows
        // after it.
        TearDown();
        MakeWorld();
        FLogCapture Capture;
        Fog->InitializeFogOfWar(Row.MapSize, Row.Resolution, Row.Radius);
        // The error must appear exactly when the row is refused. The checks below then show that a
        // refusal leaves resolution and map size at 0 and starts no timer.
        EXPECT_EQ(Capture.Contains(FName(TEXT("LogRZFogOfWar")), ELogVerbosity::Error, GFogInitError), !Row.bAccepted) << Row.MapSize << " " << Row.Resolution;
        EXPECT_EQ(Buffer().Resolution, Row.bAccepted ? Row.Resolution : 0);
        EXPECT_EQ(FogActor().MapSize, Row.bAccepted ? Row.MapSize : 0);
        EXPECT_EQ(World->GetTimerManager().TimerExists(Fog->GetRevealTimerHandle()), Row.bAccepted);
    }
}

TEST_F(FFogOfWarTest, AWorldWithoutItsActorCannotBeInitialized)
{
    // The grid lives in the actor's buffer, so with the actor gone there is nothing to initialize.
    // Queries must still answer false rather than fail.
    FogActor().Destroy();
    FLogCapture Capture;
    Fog->InitializeFogOfWar(100000, 1024, 100);
    EXPECT_TRUE(Capture.Contains(GFogInitError, ELogVerbosity::Error));
    EXPECT_EQ(Fog->GetFogOfWarActor(), nullptr);
    EXPECT_FALSE(Fog->IsWorldPositionRevealed(FVector(0.0, 0.0, 0.0)));
}

TEST_F(FFogOfWarTest, TheMapDefaultsGiveA2048GridThatRevealsAroundItsSourcesEveryHalfSecond)
{
    // The source exists before initialization, which is why the first reveal can happen inside
    // InitializeFogOfWar without any tick.
    URZ_FogOfWarGenSource* Source = MakeGenSource(0.0, 0.0);
    Fog->InitializeFogOfWar(100000, 2048, 15000);
    EXPECT_EQ(Buffer().Resolution, 2048);
    EXPECT_EQ(Fog->GetPlayerExploreRadius(), 15000);
    // The source was revealed around at once.
    EXPECT_TRUE(Fog->IsWorldPositionRevealed(FVector(14000.0, 0.0, 0.0)));
    // One cell is 100000 / 2048, about 49 units, so 14000 and 16000 lie some 20 cells on either
    // side of the 15000 radius and rounding to cells cannot blur the result.
    EXPECT_FALSE(Fog->IsWorldPositionRevealed(FVector(16000.0, 0.0, 0.0)));
    // The first pass has dealt with the source, so neither its dirty mark nor the request to
    // process all sources is left standing.
    EXPECT_FALSE(Source->GetIsPositionDirty());
    EXPECT_FALSE(Fog->GetProcessAllGenSources());

    // The view actor moves; the source records it after its own half second, the reveal pass after the next.
    Source->GetGenSourceViewActor()->SetActorLocation(FVector(30000.0, 0.0, 0.0));
    // Moving the actor alone reveals nothing; the new place counts once the timers have run.
    EXPECT_FALSE(Fog->IsWorldPositionRevealed(FVector(30000.0, 0.0, 0.0)));
    Tick(0.5f);
    EXPECT_TRUE(Fog->IsWorldPositionRevealed(FVector(30000.0, 0.0, 0.0)));
    // Revealing is cumulative: the area the source has left stays revealed.
    EXPECT_TRUE(Fog->IsWorldPositionRevealed(FVector(0.0, 0.0, 0.0)));

    // Paused, nothing is revealed; resumed, the pass goes on.
    Fog->PauseFogOfWar();
    Source->GetGenSourceViewActor()->SetActorLocation(FVector(-30000.0, 0.0, 0.0));
    // Two seconds pass, four times the reveal interval, so a pass that was still running would
    // have shown itself.
    Tick(0.5f, 4);
    EXPECT_FALSE(Fog->IsWorldPositionRevealed(FVector(-30000.0, 0.0, 0.0)));
    Fog->ResumeFogOfWar();
    Tick(0.5f, 2);
    EXPECT_TRUE(Fog->IsWorldPositionRevealed(FVector(-30000.0, 0.0, 0.0)));
}

TEST_F(FFogOfWarTest, ASourceAtTheOriginRevealsTheCellsWhoseCornersLieWithinTheRadius)
{
    // 64 cells over 6400 units: 100 units a cell; a radius of 250 units is 2.5 cells around (32, 32).
    MakeGenSource(0.0, 0.0);
    Fog->InitializeFogOfWar(6400, 64, 250);
    TArray<int32> Expected;
    // Rows run outside and columns inside, both ascending, because RevealedCells lists its cells
    // in that order and the arrays are compared element by element.
    for (int32 Y = 29; Y <= 35; ++Y)
    {
        for (int32 X = 29; X <= 35; ++X)
        {
            // Distance is taken to the cell's corner, not its centre. An offset of (2, 1) gives 5
            // and is in, (2, 2) gives 8 and is out, and 6.25 is 2.5 squared.
            if ((X - 32) * (X - 32) + (Y - 32) * (Y - 32) <= 6.25) Expected.Add(Y * 64 + X);
        }
    }
    EXPECT_EQ(RevealedCells(), Expected);
    // The count guards the expectation itself: 1 centre, 4 cells at distance 1, 4 at (1, 1), 4 at
    // distance 2 and 8 at (2, 1) make 21.
    EXPECT_EQ(Expected.Num(), 21);
}

TEST_F(FFogOfWarTest, ARadiusOfZeroRevealsOnlyACornerTheSourceStandsOn)
{
    MakeGenSource(0.0, 0.0);
    // This source stands at 33.5, 33.5 in cells, between corners, so at radius 0 it reaches none.
    // The one at the origin stands exactly on corner (32, 32).
    MakeGenSource(150.0, 150.0);
    Fog->InitializeFogOfWar(6400, 64, 0);
    EXPECT_EQ(RevealedCells(), TArray<int32>({32 * 64 + 32}));
}

TEST_F(FFogOfWarTest, SourcesOutsideTheGridOrOfNoFinitePlaceRevealNothing)
{
    // (3300 + 3200) / 100 is column 65, and a radius of 50 units is half a cell, so the disc ends
    // at 64.5 and misses the last column, 63. The second source lies at row -1 and misses row 0 in
    // the same way.
    MakeGenSource(3300.0, 0.0);
    MakeGenSource(0.0, -3300.0);
    Fog->InitializeFogOfWar(6400, 64, 50);
    EXPECT_TRUE(RevealedCells().IsEmpty());
    // A source whose disc just reaches over the edge reveals the cell whose corner it covers.
    MakeGenSource(-3240.0, 0.0);
    // This source was added after initialization, so it waits for the next timed pass. It stands
    // at column -0.4, which is 0.4 cells from corner (0, 32) and within the half cell.
    Tick(0.5f);
    EXPECT_EQ(RevealedCells(), TArray<int32>({32 * 64}));
}

TEST_F(FFogOfWarTest, ASecondInitializationKeepsTheGridButTakesTheNewRadiusAndRestartsTheTimer)
{
    Fog->InitializeFogOfWar(100000, 1024, 100);
    const FGuid Id = Buffer().BufferId;
    // Leaves 0.2 seconds on the timer, so the 0.5 read below can only come from a restart.
    Tick(0.3f);
    Fog->InitializeFogOfWar(50000, 512, 700);
    EXPECT_EQ(Buffer().Resolution, 1024);
    EXPECT_EQ(Buffer().BufferId, Id);
    EXPECT_EQ(FogActor().MapSize, 100000);
    EXPECT_EQ(Fog->GetPlayerExploreRadius(), 700);
    EXPECT_FLOAT_EQ(World->GetTimerManager().GetTimerRemaining(Fog->GetRevealTimerHandle()), 0.5f);
    // The restart replaces the running timer; a second one beside it would make the count 2.
    EXPECT_EQ(World->GetTimerManager().GetNumTimers(), 1);
}

TEST_F(FFogOfWarTest, UVQueriesReadTheirCellAndRefuseWhatLiesOutsideTheMap)
{
    Fog->InitializeFogOfWar(6400, 64, 0);
    // Reveals the last cell, (63, 63), and the cell in column 5, row 10.
    Fog->ModifyFogOfWar({63 * 64 + 63, 10 * 64 + 5}, 255);
    struct FRow
    {
        double U;
        double V;
        bool bRevealed;
    };
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const double Inf = std::numeric_limits<double>::infinity();
    // U and V are scaled by 64 and cut down to a cell: 5.5 falls in column 5, 4.9 in column 4.
    // Exactly 1.0 would give column 64, yet it counts as the last cell, while anything above 1,
    // below 0 or not finite is refused.
    const FRow Rows[] = {
        {1.0, 1.0, true}, {0.999, 0.999, true}, {5.5 / 64, 10.2 / 64, true}, {4.9 / 64, 10.2 / 64, false},
        {1.0000001, 0.5, false}, {-0.0001, 0.5, false}, {0.5, NaN, false}, {Inf, 0.5, false}, {0.0, 0.0, false},
    };
    for (const FRow& Row : Rows)
    {
        EXPECT_EQ(Fog->IsUVPositionRevealed(FVector2D(Row.U, Row.V)), Row.bRevealed) << Row.U << "," << Row.V;
    }
    RZ_FogOfWarCVars::bRevealFogOfWar = true;
    // The override is answered before the coordinates are looked at, so even the NaN and infinite
    // rows come back true.
    for (const FRow& Row : Rows) EXPECT_TRUE(Fog->IsUVPositionRevealed(FVector2D(Row.U, Row.V)));
    EXPECT_TRUE(URZ_FogOfWarSubsystem::IsFogOfWarRevealed());
    // The variable changes neither the grid nor the texture.
    EXPECT_EQ(RevealedCells().Num(), 2);
    // Cell 0 was not revealed, so its pixel must still be 0 while the override is on.
    EXPECT_EQ(Fog->GetFogOfWarTexture()->GetResourceBytes()[0], 0);
}

TEST_F(FFogOfWarTest, WorldQueriesUseTheFogsOwnMapSizeAndAreFalseBeforeItExists)
{
    RZ_FogOfWarCVars::bRevealFogOfWar = true;
    // A world position needs the map size to become a UV, so before initialization it is false
    // even with the override on. A UV query needs no map size and follows the override.
    EXPECT_FALSE(Fog->IsWorldPositionRevealed(FVector(0.0, 0.0, 0.0)));
    EXPECT_TRUE(Fog->IsUVPositionRevealed(FVector2D(0.5, 0.5)));
    // Must be off again, or the queries below would be answered by the override instead of the
    // grid.
    RZ_FogOfWarCVars::bRevealFogOfWar = false;

    Fog->InitializeFogOfWar(6400, 64, 0);
    Fog->ModifyFogOfWar({0, 40 * 64 + 20}, 255);
    EXPECT_TRUE(Fog->IsWorldPositionRevealed(FVector(-3200.0, -3200.0, 999.0)));
    // (-1150 + 3200) / 100 is 20.5 and (850 + 3200) / 100 is 40.5, which is cell (20, 40). At
    // -1250 the column is 19, which is hidden. Height plays no part, as the 999 above shows.
    EXPECT_TRUE(Fog->IsWorldPositionRevealed(FVector(-1150.0, 850.0, 0.0)));
    EXPECT_FALSE(Fog->IsWorldPositionRevealed(FVector(-1250.0, 850.0, 0.0)));
    EXPECT_FALSE(Fog->IsWorldPositionRevealed(FVector(3300.0, 0.0, 0.0)));
}

TEST_F(FFogOfWarTest, ModifyRevealsAndHidesByIndexButTakesOnlyZeroOr255)
{
    Fog->InitializeFogOfWar(6400, 64, 0);
    // Cleared here so that a true value later can only come from the call being tested.
    FogActor().bNetForceUpdatePending = false;
    const int32 Revision = Buffer().Revision;
    const int32 Updates = Fog->GetFogOfWarTexture()->GetNumResourceUpdates();
    FLogCapture Capture;
    // Both indices are valid, so it is the value 128 alone that gets the whole call refused.
    Fog->ModifyFogOfWar({1, 2}, 128);
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogRZFogOfWar")), ELogVerbosity::Warning, TEXT("ModifyFogOfWar only accepts 0 or 255, received 128.")));
    EXPECT_EQ(Buffer().Revision, Revision);
    EXPECT_FALSE(FogActor().bNetForceUpdatePending);

    // Indices outside 0 to 4095 are skipped one by one and the valid ones in the same call still
    // apply. The whole call costs a single texture upload, however many cells it changes.
    Fog->ModifyFogOfWar({-1, 64 * 64, 1, 64 + 2}, 255);
    EXPECT_EQ(RevealedCells(), TArray<int32>({1, 66}));
    EXPECT_TRUE(FogActor().bNetForceUpdatePending);
    EXPECT_EQ(Fog->GetFogOfWarTexture()->GetNumResourceUpdates(), Updates + 1);

    // Revealing what is revealed changes nothing: no revision, no network update, no upload.
    FogActor().bNetForceUpdatePending = false;
    const int32 After = Buffer().Revision;
    Fog->ModifyFogOfWar({1, 66}, 255);
    EXPECT_EQ(Buffer().Revision, After);
    EXPECT_FALSE(FogActor().bNetForceUpdatePending);
    EXPECT_EQ(Fog->GetFogOfWarTexture()->GetNumResourceUpdates(), Updates + 1);

    Fog->ModifyFogOfWar({1}, 0);
    EXPECT_EQ(RevealedCells(), TArray<int32>({66}));
}

TEST_F(FFogOfWarTest, TheMaskShowsRevealedCellsAs255OnEveryRegisteredMaterial)
{
    UMaterialInstanceDynamic* Early = MakeFogMaterial();
    // Registered before there is a texture. The parameter stays null for now and initialization
    // has to fill it in later.
    Fog->ApplyFogOfWarToMaterial(Early);
    EXPECT_EQ(Early->K2_GetTextureParameterValue(TEXT("RevealedAreaMask")), nullptr);
    // 40 is not a multiple of the 32-cell block width, so the copy from blocks to pixels has to
    // handle partly used blocks.
    Fog->InitializeFogOfWar(6400, 40, 0);
    UTexture2D* Texture = Fog->GetFogOfWarTexture();
    ASSERT_NE(Texture, nullptr);
    EXPECT_EQ(Texture->GetSizeX(), 40);
    EXPECT_EQ(Texture->GetPixelFormat(), PF_G8);
    EXPECT_EQ(Texture->CompressionSettings, TC_Grayscale);
    EXPECT_FALSE(Texture->SRGB);
    EXPECT_EQ(Texture->Filter, TF_Bilinear);
    EXPECT_EQ(Texture->AddressX, TA_Clamp);
    EXPECT_EQ(Texture->AddressY, TA_Clamp);
    EXPECT_EQ(Early->K2_GetTextureParameterValue(TEXT("RevealedAreaMask")), Texture);

    // These are indices 0, 1599 and 235. The last is column 35, row 5, in the second block across,
    // so a mask written in block order instead of row by row would put it elsewhere.
    Fog->ModifyFogOfWar({0, 39 * 40 + 39, 5 * 40 + 35}, 255);
    const TArray<uint8>& Pixels = Texture->GetResourceBytes();
    ASSERT_EQ(Pixels.Num(), 1600);
    for (int32 Index = 0; Index < Pixels.Num(); ++Index)
    {
        const bool bRevealed = Index == 0 || Index == 1599 || Index == 235;
        ASSERT_EQ(Pixels[Index], bRevealed ? 255 : 0) << Index;
    }
    UMaterialInstanceDynamic* Late = MakeFogMaterial();
    Fog->ApplyFogOfWarToMaterial(Late);
    // Registering the same material twice is allowed and leaves it pointing at the texture.
    Fog->ApplyFogOfWarToMaterial(Late);
    EXPECT_EQ(Late->K2_GetTextureParameterValue(TEXT("RevealedAreaMask")), Texture);
}

TEST_F(FFogOfWarTest, ADedicatedServerKeepsTheGridButNeverMakesATexture)
{
    TearDown();
    MakeWorld(NM_DedicatedServer);
    UMaterialInstanceDynamic* Material = MakeFogMaterial();
    Fog->ApplyFogOfWarToMaterial(Material);
    Fog->InitializeFogOfWar(6400, 64, 0);
    Fog->ModifyFogOfWar({3}, 255);
    EXPECT_EQ(RevealedCells(), TArray<int32>({3}));
    EXPECT_EQ(Fog->GetFogOfWarTexture(), nullptr);
    // Contains is asked rather than the value, because it tells a parameter that was never set
    // from one set to null.
    EXPECT_FALSE(Material->TextureParameterValues.Contains(TEXT("RevealedAreaMask")));
}

TEST_F(FFogOfWarTest, AClientChangesNothingAndMakesItsTextureFromTheArgumentsUntilAGridArrives)
{
    TearDown();
    MakeWorld(NM_Client);
    URZ_FogOfWarGenSource* Source = MakeGenSource(0.0, 0.0);
    Fog->InitializeFogOfWar(6400, 64, 500);
    // The client leaves the replicated buffer alone and starts no reveal timer; the server's grid
    // is what fills it.
    EXPECT_EQ(Buffer().Resolution, 0);
    EXPECT_FALSE(World->GetTimerManager().TimerExists(Fog->GetRevealTimerHandle()));
    ASSERT_NE(Fog->GetFogOfWarTexture(), nullptr);
    // With no grid yet, the size comes from the resolution argument.
    EXPECT_EQ(Fog->GetFogOfWarTexture()->GetSizeX(), 64);
    EXPECT_TRUE(Fog->GetRegisteredGenSources().IsEmpty());
    EXPECT_EQ(Source->GetGenSourceViewActor(), nullptr);
    Fog->ModifyFogOfWar({0}, 255);
    FString Text = TEXT("untouched");
    // A refused save must leave the caller's string as it was, hence the marker text.
    EXPECT_FALSE(Fog->SerializeFogOfWar(Text));
    EXPECT_EQ(Text, TEXT("untouched"));
    EXPECT_FALSE(Fog->DeserializeFogOfWar(FString()));
}

TEST_F(FFogOfWarTest, AResizedGridRecreatesTheTextureAndRepointsEveryLiveMaterial)
{
    Fog->InitializeFogOfWar(6400, 64, 0);
    UMaterialInstanceDynamic* Kept = MakeFogMaterial();
    UMaterialInstanceDynamic* Dropped = MakeFogMaterial();
    Fog->ApplyFogOfWarToMaterial(Kept);
    Fog->ApplyFogOfWarToMaterial(Dropped);
    UTexture2D* Old = Fog->GetFogOfWarTexture();
    // Still on the subsystem's list but no longer valid, so the update below has to get past a
    // dead entry on its way through the materials.
    Dropped->MarkAsGarbage();

    // A grid of another size arrives (from a save, or from the server).
    FRZ_FogOfWarBuffer Saved;
    Saved.Reset(96);
    // Replaces the buffer directly, bypassing the subsystem, so UpdateFogOfWarTexture must notice
    // by itself that 96 no longer matches the 64 of its texture.
    Buffer() = Saved;
    Fog->UpdateFogOfWarTexture();
    UTexture2D* New = Fog->GetFogOfWarTexture();
    ASSERT_NE(New, Old);
    EXPECT_EQ(New->GetSizeX(), 96);
    EXPECT_EQ(Kept->K2_GetTextureParameterValue(TEXT("RevealedAreaMask")), New);
}

TEST_F(FFogOfWarTest, TheGridIsSavedAsVersionedBase64AndComesBackWhole)
{
    FString Text;
    // Having no grid is not a failure: saving succeeds with an empty text, which loading accepts
    // in turn.
    ASSERT_TRUE(Fog->SerializeFogOfWar(Text));
    EXPECT_TRUE(Text.IsEmpty());

    Fog->InitializeFogOfWar(6400, 33, 0);
    // Cells in the partial blocks and the last cell.
    Fog->ModifyFogOfWar({32, 32 * 33, 33 * 33 - 1, 5}, 255);
    ASSERT_TRUE(Fog->SerializeFogOfWar(Text));
    TArray<uint8> Bytes;
    ASSERT_TRUE(FBase64::Decode(Text, Bytes));
    // A header of three 32-bit numbers takes 12 bytes, and each block holds 1024 cells as bits,
    // which is 128 bytes.
    ASSERT_EQ(Bytes.Num(), 12 + 4 * 128);
    // Version 1, map size 6400 (0x1900) and resolution 33, each with its lowest byte first.
    const uint8 Header[] = {1, 0, 0, 0, 0x00, 0x19, 0, 0, 33, 0, 0, 0};
    for (int32 Index = 0; Index < 12; ++Index) EXPECT_EQ(Bytes[Index], Header[Index]) << Index;

    const TArray<int32> Before = RevealedCells();
    // Hides a cell after the save was taken, so the comparison below fails unless loading really
    // brings it back.
    Fog->ModifyFogOfWar({5}, 0);
    const FGuid OldId = Buffer().BufferId;
    ASSERT_TRUE(Fog->DeserializeFogOfWar(Text));
    EXPECT_EQ(RevealedCells(), Before);
    // The restored grid counts as a new buffer, which the changed id makes visible.
    EXPECT_NE(Buffer().BufferId, OldId);
    EXPECT_TRUE(Fog->GetProcessAllGenSources());
    // Blocks with a revealed cell count as changed, empty ones do not.
    EXPECT_EQ(Buffer().Chunks[0].Revision, Buffer().Revision);
    EXPECT_EQ(Buffer().Chunks[3].Revision, Buffer().Revision);
    // The texture follows the restored grid.
    EXPECT_EQ(Fog->GetFogOfWarTexture()->GetResourceBytes()[5], 255);
}

TEST_F(FFogOfWarTest, BitsBeyondTheGridInASaveAreKeptButNeverRead)
{
    Fog->InitializeFogOfWar(6400, 33, 0);
    TArray<uint8> Bytes = {1, 0, 0, 0, 0x00, 0x19, 0, 0, 33, 0, 0, 0};
    Bytes.AddZeroed(4 * 128);
    // Block 1 holds column 32 only; its byte 0 bit 1 is column 33, outside.
    Bytes[12 + 128] = 0x02;
    ASSERT_TRUE(Fog->DeserializeFogOfWar(FBase64::Encode(Bytes)));
    EXPECT_EQ(Buffer().Chunks[1].Bits[0], 0x02);
    EXPECT_TRUE(RevealedCells().IsEmpty());
    const TArray<uint8>& Pixels = Fog->GetFogOfWarTexture()->GetResourceBytes();
    ASSERT_EQ(Pixels.Num(), 33 * 33);
    // If the stray bit were copied, column 33 of row 0 would land on pixel 33, which is really
    // column 0 of row 1.
    for (const uint8 Pixel : Pixels) ASSERT_EQ(Pixel, 0);
}

TEST_F(FFogOfWarTest, ABadSaveIsRefusedAndLeavesTheGridAsItWas)
{
    Fog->InitializeFogOfWar(6400, 64, 0);
    Fog->ModifyFogOfWar({7}, 255);
    // Builds a save by hand: three numbers, lowest byte first, then the given number of empty
    // blocks. The counts are free, so a header can disagree with its data.
    const auto Stream = [](int32 Version, int32 MapSize, int32 Resolution, int32 Blocks) {
        TArray<uint8> Bytes;
        for (const int32 Value : {Version, MapSize, Resolution})
        {
            for (int32 Shift = 0; Shift < 32; Shift += 8) Bytes.Add(static_cast<uint8>(static_cast<uint32>(Value) >> Shift));
        }
        Bytes.AddZeroed(Blocks * 128);
        return FBase64::Encode(Bytes);
    };
    struct FRow
    {
        const char* What;
        FString Text;
    };
    // 100 cells need 4 blocks a side, 16 in all, so 15 and 17 miss by one each way. The version
    // and map size rows keep the right 16 and differ in one header number.
    const FRow Rows[] = {
        {"version 2", Stream(2, 6400, 100, 16)},
        {"15 blocks for 100 cells", Stream(1, 6400, 100, 15)},
        {"17 blocks for 100 cells", Stream(1, 6400, 100, 17)},
        {"no map size", Stream(1, 0, 100, 16)},
        {"resolution 0", Stream(1, 6400, 0, 0)},
        {"resolution above 8192", Stream(1, 6400, 8193, 0)},
        {"not Base64", TEXT("AAAA*AAA")},
        {"shorter than the header", FBase64::Encode(TArray<uint8>({1, 0, 0, 0, 1, 0, 0, 0}))},
        {"one character too long", FString(URZ_FogOfWarSubsystem::MaxSaveTextLength + 1, 'A')},
    };
    const FGuid Id = Buffer().BufferId;
    for (const FRow& Row : Rows)
    {
        EXPECT_FALSE(Fog->DeserializeFogOfWar(Row.Text)) << Row.What;
        // The id is compared as well as the cells, since a load that replaced the grid with an
        // equal one would otherwise go unnoticed.
        EXPECT_EQ(Buffer().BufferId, Id) << Row.What;
        EXPECT_EQ(Buffer().Resolution, 64) << Row.What;
        EXPECT_EQ(RevealedCells(), TArray<int32>({7})) << Row.What;
    }
    // The same helper with consistent numbers is accepted, so the refusals above come from the
    // altered values and not from the way the stream is built.
    EXPECT_TRUE(Fog->DeserializeFogOfWar(Stream(1, 6400, 100, 16)));
    EXPECT_EQ(Buffer().Resolution, 100);
}

TEST_F(FFogOfWarTest, TheLongestSaveTextIsRead)
{
    // A text of exactly the longest length that decodes to a consistent stream of the largest grid.
    TArray<uint8> Bytes = {1, 0, 0, 0, 0xA0, 0x86, 0x01, 0, 0, 0x20, 0, 0};
    Bytes.AddZeroed(8192 * 8192 / 8);
    Bytes[12] = 0x01;
    const FString Text = FBase64::Encode(Bytes);
    // 12 + 8388608 bytes make 2796207 groups of three, the last one padded, and so 11184828
    // characters. A change to the header or block layout would move this limit.
    ASSERT_EQ(Text.NumBytes(), URZ_FogOfWarSubsystem::MaxSaveTextLength);
    Fog->InitializeFogOfWar(6400, 64, 0);
    ASSERT_TRUE(Fog->DeserializeFogOfWar(Text));
    EXPECT_EQ(Buffer().Resolution, 8192);
    EXPECT_EQ(FogActor().MapSize, 100000);
    EXPECT_TRUE(Buffer().IsCellRevealed(0, 0));
}

TEST_F(FFogOfWarTest, TheEmptyTextClearsEveryCellAndASaveLoadedFirstIsKeptByInitialization)
{
    Fog->InitializeFogOfWar(6400, 64, 0);
    Fog->ModifyFogOfWar({7, 8}, 255);
    FString Text;
    ASSERT_TRUE(Fog->SerializeFogOfWar(Text));
    // On an existing grid the empty text clears the cells but keeps resolution and map size.
    ASSERT_TRUE(Fog->DeserializeFogOfWar(FString()));
    EXPECT_TRUE(RevealedCells().IsEmpty());
    EXPECT_EQ(Buffer().Resolution, 64);
    EXPECT_EQ(FogActor().MapSize, 6400);

    // A new world loads the save before the fog is switched on: initialization keeps it.
    TearDown();
    MakeWorld();
    ASSERT_TRUE(Fog->DeserializeFogOfWar(FString()));
    EXPECT_EQ(Buffer().Resolution, 0);
    ASSERT_TRUE(Fog->DeserializeFogOfWar(Text));
    // Asks for another map size and resolution on purpose, to show that the loaded grid wins over
    // both arguments.
    Fog->InitializeFogOfWar(100000, 2048, 100);
    EXPECT_EQ(Buffer().Resolution, 64);
    EXPECT_EQ(FogActor().MapSize, 6400);
    EXPECT_EQ(RevealedCells(), TArray<int32>({7, 8}));
}

TEST_F(FFogOfWarTest, DeinitializationLetsGoOfTimerSourcesMaterialsAndTexture)
{
    MakeGenSource(0.0, 0.0);
    Fog->InitializeFogOfWar(6400, 64, 100);
    Fog->ApplyFogOfWarToMaterial(MakeFogMaterial());
    // Copied before Deinitialize, so the check below asks about the timer that was running,
    // whatever becomes of the subsystem's own handle.
    const FTimerHandle Timer = Fog->GetRevealTimerHandle();
    Fog->Deinitialize();
    EXPECT_FALSE(World->GetTimerManager().TimerExists(Timer));
    EXPECT_TRUE(Fog->GetRegisteredGenSources().IsEmpty());
    EXPECT_EQ(Fog->GetFogOfWarTexture(), nullptr);
    EXPECT_TRUE(Fog->GetTextureCache().Pixels.IsEmpty());
}
