/*
 * Keeps the tag dictionary as a tree of nodes plus a map from full name to node, both guarded by
 * TagMapMutex. Native records, legacy native rows and configured rows all pass through
 * AddTagTableRowLocked, which creates the missing levels of the hierarchy. Lookups that call
 * EnsureTreeLocked build the tree on first use, while the parent queries fall back on the spelling
 * of the name when the map lacks the tag. Methods ending in Locked expect the caller to hold the
 * mutex. Native tags may come and go after the build, and the tree is then patched in place.
 */
#include "GameplayTagsManager.h"

#include "GameplayTagConfig.h"
#include "GameplayTagsModule.h"
#include "NativeGameplayTags.h"

#include <cctype>

namespace
{
// "A.B.C" -> ["A", "A.B"]: the names of the parents, outermost first.
TArray<FString> ParentNamesOf(const FString& TagString)
{
    TArray<FString> Result;
    const std::string& Text = TagString.ToStdString();
    // Every dot ends one parent name, and the last part has no dot after it, so the full tag
    // itself is not in the result.
    for (size_t Pos = Text.find('.'); Pos != std::string::npos; Pos = Text.find('.', Pos + 1))
    {
        // A dot at position 0 would otherwise yield an empty parent name.
        if (Pos > 0)
        {
            Result.Add(FString(Text.substr(0, Pos)));
        }
    }
    return Result;
}

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative, compare
// below 0x20 and be rejected as a control character.
bool IsInvalidTagCharacter(char C)
{
    return C == '"' || C == '\'' || C == ',' || static_cast<unsigned char>(C) < 0x20 || C == 0x7f;
}
}

FName FGameplayTagSource::GetNativeName()
{
    // A function-local static is built on the first call, so the name is usable even while static
    // objects of other files are being constructed.
    static const FName Name("Native");
    return Name;
}

FName FGameplayTagSource::GetDefaultName()
{
    static const FName Name("DefaultGameplayTags.ini");
    return Name;
}

// The parent must be complete before its child is made, because the child copies the parent's
// lists instead of walking up later. The root is created with an empty name and so keeps an empty
// container.
FGameplayTagNode::FGameplayTagNode(const FName& InSimpleTagName, const FName& InCompleteTagName,
                                   const TSharedPtr<FGameplayTagNode>& InParentNode)
    : SimpleTagName(InSimpleTagName), CompleteTag(InCompleteTagName), ParentNode(InParentNode)
{
    if (CompleteTag.IsValid())
    {
        CompleteTagWithParents.GameplayTags.Add(CompleteTag);
        if (InParentNode)
        {
            const FGameplayTagContainer& ParentContainer = InParentNode->CompleteTagWithParents;
            // The direct parent goes first, then its own parents, so "A.B.C" gets "A.B", "A".
            // RequestGameplayTagDirectParent relies on this nearest-first order when it takes
            // element 0.
            CompleteTagWithParents.ParentTags.Append(ParentContainer.GameplayTags);
            CompleteTagWithParents.ParentTags.Append(ParentContainer.ParentTags);
        }
        CompleteTagWithParents.MarkParentTagsCurrent();
    }
}

UGameplayTagsManager& UGameplayTagsManager::Get()
{
    // Built on first use, so a static native tag record can register from its constructor. Since
    // that call completes before the record's constructor does, the manager is also destroyed
    // after the record, whose destructor calls it again.
    static UGameplayTagsManager Instance;
    return Instance;
}

UGameplayTagsManager::UGameplayTagsManager() = default;
UGameplayTagsManager::~UGameplayTagsManager() = default;

void UGameplayTagsManager::ConstructGameplayTagTree()
{
    std::scoped_lock Lock(TagMapMutex);
    if (!bTreeConstructed && !bConstructing)
    {
        ConstructLocked();
    }
}

// The native records and legacy rows are kept, so the next lookup that calls EnsureTreeLocked
// builds the tree again from them and the configuration. Nodes still held through a shared pointer
// by a caller stay alive, but are no longer part of the dictionary.
void UGameplayTagsManager::DestroyGameplayTagTree()
{
    std::scoped_lock Lock(TagMapMutex);
    TagNodeMap.clear();
    RootNode.reset();
    bTreeConstructed = false;
}

