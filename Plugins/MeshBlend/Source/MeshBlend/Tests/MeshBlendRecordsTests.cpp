/*
 * Holds the console variables, the console command and the module registration of MeshBlend to
 * fixed expectations. The table lists each console entry with its kind, default, flags and help
 * text, and a shared macro takes it to build the record tests. A further test looks the module up
 * by name and checks its class.
 */
#include "CoreMinimal.h"
#include "MeshBlendModule.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

#include <vector>

#include <cctype>
#include <typeinfo>

using namespace TarnwickRecordTesting;

namespace
{
// Defaults are given as text and the command has none. Quality alone belongs to the scalability
// settings. The render settings test relies on these defaults too: Quality 2, Visualize 0 and
// FrameDither 1 give its permutation 37, so a changed default has to be changed there as well.
const FConsoleRow GMeshBlendRows[] = {
    {"r.MeshBlend.Enable", EConsoleKind::Bool, "true", ECVF_Default, false, "Enable/Disable the Activator."},
    {"r.MeshBlend.ProcessBudget", EConsoleKind::Float, "0.3", ECVF_Default, false, ".."},
    {"r.MeshBlend.PCG", EConsoleKind::Bool, "true", ECVF_Default, false, "Enable/Disable helper functions that hook into PCG systems."},
    {"r.MeshBlend.Quality", EConsoleKind::Int, "2", ECVF_Scalability, false, "Low, Medium, High, Epic"},
    {"r.MeshBlend.Visualize", EConsoleKind::Int, "0", ECVF_Default, false, ".."},
    {"r.MeshBlend.FrameDither", EConsoleKind::Int, "1", ECVF_Default, false, ".."},
    {"r.MeshBlend.Small.Size", EConsoleKind::Float, "6.0", ECVF_Default, false, ".."},
    {"r.MeshBlend.Small.MinSize", EConsoleKind::Float, "1.5", ECVF_Default, false, ".."},
    {"r.MeshBlend.Medium.Size", EConsoleKind::Float, "10.0", ECVF_Default, false, ".."},
    {"r.MeshBlend.Medium.MinSize", EConsoleKind::Float, "3.0", ECVF_Default, false, ".."},
    {"r.MeshBlend.Large.Size", EConsoleKind::Float, "20.0", ECVF_Default, false, ".."},
    {"r.MeshBlend.Large.MinSize", EConsoleKind::Float, "3.0", ECVF_Default, false, ".."},
    {"r.MeshBlend.ExtraLarge.Size", EConsoleKind::Float, "30.0", ECVF_Default, false, ".."},
    {"r.MeshBlend.ExtraLarge.MinSize", EConsoleKind::Float, "5.0", ECVF_Default, false, ".."},
    {"r.MeshBlend.NoiseTexture", EConsoleKind::String, "", ECVF_Default, false, ".."},
    {"r.MeshBlend.NoiseTileSize", EConsoleKind::Float, "10.0", ECVF_Default, false, ".."},
    {"r.MeshBlend.NoiseFactor", EConsoleKind::Float, "0.3", ECVF_Default, false, ".."},
    {"r.MeshBlend.NoiseFade", EConsoleKind::Float, "0.5", ECVF_Default, false, ".."},
    {"r.MeshBlend.NoiseOffset", EConsoleKind::Float, "0.0", ECVF_Default, false, ".."},
    {"r.MeshBlend.SlopeFactor", EConsoleKind::Float, "2.0", ECVF_Default, false, ".."},
    {"r.MeshBlend.RefreshNoiseTexture", EConsoleKind::Command, "", ECVF_Default, false, "..."},
};

}

// Uses the same suite name as the test below, so a filter on MeshBlendRecords selects both.
TW_CONSOLE_RECORD_TABLE_TESTS(MeshBlend, MeshBlendRecords, GMeshBlendRows)

TEST(MeshBlendRecords, TheModuleIsRegisteredWithItsOwnModuleClass)
{
    IModuleInterface* Module = ExpectModuleRegistered("MeshBlend");
    // Stops here when there is no module, as the next lines call into it.
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    // The cast fails for a default module class registered under the same name.
    EXPECT_NE(dynamic_cast<FMeshBlendModule*>(Module), nullptr);
}
