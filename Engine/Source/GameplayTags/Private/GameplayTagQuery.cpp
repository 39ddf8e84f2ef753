/*
 * Builds and evaluates tag queries, which are trees of expression nodes. The ExprType of a node
 * decides whether its TagSet or its ExprSet is read. The builder calls fill these sets and return
 * the node itself, so they can be chained. Build stores the finished root in a query, and Matches
 * then walks the tree from that root against a container, stopping as soon as the answer is known.
 */
#include "GameplayTagQuery.h"

#include "GameplayTagContainer.h"

const FGameplayTagQuery FGameplayTagQuery::EmptyQuery;

// Invalid tags are dropped and repeats are ignored, so callers may pass unchecked tags without
// affecting the result of Matches.
FGameplayTagQueryExpression& FGameplayTagQueryExpression::AddTag(const FGameplayTag& Tag)
{
    if (Tag.IsValid())
    {
        TagSet.AddUnique(Tag);
    }
    return *this;
}

FGameplayTagQueryExpression& FGameplayTagQueryExpression::AddTags(const FGameplayTagContainer& Tags)
{
    for (const FGameplayTag& Tag : Tags)
    {
        AddTag(Tag);
    }
    return *this;
}

// Repeats are kept here; they cost a second evaluation at most and cannot change an any, all or
// none result.
FGameplayTagQueryExpression& FGameplayTagQueryExpression::AddExpr(const FGameplayTagQueryExpression& Expr)
{
    ExprSet.Add(Expr);
    return *this;
}

// True for the five kinds whose case in Matches reads TagSet, so a new tag kind has to be added to
// both switches. Undefined gives false here and in UsesExprSet.
bool FGameplayTagQueryExpression::UsesTagSet() const
{
    switch (ExprType)
    {
    case EGameplayTagQueryExprType::AnyTagsMatch:
    case EGameplayTagQueryExprType::AllTagsMatch:
    case EGameplayTagQueryExprType::NoTagsMatch:
    case EGameplayTagQueryExprType::AnyTagsExactMatch:
    case EGameplayTagQueryExprType::AllTagsExactMatch:
        return true;
    default:
        return false;
    }
}

bool FGameplayTagQueryExpression::UsesExprSet() const
{
    return ExprType == EGameplayTagQueryExprType::AnyExprMatch || ExprType == EGameplayTagQueryExprType::AllExprMatch ||
           ExprType == EGameplayTagQueryExprType::NoExprMatch;
}

// With an empty set, any is false while all and none are true. AllTagsMatch without tags therefore
// accepts every container, and AnyTagsMatch without tags accepts no container.
bool FGameplayTagQueryExpression::Matches(const FGameplayTagContainer& Tags) const
{
    // bExact decides whether implied parents count: for a container with the explicit tag "A.B"
    // and a TagSet of "A", AnyTag(false) is true and AnyTag(true) is false.
    auto AnyTag = [&](bool bExact) {
        for (const FGameplayTag& Tag : TagSet)
        {
            if (bExact ? Tags.HasTagExact(Tag) : Tags.HasTag(Tag)) return true;
        }
        return false;
    };
    auto AllTags = [&](bool bExact) {
        for (const FGameplayTag& Tag : TagSet)
        {
            if (!(bExact ? Tags.HasTagExact(Tag) : Tags.HasTag(Tag))) return false;
        }
        return true;
    };
    // The tree is descended here and in AllExpr: children get the same container, and the first
    // deciding child ends the loop.
    auto AnyExpr = [&] {
        for (const FGameplayTagQueryExpression& Expr : ExprSet)
        {
            if (Expr.Matches(Tags)) return true;
        }
        return false;
    };
    auto AllExpr = [&] {
        for (const FGameplayTagQueryExpression& Expr : ExprSet)
        {
            if (!Expr.Matches(Tags)) return false;
        }
        return true;
    };

    switch (ExprType)
    {
    case EGameplayTagQueryExprType::AnyTagsMatch: return AnyTag(false);
    case EGameplayTagQueryExprType::AllTagsMatch: return AllTags(false);
    case EGameplayTagQueryExprType::NoTagsMatch: return !AnyTag(false);
    case EGameplayTagQueryExprType::AnyTagsExactMatch: return AnyTag(true);
    case EGameplayTagQueryExprType::AllTagsExactMatch: return AllTags(true);
    case EGameplayTagQueryExprType::AnyExprMatch: return AnyExpr();
    case EGameplayTagQueryExprType::AllExprMatch: return AllExpr();
    case EGameplayTagQueryExprType::NoExprMatch: return !AnyExpr();
    // A node whose kind was never set matches nothing, so as a child it makes AllExprMatch fail
    // and has no effect on NoExprMatch.
    case EGameplayTagQueryExprType::Undefined: break;
    }
    return false;
}

