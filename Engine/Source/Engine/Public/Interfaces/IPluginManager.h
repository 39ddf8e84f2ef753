#pragma once

#include "CoreMinimal.h"
#include "Templates/SharedPointer.h"

// One of the project's plugins: a folder of the project's Plugins/ folder (its modules are linked
// into the program; the folder holds what they read at run time, such as shaders).
class IPlugin
{
public:
    virtual ~IPlugin() = default;
    virtual const FString& GetName() const = 0;
    // The plugin's folder, "<project>/Plugins/<Name>" (without a trailing '/').
    virtual const FString& GetBaseDir() const = 0;
};

class IPluginManager
{
public:
    virtual ~IPluginManager() = default;
    static IPluginManager& Get();

    // The plugin of that name: known when the project's Plugins/ folder holds a folder of that name
    // (a plain name: no separators, no "." or ".."); null otherwise.
    virtual TSharedPtr<IPlugin> FindPlugin(const FString& Name) = 0;
};
