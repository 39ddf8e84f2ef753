/*
 * Finds project plugins by folder: a name counts as a plugin when a directory of that name exists
 * under the project plugins directory.
 */
#include "Interfaces/IPluginManager.h"

#include "Misc/Paths.h"

namespace
{
class FProjectPlugin final : public IPlugin
{
public:
    FProjectPlugin(const FString& InName, const FString& InBaseDir) : Name(InName), BaseDir(InBaseDir) {}
    const FString& GetName() const override { return Name; }
    const FString& GetBaseDir() const override { return BaseDir; }

private:
    FString Name;
    FString BaseDir;
};

class FProjectPluginManager final : public IPluginManager
{
public:
    TSharedPtr<IPlugin> FindPlugin(const FString& Name) override
    {
        // Only a single folder name is accepted: "A/B" and ".." give null before any path is
        // built.
        if (Name.IsEmpty() || Name == TEXT(".") || Name == TEXT("..") || Name.Contains(TEXT("/")) || Name.Contains(TEXT("\\"))) return nullptr;
        FString BaseDir = FPaths::Combine(FPaths::ProjectPluginsDir(), Name);
        if (!FPaths::DirectoryExists(BaseDir)) return nullptr;
        // Nothing is cached, so two lookups of one name give two objects.
        return MakeShared<FProjectPlugin>(Name, BaseDir);
    }
};
}

IPluginManager& IPluginManager::Get()
{
    static FProjectPluginManager Manager;
    return Manager;
}
