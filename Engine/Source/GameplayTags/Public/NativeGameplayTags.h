#pragma once

#include "CoreMinimal.h"
#include "GameplayTag.h"
#include "GameplayTagsManager.h"

// The token that only the definition macros pass, so that records are made through them.
enum class ENativeGameplayTagToken
{
    PRIVATE_USE_MACRO_INSTEAD
};

// A gameplay tag defined in code. Records are static objects: each registers with the tag
// manager while the program loads and unregisters at exit, and the manager adds its tag to the
// dictionary when it builds its tree, so the tag exists whatever the tag tables hold. Several
// records may name the same tag; the dictionary holds it once.
//
//     // header
//     UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_Customization_Slot_Hat);
//     // source
//     UE_DEFINE_GAMEPLAY_TAG(TAG_Customization_Slot_Hat, "Customization.Slot.Hat");
//     UE_DEFINE_GAMEPLAY_TAG_COMMENT(TAG_Budget_Biome, "ActorBudgetSource.Biome", "Budgets by biome.");
//     UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_Local, "UI.Layer.Modal");   // private to the source file
//
//     FGameplayTag Hat = TAG_Customization_Slot_Hat;                 // the record yields its tag
class FNativeGameplayTag
{
public:
    FNativeGameplayTag(const FName& InPluginName, const FName& InModuleName, const FName& InTagName,
                       const FString& InTagDevComment, ENativeGameplayTagToken Token);
    ~FNativeGameplayTag();

    FNativeGameplayTag(const FNativeGameplayTag&) = delete;
    FNativeGameplayTag& operator=(const FNativeGameplayTag&) = delete;

    const FGameplayTag& GetTag() const { return InternalTag; }
    operator FGameplayTag() const { return InternalTag; }
    FName GetTagName() const { return InternalTag.GetTagName(); }
    const FString& GetDevComment() const { return DevComment; }
    // The plugin that owns the record; none for a module outside any plugin.
    FName GetPluginName() const { return PluginName; }
    FName GetModuleName() const { return ModuleName; }
    FGameplayTagTableRow GetGameplayTagTableRow() const { return FGameplayTagTableRow(InternalTag.GetTagName(), DevComment); }

    // The records alive now, in the order they registered.
    static TArray<const FNativeGameplayTag*> GetRegisteredNativeTags();

private:
    FGameplayTag InternalTag;
    FString DevComment;
    FName PluginName;
    FName ModuleName;
};

namespace UE::GameplayTags::Private
{
// The plugin a source file belongs to, read from its path: the folder after the last
// "Plugins/" that is followed by "<Plugin>/Source/". None for a file outside any plugin.
FName PluginNameFromSourcePath(const char* SourcePath);
}

// The owning module comes from the module's build (every module is compiled with its name);
// the plugin is UE_PLUGIN_NAME when the source defines it, otherwise read from the file's path.
#ifdef TW_MODULE_NAME
#define UE_NATIVE_TAG_MODULE_NAME FName(TW_MODULE_NAME)
#else
#define UE_NATIVE_TAG_MODULE_NAME FName()
#endif
#ifdef UE_PLUGIN_NAME
#define UE_NATIVE_TAG_PLUGIN_NAME FName(UE_PLUGIN_NAME)
#else
#define UE_NATIVE_TAG_PLUGIN_NAME ::UE::GameplayTags::Private::PluginNameFromSourcePath(__FILE__)
#endif

#define UE_DECLARE_GAMEPLAY_TAG_EXTERN(TagName) extern FNativeGameplayTag TagName

#define UE_DEFINE_GAMEPLAY_TAG(TagName, Tag) \
    FNativeGameplayTag TagName(UE_NATIVE_TAG_PLUGIN_NAME, UE_NATIVE_TAG_MODULE_NAME, FName(TEXT(Tag)), FString(), \
                               ENativeGameplayTagToken::PRIVATE_USE_MACRO_INSTEAD)

#define UE_DEFINE_GAMEPLAY_TAG_COMMENT(TagName, Tag, Comment) \
    FNativeGameplayTag TagName(UE_NATIVE_TAG_PLUGIN_NAME, UE_NATIVE_TAG_MODULE_NAME, FName(TEXT(Tag)), FString(TEXT(Comment)), \
                               ENativeGameplayTagToken::PRIVATE_USE_MACRO_INSTEAD)

#define UE_DEFINE_GAMEPLAY_TAG_STATIC(TagName, Tag) \
    static FNativeGameplayTag TagName(UE_NATIVE_TAG_PLUGIN_NAME, UE_NATIVE_TAG_MODULE_NAME, FName(TEXT(Tag)), FString(), \
                                      ENativeGameplayTagToken::PRIVATE_USE_MACRO_INSTEAD)