bool UGameplayTagsManager::IsGameplayTagTreeConstructed() const
{
    std::scoped_lock Lock(TagMapMutex);
    return bTreeConstructed;
}

// Lets const lookups build the tree lazily. While bConstructing is set it does nothing, so a
// lookup made on the same thread during the build sees the partly filled map instead of starting a
// second build.
void UGameplayTagsManager::EnsureTreeLocked() const
{
    if (!bTreeConstructed && !bConstructing)
    {
        const_cast<UGameplayTagsManager*>(this)->ConstructLocked();
    }
}

void UGameplayTagsManager::ConstructLocked()
{
    bConstructing = true;
    TagNodeMap.clear();
    // The root has to exist before any row is added, as every row is inserted by descending from
    // it.
    RootNode = std::make_shared<FGameplayTagNode>(FName(), FName(), nullptr);
    // Native rows go in before configured ones, which puts the native source first in a node's
    // SourceNames. If both sources give a comment, the native one becomes the node's DevComment.
    AddNativeTagsLocked();
    AddConfigTagsLocked();
    bConstructing = false;
    bTreeConstructed = true;
}

void UGameplayTagsManager::AddNativeTagsLocked()
{
    for (const FNativeGameplayTag* Record : NativeTagRecords)
    {
        AddTagTableRowLocked(Record->GetGameplayTagTableRow(), FGameplayTagSource::GetNativeName());
    }
    for (const FGameplayTagTableRow& Row : LegacyNativeTags)
    {
        AddTagTableRowLocked(Row, FGameplayTagSource::GetNativeName());
    }
}

void UGameplayTagsManager::AddConfigTagsLocked()
{
    for (const FGameplayTagTableRow& Row : UE::GameplayTags::Private::ReadConfiguredGameplayTagRows())
    {
        AddTagTableRowLocked(Row, FGameplayTagSource::GetDefaultName());
    }
}

// Compares only the last name part among direct children, and returns null when the level does not
// exist yet.
TSharedPtr<FGameplayTagNode> UGameplayTagsManager::FindChildLocked(const FGameplayTagNode& Parent, const FName& SimpleName) const
{
    for (const TSharedPtr<FGameplayTagNode>& Child : Parent.ChildTags)
    {
        if (Child->SimpleTagName == SimpleName)
        {
            return Child;
        }
    }
    return nullptr;
}

TSharedPtr<FGameplayTagNode> UGameplayTagsManager::InsertChildLocked(const TSharedPtr<FGameplayTagNode>& Parent,
                                                                      const FName& SimpleName, const FName& CompleteName)
{
    // The root's children have no parent node: their single-tag containers hold no parents.
    const TSharedPtr<FGameplayTagNode> ParentForNode = Parent == RootNode ? nullptr : Parent;
    auto Node = std::make_shared<FGameplayTagNode>(SimpleName, CompleteName, ParentForNode);
    TArray<TSharedPtr<FGameplayTagNode>>& Children = Parent->ChildTags;
    int32 InsertAt = 0;
    // Stops at the first sibling that is not lexically less, which keeps the children sorted. The
    // recursive collectors depend on this for their alphabetical order among siblings.
    while (InsertAt < Children.Num() && Children[InsertAt]->SimpleTagName.LexicalLess(SimpleName))
    {
        ++InsertAt;
    }
    Children.Insert(Node, InsertAt);
    TagNodeMap[CompleteName] = Node;
    return Node;
}

