// What scripts reach of the fog of war: the subsystem's queries and edits and the gen source. A
// script initializes a small grid, reveals and hides it whole, and has a gen source follow an actor.

#include "FogOfWarTestSupport.h"
#include "ScriptHost.h"
#include "ScriptReach.h"

namespace
{
// The subsystem's reflected operations and the gen source's (scripts call them though they are
// not visual-scripting calls); saving, loading, registration and the passes stay native.
const FScriptNameEntry FogOfWarNames[] = {
    {"URZ_FogOfWarSubsystem", "GetSubsystem", EScriptName::Function},
    {"URZ_FogOfWarSubsystem", "InitializeFogOfWar", EScriptName::Function},
    {"URZ_FogOfWarSubsystem", "ApplyFogOfWarToMaterial", EScriptName::Function},
    {"URZ_FogOfWarSubsystem", "GetFogOfWarTexture", EScriptName::Function},
    {"URZ_FogOfWarSubsystem", "IsFogOfWarRevealed", EScriptName::Function},
    {"URZ_FogOfWarSubsystem", "IsUVPositionRevealed", EScriptName::Function},
    {"URZ_FogOfWarSubsystem", "IsWorldPositionRevealed", EScriptName::Function},
    {"URZ_FogOfWarSubsystem", "ModifyFogOfWar", EScriptName::Function},
    {"URZ_FogOfWarSubsystem", "PauseFogOfWar", EScriptName::Function},
    {"URZ_FogOfWarSubsystem", "ResumeFogOfWar", EScriptName::Function},
    {"URZ_FogOfWarGenSource", "InitializeFrom", EScriptName::Function},
    {"URZ_FogOfWarGenSource", "Invalidate", EScriptName::Function},
    {"URZ_FogOfWarGenSource", "InvalidateDirty", EScriptName::Function},
    {"URZ_FogOfWarGenSource", "GetPosition", EScriptName::Function},
    {"URZ_FogOfWarGenSource", "GetIsPositionDirty", EScriptName::Function},
};
// Inside the fixture's tests the name Fog means the fixture's subsystem, which hides this
// constant.
constexpr const char* Fog = "URZ_FogOfWarSubsystem";
constexpr const char* Source = "URZ_FogOfWarGenSource";
// An entry pairs the type of Self with statements that must compile against it. Null arguments
// will do, because the signatures are what matters here. Static functions are reached through the
// class name without its leading U.
const FScriptReachEntry FogOfWarReach[] = {
    {Fog, "URZ_FogOfWarSubsystem@ S = RZ_FogOfWarSubsystem::GetSubsystem(Self); Self.InitializeFogOfWar(6400, 64, 100);"},
    {Fog, "Self.ApplyFogOfWarToMaterial(null); UTexture2D@ T = Self.GetFogOfWarTexture();"},
    {Fog, "bool All = RZ_FogOfWarSubsystem::IsFogOfWarRevealed(); FVector2D UV; FVector W; bool B = Self.IsUVPositionRevealed(UV) || Self.IsWorldPositionRevealed(W);"},
    {Fog, "array<int> Cells = {0, 1}; Self.ModifyFogOfWar(Cells, 255); Self.PauseFogOfWar(); Self.ResumeFogOfWar();"},
    {Source, "Self.InitializeFrom(null); Self.Invalidate(); Self.InvalidateDirty();"},
    {Source, "FVector2D P = Self.GetPosition(); bool D = Self.GetIsPositionDirty();"},
};

// RevealAndHide packs its three answers into decimal digits, so 10 means hidden, then revealed,
// then hidden again. The origin lies in cell (32, 32) of the 64 by 64 grid, which the loop over
// all cells covers. Follow packs X * 1000 + Y, which can be read back only while Y is from 0 to
// 999, and returns -1 if the place was not marked dirty.
const char* const FogScript = R"(
// Reveals every cell, then hides them again; the answers at the origin, as digits.
int RevealAndHide(URZ_FogOfWarSubsystem@ Fog)
{
    Fog.InitializeFogOfWar(6400, 64, 0);
    FVector Origin;
    int Before = Fog.IsWorldPositionRevealed(Origin) ? 1 : 0;
    array<int> Cells;
    for (int Cell = 0; Cell < 64 * 64; ++Cell) Cells.insertLast(Cell);
    Fog.ModifyFogOfWar(Cells, 255);
    int Revealed = Fog.IsWorldPositionRevealed(Origin) ? 1 : 0;
    Fog.ModifyFogOfWar(Cells, 0);
    int Hidden = Fog.IsWorldPositionRevealed(Origin) ? 1 : 0;
    return Before * 100 + Revealed * 10 + Hidden;
}

// The gen source follows the actor; its recorded place in whole units, X then Y.
int Follow(URZ_FogOfWarGenSource@ Source, AActor@ ViewActor)
{
    Source.InitializeFrom(ViewActor);
    FVector2D At = Source.GetPosition();
    return Source.GetIsPositionDirty() ? int(At.X) * 1000 + int(At.Y) : -1;
}
)";
}

TEST(FogOfWarScripts, EveryNameTheFogOfWarGivesScriptsIsReachable)
{
    // Comparing with an empty list, and not just testing a flag, makes a failure print the names
    // that scripts cannot reach.
    EXPECT_EQ(FindNamesScriptsCannotReach(FogOfWarNames), TArray<FString>());
}

TEST(FogOfWarScripts, EveryNameTheFogOfWarGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("FogOfWarReach"), FogOfWarReach));
}

TEST_F(FFogOfWarWorldTest, AScriptRevealsAndHidesTheGridAndHasASourceFollowAnActor)
{
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("FogScript"), TEXT("FogScript.as"), FogScript));
    // The expected value is a set optional, so a call that yields no result fails as well. The
    // signature picks the script function and must match its declaration.
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("FogScript"), "int RevealAndHide(URZ_FogOfWarSubsystem@)", {Fog}), TOptional<int32>(10));
    // Asked again from native code, to show that the script worked on this same subsystem and left
    // its cells hidden.
    EXPECT_FALSE(Fog->IsWorldPositionRevealed(FVector::ZeroVector));

    ATwFogViewActor* ViewActor = World->SpawnActor<ATwFogViewActor>();
    ASSERT_NE(ViewActor, nullptr);
    // Both coordinates are small whole numbers, so they survive the conversion to int and the
    // packing in Follow. The place must be set before the script runs, because InitializeFrom
    // records it at once.
    ViewActor->SetActorLocation(FVector(300.0, 40.0, 0.0));
    URZ_FogOfWarGenSource* GenSource = NewObject<URZ_FogOfWarGenSource>(ViewActor);
    GenSource->RegisterComponent();
    // Registration may already have begun play when the owner has; the check keeps BeginPlay from
    // running twice.
    if (!GenSource->HasBegunPlay()) GenSource->BeginPlay();
    // 300 * 1000 + 40, which also proves that the source reported its first place as dirty.
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("FogScript"), "int Follow(URZ_FogOfWarGenSource@, AActor@)", {GenSource, ViewActor}), TOptional<int32>(300040));
}