FGameplayTagQuery FGameplayTagQuery::BuildQuery(const FGameplayTagQueryExpression& RootExpression, const FString& InDescription)
{
    FGameplayTagQuery Query;
    Query.Build(RootExpression, InDescription);
    return Query;
}

void FGameplayTagQuery::Build(const FGameplayTagQueryExpression& InRootExpression, const FString& InDescription)
{
    RootExpression = InRootExpression;
    UserDescription = InDescription;
}

FGameplayTagQuery FGameplayTagQuery::MakeQuery_MatchAnyTags(const FGameplayTagContainer& Tags)
{
    // The chain returns a reference to a temporary that lives until the end of this statement.
    // That is long enough, because Build assigns the expression to the query's own RootExpression
    // before BuildQuery returns.
    return BuildQuery(FGameplayTagQueryExpression().AnyTagsMatch().AddTags(Tags));
}

FGameplayTagQuery FGameplayTagQuery::MakeQuery_MatchAllTags(const FGameplayTagContainer& Tags)
{
    return BuildQuery(FGameplayTagQueryExpression().AllTagsMatch().AddTags(Tags));
}

FGameplayTagQuery FGameplayTagQuery::MakeQuery_MatchNoTags(const FGameplayTagContainer& Tags)
{
    return BuildQuery(FGameplayTagQueryExpression().NoTagsMatch().AddTags(Tags));
}

FGameplayTagQuery FGameplayTagQuery::MakeQuery_ExactMatchAnyTags(const FGameplayTagContainer& Tags)
{
    return BuildQuery(FGameplayTagQueryExpression().AnyTagsExactMatch().AddTags(Tags));
}

FGameplayTagQuery FGameplayTagQuery::MakeQuery_ExactMatchAllTags(const FGameplayTagContainer& Tags)
{
    return BuildQuery(FGameplayTagQueryExpression().AllTagsExactMatch().AddTags(Tags));
}

FGameplayTagQuery FGameplayTagQuery::MakeQuery_MatchTag(const FGameplayTag& Tag)
{
    // For one valid tag, all and any give the same answer; they differ only for an empty set.
    return BuildQuery(FGameplayTagQueryExpression().AllTagsMatch().AddTag(Tag));
}

// An empty query matches nothing, whatever the container holds.
bool FGameplayTagQuery::Matches(const FGameplayTagContainer& Tags) const
{
    return !IsEmpty() && RootExpression.Matches(Tags);
}

namespace
{
// Goes depth first, with a node's own tags ahead of those of its children. The kind of node is not
// looked at, so tags that a NoTagsMatch node forbids are listed as well.
void CollectQueryTags(const FGameplayTagQueryExpression& Expr, TArray<FGameplayTag>& Out)
{
    for (const FGameplayTag& Tag : Expr.TagSet)
    {
        Out.AddUnique(Tag);
    }
    for (const FGameplayTagQueryExpression& Sub : Expr.ExprSet)
    {
        CollectQueryTags(Sub, Out);
    }
}
}

TArray<FGameplayTag> FGameplayTagQuery::GetGameplayTagArray() const
{
    TArray<FGameplayTag> Result;
    CollectQueryTags(RootExpression, Result);
    return Result;
}