// Returns the node for the row's full name, new or existing, or null when the name is rejected; a
// bad row is logged and does not stop the others. The row's source is recorded on the last node
// only, so levels created on the way have no source of their own.
TSharedPtr<FGameplayTagNode> UGameplayTagsManager::AddTagTableRowLocked(const FGameplayTagTableRow& Row, const FName& SourceName)
{
    const FString TagString = Row.Tag.ToString();
    FString Error;
    if (Row.Tag.IsNone() || !IsValidGameplayTagString(TagString, &Error))
    {
        UE_LOG(LogGameplayTags, Warning, TEXT("Invalid tag \"%s\" from %s left out: %s"), *TagString,
               *SourceName.ToString(), *Error);
        return nullptr;
    }

    TArray<FName> Parts;
    SplitGameplayTagFName(FGameplayTag(Row.Tag), Parts);
    // A name that passed validation has at least one part, so the loop leaves the root and the
    // source below is never recorded on the root node.
    TSharedPtr<FGameplayTagNode> Current = RootNode;
    FString CompleteText;
    for (int32 Index = 0; Index < Parts.Num(); ++Index)
    {
        if (Index > 0)
        {
            CompleteText += ".";
        }
        CompleteText += Parts[Index].ToString();
        TSharedPtr<FGameplayTagNode> Child = FindChildLocked(*Current, Parts[Index]);
        if (!Child)
        {
            // For the row "A.B.C" in a tree that has only "A", this creates "A.B" from the text
            // joined so far and then "A.B.C" under the row's own name.
            const FName CompleteName = Index + 1 == Parts.Num() ? Row.Tag : FName(CompleteText);
            Child = InsertChildLocked(Current, Parts[Index], CompleteName);
        }
        Current = Child;
    }

    // SourceNames and SourceDevComments are parallel arrays: an index means the same source in
    // both, so entries must be added and removed in pairs.
    const int32 SourceIndex = Current->SourceNames.Find(SourceName);
    if (SourceIndex == INDEX_NONE)
    {
        Current->SourceNames.Add(SourceName);
        Current->SourceDevComments.Add(FString());
    }
    // The first non-empty comment from a source is kept; a later row of the same source only fills
    // an empty slot.
    if (SourceIndex == INDEX_NONE || Current->SourceDevComments[SourceIndex].IsEmpty())
    {
        SetSourceCommentLocked(*Current, SourceName, Row.DevComment);
    }
    return Current;
}

// Stores the comment for a source the node already has, then derives DevComment anew. An unknown
// source is not added, but DevComment is still recomputed.
void UGameplayTagsManager::SetSourceCommentLocked(FGameplayTagNode& Node, const FName& SourceName, const FString& Comment)
{
    const int32 SourceIndex = Node.SourceNames.Find(SourceName);
    if (SourceIndex != INDEX_NONE)
    {
        Node.SourceDevComments[SourceIndex] = Comment;
    }
    // DevComment is the first non-empty comment in source order, or empty when there is none.
    Node.DevComment.Reset();
    for (const FString& SourceComment : Node.SourceDevComments)
    {
        if (!SourceComment.IsEmpty())
        {
            Node.DevComment = SourceComment;
            break;
        }
    }
}

// Records are searched before legacy rows, and definitions without a comment are passed over, so
// the first definition that has one supplies the text.
FString UGameplayTagsManager::NativeCommentLocked(const FName& TagName) const
{
    for (const FNativeGameplayTag* Record : NativeTagRecords)
    {
        if (Record->GetTagName() == TagName && !Record->GetDevComment().IsEmpty())
        {
            return Record->GetDevComment();
        }
    }
    for (const FGameplayTagTableRow& Row : LegacyNativeTags)
    {
        if (Row.Tag == TagName && !Row.DevComment.IsEmpty())
        {
            return Row.DevComment;
        }
    }
    return FString();
}

// Takes one source off a tag and then prunes the nodes that nothing needs any more. The tag
// survives if another source names it or if it has children.
void UGameplayTagsManager::RemoveSourceLocked(const FName& TagName, const FName& SourceName)
{
    auto Found = TagNodeMap.find(TagName);
    if (Found == TagNodeMap.end())
    {
        return;
    }
    TSharedPtr<FGameplayTagNode> Node = Found->second;
    const int32 SourceIndex = Node->SourceNames.Find(SourceName);
    if (SourceIndex != INDEX_NONE)
    {
        Node->SourceNames.RemoveAt(SourceIndex);
        Node->SourceDevComments.RemoveAt(SourceIndex);
        // The empty name is not one of the node's sources, so this call only recomputes DevComment
        // from the comments that are left.
        SetSourceCommentLocked(*Node, FName(), FString());
    }
    // Climbs while a node has neither source nor children. If "A.B.C" was the only tag, "A.B" and
    // "A" go too; if "A.D" also exists, the climb stops at "A".
    while (Node && Node != RootNode && Node->SourceNames.IsEmpty() && Node->ChildTags.IsEmpty())
    {
        TSharedPtr<FGameplayTagNode> Parent = Node->GetParentTagNode();
        // Top-level nodes were created without a parent pointer, so the root is put in here to let
        // them be removed from its child list.
        if (!Parent)
        {
            Parent = RootNode;
        }
        Parent->ChildTags.Remove(Node);
        TagNodeMap.erase(Node->GetCompleteTagName());
        Node = Parent;
    }
}

