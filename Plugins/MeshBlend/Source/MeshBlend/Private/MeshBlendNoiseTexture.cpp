/*
 * Connects a request to reload the noise texture with whichever object has bound itself to the
 * shared loader delegate. The console command runs the refresh, which reads the configured path,
 * hands it to the delegate and reports failures to the command's output device.
 */
#include "MeshBlendNoiseTexture.h"

#include "HAL/IConsoleManager.h"
#include "MeshBlendConsoleVariables.h"

FString FMeshBlendNoiseTexture::GetConfiguredTexturePath()
{
    const FString& Configured = MeshBlendCVars::NoiseTexture.GetValueOnGameThread();
    return Configured.IsEmpty() ? FString(GetDefaultTexturePath()) : Configured;
}

FMeshBlendNoiseTextureLoader& FMeshBlendNoiseTexture::OnLoadNoiseTexture()
{
    // Function-local, so the delegate is built on first use and every caller gets the same one.
    static FMeshBlendNoiseTextureLoader Loader;
    return Loader;
}

bool FMeshBlendNoiseTexture::RefreshNoiseTexture(FOutputDevice& Ar)
{
    const FString Path = GetConfiguredTexturePath();
    FMeshBlendNoiseTextureLoader& Loader = OnLoadNoiseTexture();
    if (!Loader.IsBound())
    {
        Ar.Logf(TEXT("No mesh-blend rendering takes the noise texture %s"), *Path);
        return false;
    }
    if (!Loader.Execute(Path))
    {
        Ar.Logf(TEXT("Could not load the noise texture %s"), *Path);
        return false;
    }
    return true;
}

namespace
{
FAutoConsoleCommandWithOutputDevice GRefreshNoiseTextureCommand(
    TEXT("r.MeshBlend.RefreshNoiseTexture"), TEXT("..."),
    FConsoleCommandWithOutputDeviceDelegate::CreateLambda([](FOutputDevice& Ar) { FMeshBlendNoiseTexture::RefreshNoiseTexture(Ar); }),
    ECVF_Default);
}
