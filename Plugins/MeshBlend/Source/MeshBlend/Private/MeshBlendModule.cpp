/*
 * Maps a virtual shader path to the plugin's Shaders folder when the module starts, and resets the
 * shader directory mappings when it shuts down.
 */
#include "MeshBlendModule.h"

#include "Interfaces/IPluginManager.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "Rendering/ShaderCore.h"

const FString FMeshBlendModule::ModuleName = TEXT("MeshBlend");

void FMeshBlendModule::StartupModule()
{
    // The blend pass's shader is found under "/Plugin/MeshBlend".
    if (const TSharedPtr<IPlugin> Plugin = IPluginManager::Get().FindPlugin(ModuleName))
    {
        const FString ShaderDirectory = FPaths::Combine(Plugin->GetBaseDir(), TEXT("Shaders"));
        // The global shader is registered with a path under this prefix, so the two must agree.
        AddShaderSourceDirectoryMapping(FString::Printf(TEXT("/Plugin/%s"), *Plugin->GetName()), ShaderDirectory);
    }
}

void FMeshBlendModule::ShutdownModule()
{
    ResetAllShaderSourceDirectoryMappings();
}

IMPLEMENT_MODULE(FMeshBlendModule, MeshBlend)