// An empty name gives the empty tag at once, without a log entry even when bErrorIfNotFound is
// set.
FGameplayTag UGameplayTagsManager::RequestGameplayTag(const FName& TagName, bool bErrorIfNotFound) const
{
    if (TagName.IsNone())
    {
        return FGameplayTag();
    }
    std::scoped_lock Lock(TagMapMutex);
    EnsureTreeLocked();
    auto Found = TagNodeMap.find(TagName);
    if (Found != TagNodeMap.end())
    {
        return Found->second->CompleteTag;
    }
    if (bErrorIfNotFound)
    {
        UE_LOG(LogGameplayTags, Error,
               TEXT("Requested Gameplay Tag %s was not found, tags must be loaded from config or registered as a native tag"),
               *TagName.ToString());
    }
    return FGameplayTag();
}

// Also true for levels that exist only as parents: with "A.B" defined alone, "A" is in the
// dictionary.
bool UGameplayTagsManager::IsDictionaryTag(const FName& TagName) const
{
    std::scoped_lock Lock(TagMapMutex);
    EnsureTreeLocked();
    return !TagName.IsNone() && TagNodeMap.contains(TagName);
}

// For "A.B.C" the explicit tags become "A.B.C", "A.B", "A" and the implied ones "A.B", "A".
FGameplayTagContainer UGameplayTagsManager::RequestGameplayTagParents(const FGameplayTag& GameplayTag) const
{
    FGameplayTagContainer Result;
    if (!GameplayTag.IsValid())
    {
        return Result;
    }
    Result.GameplayTags.Add(GameplayTag);
    ExtractParentTags(GameplayTag, Result.GameplayTags);
    // The tag itself was added first, so copying the list and dropping element 0 leaves just the
    // parents.
    Result.ParentTags = Result.GameplayTags;
    Result.ParentTags.RemoveAt(0);
    Result.MarkParentTagsCurrent();
    return Result;
}

FGameplayTagContainer UGameplayTagsManager::RequestGameplayTagChildren(const FGameplayTag& GameplayTag) const
{
    FGameplayTagContainer Result;
    std::scoped_lock Lock(TagMapMutex);
    EnsureTreeLocked();
    // FindTagNode takes TagMapMutex again while it is held here, so the mutex must be one that the
    // same thread can lock repeatedly.
    if (const TSharedPtr<FGameplayTagNode> Node = FindTagNode(GameplayTag))
    {
        CollectChildrenLocked(*Node, Result);
    }
    Result.MarkParentTagsCurrent();
    return Result;
}

// The starting node is not among the explicit tags, but it does turn up in ParentTags. Starting at
// "A" with "A.B" and "A.B.C" below it gives the explicit tags "A.B", "A.B.C" and the parents "A",
// "A.B".
void UGameplayTagsManager::CollectChildrenLocked(const FGameplayTagNode& Node, FGameplayTagContainer& Out) const
{
    for (const TSharedPtr<FGameplayTagNode>& Child : Node.ChildTags)
    {
        Out.GameplayTags.Add(Child->CompleteTag);
        for (const FGameplayTag& Parent : Child->CompleteTagWithParents.ParentTags)
        {
            Out.ParentTags.AddUnique(Parent);
        }
        CollectChildrenLocked(*Child, Out);
    }
}

