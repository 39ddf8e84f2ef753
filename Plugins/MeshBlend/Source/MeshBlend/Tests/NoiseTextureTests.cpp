/*
 * Runs the refresh of the noise texture, by console command and by direct call, and checks which
 * path is asked for and what is printed on failure. FLoaderFixture takes the place of the real
 * loader: it binds the load delegate, records each requested path and answers with bLoads. The
 * delegate and the console variable are global, so the fixture's destructor resets both for the
 * next test.
 */
#include "CoreMinimal.h"
#include "MeshBlendConsoleVariables.h"
#include "MeshBlendModule.h"
#include "MeshBlendNoiseTexture.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

namespace
{
struct FLoaderFixture
{
    FLoaderFixture()
    {
        FMeshBlendNoiseTexture::OnLoadNoiseTexture().BindLambda([this](const FString& Path) {
            Requested.Add(Path);
            return bLoads;
        });
    }
    ~FLoaderFixture()
    {
        FMeshBlendNoiseTexture::OnLoadNoiseTexture().Unbind();
        // A console variable refuses a Set of lower priority than the last one. The priority bits
        // left by console input are cleared first, or the constructor-level Set below would be
        // ignored.
        MeshBlendCVars::NoiseTexture->SetFlags(MeshBlendCVars::NoiseTexture->GetFlags() & ~ECVF_SetByMask);
        MeshBlendCVars::NoiseTexture->Set(TEXT(""), ECVF_SetByConstructor);
    }

    TArray<FString> Requested;
    bool bLoads = true;
};

bool RunConsoleLine(const TCHAR* Line, TarnwickRecordTesting::FConsoleOutput& Output)
{
    return IConsoleManager::Get().ProcessUserConsoleInput(Line, Output, nullptr);
}
}

TEST(MeshBlendNoiseTexture, RefreshWithoutAConfiguredPathLoadsThePluginsOwnNoise)
{
    FLoaderFixture Loader;
    TarnwickRecordTesting::FConsoleOutput Output;
    ASSERT_TRUE(RunConsoleLine(TEXT("r.MeshBlend.RefreshNoiseTexture"), Output));
    ASSERT_EQ(Loader.Requested.Num(), 1);
    EXPECT_STREQ(*Loader.Requested[0], "/MeshBlend/Materials/TilingNoise05.TilingNoise05");
}

TEST(MeshBlendNoiseTexture, RefreshLoadsTheConfiguredPath)
{
    FLoaderFixture Loader;
    TarnwickRecordTesting::FConsoleOutput Output;
    RunConsoleLine(TEXT("r.MeshBlend.NoiseTexture /Game/Noise/Perlin.Perlin"), Output);
    RunConsoleLine(TEXT("r.MeshBlend.RefreshNoiseTexture"), Output);
    // Two commands but one request: setting the path loads nothing by itself.
    ASSERT_EQ(Loader.Requested.Num(), 1);
    EXPECT_STREQ(*Loader.Requested[0], "/Game/Noise/Perlin.Perlin");
}

TEST(MeshBlendNoiseTexture, AFailedLoadOrAMissingRendererIsReportedOnTheConsole)
{
    // This half runs before a fixture exists, so the test has bound no loader yet.
    TarnwickRecordTesting::FConsoleOutput Output;
    EXPECT_FALSE(FMeshBlendNoiseTexture::RefreshNoiseTexture(Output));
    ASSERT_EQ(Output.Lines.Num(), 1);
    EXPECT_TRUE(Output.Lines[0].Contains(TEXT("/MeshBlend/Materials/TilingNoise05.TilingNoise05")));

    FLoaderFixture Loader;
    Loader.bLoads = false;
    TarnwickRecordTesting::FConsoleOutput Second;
    EXPECT_FALSE(FMeshBlendNoiseTexture::RefreshNoiseTexture(Second));
    ASSERT_EQ(Second.Lines.Num(), 1);
    EXPECT_TRUE(Second.Lines[0].StartsWith(TEXT("Could not load")));
}

TEST(MeshBlendModule, KeepsItsOwnName)
{
    EXPECT_STREQ(*FMeshBlendModule::ModuleName, "MeshBlend");
}
