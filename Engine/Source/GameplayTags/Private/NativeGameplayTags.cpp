/*
 * Ties native tag definitions to the lifetime of C++ objects: a record registers itself with the
 * manager when constructed and withdraws when destroyed. A separate helper derives a plugin name
 * from a source path.
 */
#include "NativeGameplayTags.h"

#include <string_view>

FNativeGameplayTag::FNativeGameplayTag(const FName& InPluginName, const FName& InModuleName, const FName& InTagName,
                                       const FString& InTagDevComment, ENativeGameplayTagToken)
    : InternalTag(InTagName), DevComment(InTagDevComment), PluginName(InPluginName), ModuleName(InModuleName)
{
    // The members are already initialised here, as the manager may read the tag and comment
    // immediately if its tree is built.
    UGameplayTagsManager::Get().AddNativeGameplayTag(this);
}

FNativeGameplayTag::~FNativeGameplayTag()
{
    UGameplayTagsManager::Get().RemoveNativeGameplayTag(this);
}

TArray<const FNativeGameplayTag*> FNativeGameplayTag::GetRegisteredNativeTags()
{
    return UGameplayTagsManager::Get().GetRegisteredNativeTags();
}

namespace UE::GameplayTags::Private
{
// "X/Plugins/Foo/Source/Bar.cpp" gives "Foo"; a null or non-matching path gives the empty name.
FName PluginNameFromSourcePath(const char* SourcePath)
{
    if (!SourcePath)
    {
        return FName();
    }
    std::string Path(SourcePath);
    for (char& C : Path)
    {
        if (C == '\\') C = '/';
    }
    const std::string_view View(Path);
    constexpr std::string_view Marker = "Plugins/";
    // Searches from the rightmost marker leftwards. At position 0 the search ends, because Pos - 1
    // would wrap around and find the same marker forever.
    for (size_t Pos = View.rfind(Marker); Pos != std::string_view::npos; Pos = Pos == 0 ? std::string_view::npos : View.rfind(Marker, Pos - 1))
    {
        // The marker must begin a folder name, so "MyPlugins/" does not count.
        if (Pos > 0 && View[Pos - 1] != '/')
        {
            continue;
        }
        const size_t NameStart = Pos + Marker.size();
        const size_t NameEnd = View.find('/', NameStart);
        if (NameEnd == std::string_view::npos || NameEnd == NameStart)
        {
            continue;
        }
        if (View.substr(NameEnd + 1, 7) == "Source/")
        {
            return FName(std::string(View.substr(NameStart, NameEnd - NameStart)).c_str());
        }
    }
    return FName();
}
}