FGameplayTag UGameplayTagsManager::RequestGameplayTagDirectParent(const FGameplayTag& GameplayTag) const
{
    TArray<FGameplayTag> Parents;
    ExtractParentTags(GameplayTag, Parents);
    return Parents.IsEmpty() ? FGameplayTag() : Parents[0];
}

// Visits a parent before its children. A node left out by bOnlyExplicit is still descended into,
// since explicit tags may lie below it.
void UGameplayTagsManager::CollectAllLocked(const FGameplayTagNode& Node, bool bOnlyExplicit, TArray<FGameplayTag>& Out) const
{
    for (const TSharedPtr<FGameplayTagNode>& Child : Node.ChildTags)
    {
        if (!bOnlyExplicit || Child->IsExplicitTag())
        {
            Out.Add(Child->CompleteTag);
        }
        CollectAllLocked(*Child, bOnlyExplicit, Out);
    }
}

void UGameplayTagsManager::RequestAllGameplayTags(FGameplayTagContainer& TagContainer, bool OnlyIncludeDictionaryTags) const
{
    TagContainer.Reset();
    TArray<FGameplayTag> Tags;
    {
        // The tags are copied out under the lock, and the container is filled after this scope has
        // released it.
        std::scoped_lock Lock(TagMapMutex);
        EnsureTreeLocked();
        CollectAllLocked(*RootNode, OnlyIncludeDictionaryTags, Tags);
    }
    for (const FGameplayTag& Tag : Tags)
    {
        TagContainer.AddTagFast(Tag);
    }
}

TArray<FGameplayTag> UGameplayTagsManager::GetAllTags() const
{
    TArray<FGameplayTag> Tags;
    std::scoped_lock Lock(TagMapMutex);
    EnsureTreeLocked();
    CollectAllLocked(*RootNode, /*bOnlyExplicit*/ false, Tags);
    return Tags;
}

// Appends to the array without clearing it, and returns true only if at least one parent was new
// to it; a root tag gives false. It does not build the tree, so it also works before construction.
bool UGameplayTagsManager::ExtractParentTags(const FGameplayTag& GameplayTag, TArray<FGameplayTag>& UniqueParentTags) const
{
    if (!GameplayTag.IsValid())
    {
        return false;
    }
    const int32 Before = UniqueParentTags.Num();
    {
        std::scoped_lock Lock(TagMapMutex);
        auto Found = TagNodeMap.find(GameplayTag.GetTagName());
        if (Found != TagNodeMap.end())
        {
            for (const FGameplayTag& Parent : Found->second->CompleteTagWithParents.ParentTags)
            {
                UniqueParentTags.AddUnique(Parent);
            }
            return UniqueParentTags.Num() > Before;
        }
    }
    // Not in the dictionary (a record read before the tree was built, or one taken away since):
    // the name says what the parents are.
    const TArray<FString> ParentNames = ParentNamesOf(GameplayTag.ToString());
    // The names come outermost first, so walking backwards gives the same nearest-first order as
    // the dictionary path: "A.B", then "A" for "A.B.C".
    for (int32 Index = ParentNames.Num() - 1; Index >= 0; --Index)
    {
        UniqueParentTags.AddUnique(FGameplayTag(FName(ParentNames[Index])));
    }
    return UniqueParentTags.Num() > Before;
}

// A tag counts as its own match, and an empty tag on either side never matches. Like
// ExtractParentTags, this does not trigger a build.
bool UGameplayTagsManager::IsTagOrChildOf(const FGameplayTag& Tag, const FGameplayTag& Parent) const
{
    if (!Tag.IsValid() || !Parent.IsValid())
    {
        return false;
    }
    if (Tag == Parent)
    {
        return true;
    }
    {
        std::scoped_lock Lock(TagMapMutex);
        auto Found = TagNodeMap.find(Tag.GetTagName());
        if (Found != TagNodeMap.end())
        {
            return Found->second->CompleteTagWithParents.ParentTags.Contains(Parent);
        }
    }
    // The added dot keeps the test on part boundaries: "A.B.C" lies below "A.B", but "A.BC" does
    // not.
    const FString Prefix = Parent.ToString() + ".";
    return Tag.ToString().StartsWith(Prefix, ESearchCase::IgnoreCase);
}

