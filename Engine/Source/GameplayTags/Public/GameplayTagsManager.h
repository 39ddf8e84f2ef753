#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"

#include <mutex>
#include <unordered_map>

class FNativeGameplayTag;

// One row of a tag table: the tag's full name and its dev comment.
struct FGameplayTagTableRow
{
    FGameplayTagTableRow() = default;
    FGameplayTagTableRow(const FName& InTag, const FString& InDevComment = FString()) : Tag(InTag), DevComment(InDevComment) {}

    FName Tag;
    FString DevComment;

    friend bool operator==(const FGameplayTagTableRow& A, const FGameplayTagTableRow& B) { return A.Tag == B.Tag; }
};

// Names of the sources tags come from.
struct FGameplayTagSource
{
    // Tags defined in code: native records and AddNativeGameplayTag.
    static FName GetNativeName();
    // Tags of the project's tag list in configuration.
    static FName GetDefaultName();
};

// One node of the tag tree: one name part ("Slot" of "Customization.Slot.Hat") with its full tag,
// its children in alphabetical order and the sources that define it. A node that no source
// names exists only as the parent of its children (it is implicit).
class FGameplayTagNode
{
public:
    FGameplayTagNode(const FName& InSimpleTagName, const FName& InCompleteTagName, const TSharedPtr<FGameplayTagNode>& InParentNode);

    const FGameplayTag& GetCompleteTag() const { return CompleteTag; }
    FName GetCompleteTagName() const { return CompleteTag.GetTagName(); }
    FString GetCompleteTagString() const { return GetCompleteTagName().ToString(); }
    FName GetSimpleTagName() const { return SimpleTagName; }
    // The tag with its parents implied.
    const FGameplayTagContainer& GetSingleTagContainer() const { return CompleteTagWithParents; }
    // Children sorted by simple name, without regard to case.
    const TArray<TSharedPtr<FGameplayTagNode>>& GetChildTagNodes() const { return ChildTags; }
    // Null for the root's children (and for the root).
    TSharedPtr<FGameplayTagNode> GetParentTagNode() const { return ParentNode.lock(); }
    const FString& GetDevComment() const { return DevComment; }
    // The sources that define this tag, in the order they added it; empty for an implicit node.
    const TArray<FName>& GetAllSourceNames() const { return SourceNames; }
    FName GetFirstSourceName() const { return SourceNames.IsEmpty() ? FName() : SourceNames[0]; }
    bool IsExplicitTag() const { return !SourceNames.IsEmpty(); }

private:
    friend class UGameplayTagsManager;

    FName SimpleTagName;
    FGameplayTag CompleteTag;
    FGameplayTagContainer CompleteTagWithParents;
    TArray<TSharedPtr<FGameplayTagNode>> ChildTags;
    TWeakPtr<FGameplayTagNode> ParentNode;
    // The first comment any source gives, in the order of the sources.
    FString DevComment;
    TArray<FName> SourceNames;
    // The comment each source gives, parallel to SourceNames.
    TArray<FString> SourceDevComments;
};

// The dictionary of gameplay tags, kept as a tree. Every tag's parents are tags too.
//
// The tree is built by ConstructGameplayTagTree (the program calls it at start-up; the first
// request by name builds it otherwise) from the native tags (records defined in code) and the
// project's tag list in configuration:
//
//     [/Script/GameplayTags.GameplayTagsSettings]
//     +GameplayTagList=(Tag="Biome.Data.Forest",DevComment="Forest biome")
//
// A native record that registers after the tree was built adds its tag at once. All operations
// may be called from any thread; they serialise on the dictionary's lock, which callers that
// walk nodes hold through LockTagMap().
class UGameplayTagsManager
{
public:
    static UGameplayTagsManager& Get();

    UGameplayTagsManager(const UGameplayTagsManager&) = delete;
    UGameplayTagsManager& operator=(const UGameplayTagsManager&) = delete;

    // Builds the tree once; later calls do nothing until DestroyGameplayTagTree.
    void ConstructGameplayTagTree();
    // Drops the tree; the next construction reads all sources again.
    void DestroyGameplayTagTree();
    bool IsGameplayTagTreeConstructed() const;

    // The tag of this name; the empty tag when unknown (an error in the log when bErrorIfNotFound).
    FGameplayTag RequestGameplayTag(const FName& TagName, bool bErrorIfNotFound = true) const;
    // Whether the dictionary holds this tag, implicit parents included.
    bool IsDictionaryTag(const FName& TagName) const;
    // The tag and all its parents, nearest first, as explicit tags.
    FGameplayTagContainer RequestGameplayTagParents(const FGameplayTag& GameplayTag) const;
    // Every tag below this one, depth first: each child followed by its own descendants, children
    // in alphabetical order. Empty for an unknown tag.
    FGameplayTagContainer RequestGameplayTagChildren(const FGameplayTag& GameplayTag) const;
    FGameplayTag RequestGameplayTagDirectParent(const FGameplayTag& GameplayTag) const;
    // All tags of the dictionary in tree order; with OnlyIncludeDictionaryTags only those a
    // source defines (not the implicit parents).
    void RequestAllGameplayTags(FGameplayTagContainer& TagContainer, bool OnlyIncludeDictionaryTags) const;
    // All tags of the dictionary, implicit parents included, in tree order.
    TArray<FGameplayTag> GetAllTags() const;

    // Appends the parents of the tag that the array lacks. A tag missing from the dictionary
    // gets the parents its name implies. Returns whether anything was appended.
    bool ExtractParentTags(const FGameplayTag& GameplayTag, TArray<FGameplayTag>& UniqueParentTags) const;
    // Whether Tag is Parent or lies below it.
    bool IsTagOrChildOf(const FGameplayTag& Tag, const FGameplayTag& Parent) const;

    // The node of a tag; null when the dictionary lacks it. Nodes stay valid while held, but
    // their children change when tags are added: walk them under LockTagMap().
    TSharedPtr<FGameplayTagNode> FindTagNode(const FGameplayTag& GameplayTag) const;
    TSharedPtr<FGameplayTagNode> FindTagNode(const FName& TagName) const;
    // The dictionary's lock; it may be taken again by the same thread.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> LockTagMap() const { return std::unique_lock(TagMapMutex); }

    // The dev comment of a tag and where it comes from; false when the dictionary lacks the tag.
    bool GetTagEditorData(const FName& TagName, FString& OutComment, FName& OutFirstTagSource, bool& bOutIsTagExplicit) const;
    FString GetTagDevComment(const FName& TagName) const;

    // Adds a tag defined in code (kept across rebuilds of the tree). Returns the tag, or the
    // empty tag when the name is not a valid tag name.
    FGameplayTag AddNativeGameplayTag(const FName& TagName, const FString& TagDevComment = FString());
    // Native records call these from their constructor and destructor.
    void AddNativeGameplayTag(FNativeGameplayTag* TagSource);
    void RemoveNativeGameplayTag(const FNativeGameplayTag* TagSource);
    // The native records alive now, in the order they registered.
    TArray<const FNativeGameplayTag*> GetRegisteredNativeTags() const;

    // Whether the text can name a tag: dot-separated non-empty parts, no spaces at either end,
    // none of the characters " ' , or control characters. OutError says why not; OutFixedString
    // gets a repaired form when one exists.
    static bool IsValidGameplayTagString(const FString& TagString, FString* OutError = nullptr, FString* OutFixedString = nullptr);
    // "A.B.C" -> [A, B, C].
    static void SplitGameplayTagFName(const FGameplayTag& Tag, TArray<FName>& OutNames);

private:
    UGameplayTagsManager();
    ~UGameplayTagsManager();

    void ConstructLocked();
    void AddNativeTagsLocked();
    void AddConfigTagsLocked();
    // Adds a row's tag (and any missing parents) for a source; returns the tag's node or null.
    TSharedPtr<FGameplayTagNode> AddTagTableRowLocked(const FGameplayTagTableRow& Row, const FName& SourceName);
    TSharedPtr<FGameplayTagNode> FindChildLocked(const FGameplayTagNode& Parent, const FName& SimpleName) const;
    TSharedPtr<FGameplayTagNode> InsertChildLocked(const TSharedPtr<FGameplayTagNode>& Parent, const FName& SimpleName, const FName& CompleteName);
    // Takes one definition of a tag by a source away; drops the node and any parents left
    // without sources or children.
    void RemoveSourceLocked(const FName& TagName, const FName& SourceName);
    // Gives a source's comment of a node anew and picks the node's comment from its sources.
    static void SetSourceCommentLocked(FGameplayTagNode& Node, const FName& SourceName, const FString& Comment);
    // The first comment of the remaining native definitions of a tag.
    FString NativeCommentLocked(const FName& TagName) const;
    void CollectChildrenLocked(const FGameplayTagNode& Node, FGameplayTagContainer& Out) const;
    void CollectAllLocked(const FGameplayTagNode& Node, bool bOnlyExplicit, TArray<FGameplayTag>& Out) const;
    // Builds the tree on first use by name; the dictionary's lock must be held.
    void EnsureTreeLocked() const;

    struct FNameHash
    {
        size_t operator()(const FName& Name) const noexcept { return GetTypeHash(Name); }
    };

    mutable std::recursive_mutex TagMapMutex;
    TSharedPtr<FGameplayTagNode> RootNode;
    std::unordered_map<FName, TSharedPtr<FGameplayTagNode>, FNameHash> TagNodeMap;
    bool bTreeConstructed = false;
    bool bConstructing = false;

    TArray<FNativeGameplayTag*> NativeTagRecords;
    TArray<FGameplayTagTableRow> LegacyNativeTags;
};