TSharedPtr<FGameplayTagNode> UGameplayTagsManager::FindTagNode(const FGameplayTag& GameplayTag) const
{
    return FindTagNode(GameplayTag.GetTagName());
}

TSharedPtr<FGameplayTagNode> UGameplayTagsManager::FindTagNode(const FName& TagName) const
{
    if (TagName.IsNone())
    {
        return nullptr;
    }
    std::scoped_lock Lock(TagMapMutex);
    EnsureTreeLocked();
    auto Found = TagNodeMap.find(TagName);
    return Found != TagNodeMap.end() ? Found->second : nullptr;
}

// When the tag is unknown the outputs are left untouched, which is why GetTagDevComment then
// returns its empty string.
bool UGameplayTagsManager::GetTagEditorData(const FName& TagName, FString& OutComment, FName& OutFirstTagSource,
                                            bool& bOutIsTagExplicit) const
{
    const TSharedPtr<FGameplayTagNode> Node = FindTagNode(TagName);
    if (!Node)
    {
        return false;
    }
    // FindTagNode released its lock on return. The shared pointer keeps the node alive in between,
    // and the lock is taken again because the fields read here can be changed by other threads.
    std::scoped_lock Lock(TagMapMutex);
    OutComment = Node->DevComment;
    OutFirstTagSource = Node->GetFirstSourceName();
    bOutIsTagExplicit = Node->IsExplicitTag();
    return true;
}

FString UGameplayTagsManager::GetTagDevComment(const FName& TagName) const
{
    FString Comment;
    FName Source;
    bool bExplicit = false;
    GetTagEditorData(TagName, Comment, Source, bExplicit);
    return Comment;
}

// Registers a tag by name without building the tree. The row is remembered in LegacyNativeTags, so
// every later build includes it.
FGameplayTag UGameplayTagsManager::AddNativeGameplayTag(const FName& TagName, const FString& TagDevComment)
{
    FString Error;
    if (TagName.IsNone() || !IsValidGameplayTagString(TagName.ToString(), &Error))
    {
        UE_LOG(LogGameplayTags, Warning, TEXT("Invalid native tag \"%s\" not added: %s"), *TagName.ToString(), *Error);
        return FGameplayTag();
    }
    std::scoped_lock Lock(TagMapMutex);
    const FGameplayTagTableRow Row(TagName, TagDevComment);
    if (!LegacyNativeTags.Contains(Row))
    {
        LegacyNativeTags.Add(Row);
    }
    // A tree that already stands is patched at once; otherwise AddNativeTagsLocked picks the row
    // up during the build.
    if (bTreeConstructed && !bConstructing)
    {
        if (const TSharedPtr<FGameplayTagNode> Node = AddTagTableRowLocked(Row, FGameplayTagSource::GetNativeName()))
        {
            return Node->CompleteTag;
        }
    }
    // Before the build there is no node to take the tag from, so it is made from the validated
    // name.
    return FGameplayTag(TagName);
}

// Keeps the pointer itself, so the record must stay alive until RemoveNativeGameplayTag is called
// for it. Several records may name the same tag.
void UGameplayTagsManager::AddNativeGameplayTag(FNativeGameplayTag* TagSource)
{
    if (!TagSource)
    {
        return;
    }
    std::scoped_lock Lock(TagMapMutex);
    NativeTagRecords.Add(TagSource);
    if (bTreeConstructed && !bConstructing && TagSource->GetTag().IsValid())
    {
        AddTagTableRowLocked(TagSource->GetGameplayTagTableRow(), FGameplayTagSource::GetNativeName());
    }
}

// Records are matched by address, not by tag name, so removing one leaves others for the same tag
// in place. A pointer that was never registered is ignored and not dereferenced.
void UGameplayTagsManager::RemoveNativeGameplayTag(const FNativeGameplayTag* TagSource)
{
    std::scoped_lock Lock(TagMapMutex);
    const int32 Index = NativeTagRecords.IndexOfByPredicate([TagSource](const FNativeGameplayTag* R) { return R == TagSource; });
    if (Index == INDEX_NONE)
    {
        return;
    }
    // The record has to leave the list before the check below, or it would find itself and the tag
    // would never be removed.
    NativeTagRecords.RemoveAt(Index);
    if (!bTreeConstructed || !TagSource->GetTag().IsValid())
    {
        return;
    }
    // The tag stays while another definition in code still names it.
    const FName TagName = TagSource->GetTagName();
    const bool bStillNative =
        NativeTagRecords.ContainsByPredicate([&TagName](const FNativeGameplayTag* R) { return R->GetTagName() == TagName; }) ||
        LegacyNativeTags.Contains(FGameplayTagTableRow(TagName));
    if (!bStillNative)
    {
        RemoveSourceLocked(TagName, FGameplayTagSource::GetNativeName());
    }
    else if (const auto Found = TagNodeMap.find(TagName); Found != TagNodeMap.end())
    {
        // The comment may have come from the record that went.
        SetSourceCommentLocked(*Found->second, FGameplayTagSource::GetNativeName(), NativeCommentLocked(TagName));
    }
}

TArray<const FNativeGameplayTag*> UGameplayTagsManager::GetRegisteredNativeTags() const
{
    std::scoped_lock Lock(TagMapMutex);
    TArray<const FNativeGameplayTag*> Result;
    for (const FNativeGameplayTag* Record : NativeTagRecords)
    {
        Result.Add(Record);
    }
    return Result;
}

// The first failing check decides the error text. OutError and OutFixedString may be null and are
// written only on failure, so a caller must not expect a copy of a valid string in OutFixedString.
bool UGameplayTagsManager::IsValidGameplayTagString(const FString& TagString, FString* OutError, FString* OutFixedString)
{
    FString Error;
    std::string Fixed;
    const std::string& Text = TagString.ToStdString();

    // Emptiness is tested first because front() and back() below are undefined on an empty string.
    if (Text.empty())
    {
        Error = "Tag is empty";
    }
    else if (std::isspace(static_cast<unsigned char>(Text.front())) || std::isspace(static_cast<unsigned char>(Text.back())))
    {
        Error = "Tag starts or ends with a space";
    }
    else if (Text.front() == '.' || Text.back() == '.')
    {
        Error = "Tag starts or ends with '.'";
    }
    else if (Text.find("..") != std::string::npos)
    {
        Error = "Tag has an empty part";
    }
    else
    {
        for (const char C : Text)
        {
            if (IsInvalidTagCharacter(C))
            {
                Error = "Tag has invalid characters: \" ' , or control characters";
                break;
            }
        }
    }

    if (Error.IsEmpty())
    {
        return true;
    }
    if (OutError)
    {
        *OutError = Error;
    }
    if (OutFixedString)
    {
        // Spaces around parts and empty parts go, invalid characters become '_'.
        TArray<FString> Parts;
        // " A..B,C. " becomes "A.B_C": the empty part is culled, the blank last part is trimmed
        // away, and the comma is replaced. Input made only of dots gives an empty result.
        TagString.ParseIntoArray(Parts, ".", /*bCullEmpty*/ true);
        TArray<FString> Kept;
        for (const FString& Part : Parts)
        {
            const FString Trimmed = Part.TrimStartAndEnd();
            FString Repaired;
            for (const char C : Trimmed.ToStdString())
            {
                Repaired.AppendChar(IsInvalidTagCharacter(C) ? '_' : C);
            }
            if (!Repaired.IsEmpty())
            {
                Kept.Add(Repaired);
            }
        }
        *OutFixedString = FString::Join(Kept, ".");
    }
    return false;
}

// OutNames is cleared first, so an empty tag leaves it empty; "A.B.C" gives "A", "B", "C".
void UGameplayTagsManager::SplitGameplayTagFName(const FGameplayTag& Tag, TArray<FName>& OutNames)
{
    OutNames.Reset();
    if (!Tag.IsValid())
    {
        return;
    }
    TArray<FString> Parts;
    Tag.ToString().ParseIntoArray(Parts, ".", /*bCullEmpty*/ true);
    for (const FString& Part : Parts)
    {
        OutNames.Add(FName(Part));
    }
}
